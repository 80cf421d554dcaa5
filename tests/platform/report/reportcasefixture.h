#pragma once

#include "platform/report/listreportdatasource.h"
#include "platform/report/reportdocument.h"
#include "platform/report/reportlayout.h"

#include <QColor>
#include <QDir>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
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

// The texts of the items of that name, page by page in the order of each page.
QStringList itemTexts(const ReportDocument &document, const QString &name);

// The items of that name that show a picture, page by page.
QList<const ReportItem *> pictureItems(const ReportDocument &document, const QString &name);

// Writes a plain picture of that colour to path (a logo for the prints to show); false when it
// could not be written.
bool writePicture(const QString &path, const QColor &colour, const QSize &size = QSize(40, 20));

// A CSV fixture: the header names the columns, "name:number" and "name:date" type them (a date
// with a time of day, "yyyy-MM-dd hh:mm:ss", reads as a date and time); an empty unquoted cell is
// NULL, "" an empty text.
ListReportDataSource readReportCsv(const QString &path);

// The runtime values of a case (values.txt: "name=value" lines, "#" comments); with pictures, a
// value naming a file there stands for that file's path.
QVariantHash readReportValues(const QString &path, const std::optional<QDir> &pictures = std::nullopt);
