#pragma once

#include "platform/report/listreportdatasource.h"
#include "platform/report/reportdocument.h"
#include "platform/report/reportlayout.h"

#include <QColor>
#include <QDir>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantHash>

#include <functional>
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

// An item as a fault names it: its name (else its section), its text and its box,
// `cpmc "WOODEN PHOTO FRAMES" (1390,6627 2410x283)`.
QString placeOf(const ReportItem &item);

// Where the ink of a text lies as it prints: for a text of one line, each run of characters
// between blanks (a caption such as "提出异议期限：     个月" leaves its blanks to the value printed
// in them, or to the boxes drawn in them), with the blank half of the Chinese punctuation left out
// ("：" and "，" ink their left half, "（" its right half); for a text of several lines, its lines.
// Each run is one design line high. A text that does not fit even at the smallest setting ends at
// its box (PagePainter clips it there).
QList<QRectF> printedInk(const ReportItem &item);

// The rules of a page: its lines, and the four sides of its boxes with a border.
QList<QLineF> rulesOf(const ReportPage &page);

// How the rules of each page stand against its texts, as a reader sees them: the ink of a text
// (printedInk()) keeps at least ruleGap twips from a rule beside it and its lines at least lineGap
// twips from a rule above or below them. One fault per text and rule, naming the page, the text
// and the rule; empty when every text stands clear.
QStringList ruleFaults(const ReportDocument &document, qreal ruleGap = 60, qreal lineGap = 10);

// Whether each text stands in a cell its rules close: the nearest column rule on either side of
// a text, a few letters from it, does not stop beside it (a row that grew under its rules); and a
// text in a ruled column (rules on both sides along its whole height) has a rule across the
// column above and below it before those rules end (a table left open at the foot of a page, a
// rule that stops short of the one across). One fault per text and rule; empty when every text
// stands in a closed cell.
QStringList cellFaults(const ReportDocument &document);

// The texts of the document set smaller than points although designed at points or larger:
// values and captions, named or not (a text designed smaller keeps its size and is no fault); only
// those that counts accepts, where it is given.
QStringList smallTextFaults(const ReportDocument &document, const ReportLayout &layout, qreal points = 7,
    const std::function<bool(const ReportItem &)> &counts = {});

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
