#pragma once

#include "platform/report/listreportdatasource.h"
#include "platform/report/reportdocument.h"
#include "platform/report/reportlayout.h"

#include <QString>
#include <QVariantHash>

#include <optional>

// A golden case of cases/<name>/ (layout, data.csv, values.txt) ready to run, for the tests that
// need a realistic report rather than its page dump.
struct ReportCaseFixture
{
    ReportLayout layout;
    std::optional<ListReportDataSource> rows;
    QVariantHash values;

    // Reads cases/<name>; fails the calling test (returns nothing) when the case cannot be read.
    static std::optional<ReportCaseFixture> load(const QString &name);
    static QString casesFolder();

    // The case run through the engine at a fixed print time.
    ReportDocument run();
};

// A CSV fixture: the header names the columns, "name:number" and "name:date" type them; an empty
// unquoted cell is NULL, "" an empty text.
ListReportDataSource readReportCsv(const QString &path);
