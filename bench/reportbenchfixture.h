#pragma once

#include "platform/report/listreportdatasource.h"

#include <QString>

// A long statistics list for the report benchmark: goods lines of contracts grouped by customer
// (level 1) and by contract (level 2), with counts and sums per group, page and report, a page
// header with column headings and "第n页 共m页" in the page footer. Rows are generated, the same on
// every run: `rows` lines spread over customers of 25 contracts of 20 lines each.
namespace ReportBenchFixture {

QString layoutText();
ListReportDataSource rows(int count = 10000);

// Writes the fixture as a golden-case folder (<name>.layout and data.csv) to `folder`.
bool write(const QString &folder, int count, QString *error);

} // namespace ReportBenchFixture
