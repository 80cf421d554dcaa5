/*
 * faults loads a booking layout and first checks it statically. Each group column and control
 * column must exist in cy_dcddj_rpt, and each fixed label caption must pass ReportFonts::fit. It
 * then stores its own three-line marker note through storeMarkerNote, prints it through run, and
 * checks the resulting document for page count, rule and cell faults, small text, text outside the
 * printable area and overlaps. Findings are collected as text. A failure to load, read columns,
 * store or run stops the check there, and the error becomes the last entry. texts is a separate
 * lookup into a finished document.
 */
#include "tests/booking/bookinglayoutcheck.h"

#include "booking/bookingnoteprint.h"
#include "platform/db/sql.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportfonts.h"
#include "platform/report/reportlayoutloader.h"
#include "platform/report/sqlreportdatasource.h"
#include "tests/platform/report/reportcasefixture.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace BookingLayoutCheck {

// "where 1 = 0" returns no rows, but the record still carries every column name. On failure
// Sql::exec sets *error and the list comes back empty.
QStringList columnsOf(const Database &db, const QString &relation, QString *error)
{
    QSqlQuery query(db.sql());
    QStringList names;
    if (!Sql::exec(query, u"select * from %1 where 1 = 0"_s.arg(relation), {}, error))
        return names;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i).toLower();
    return names;
}

// A negative page searches every page. For example, page 0 searches the first page only.
QStringList texts(const ReportDocument &document, const QString &name, int page)
{
    QStringList out;
    for (qsizetype p = 0; p < document.pages.size(); ++p) {
        if (page >= 0 && p != page)
            continue;
        for (const ReportItem &item : document.pages.at(p).items) {
            if (item.name.compare(name, Qt::CaseInsensitive) == 0)
                out << item.text;
        }
    }
    return out;
}

// The folder is the value of the source-dir environment variable plus "/layouts". If the variable
// is unset, the folder is just "/layouts".
std::optional<ReportLayout> load(const QString &name, QString *error)
{
    ReportLayoutLoader loader({ qEnvironmentVariable("CORVANE_SOURCE_DIR") + u"/layouts"_s });
    std::optional<ReportLayout> layout = loader.load(name);
    if (!layout)
        *error = loader.error().toString();
    return layout;
}

bool storeMarkerNote(
    const Database &db, const QString &dcdh, int lines, QString *error, const QVariantHash &values)
{
    // Keys are lowered so they match the lower-case names from columnsOf.
    QVariantHash given;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        given.insert(it.key().toLower(), it.value());
    // A given value wins, and the marker is used otherwise.
    auto value
        = [&given](const QString &column, const QVariant &marker) { return given.value(column, marker); };
    QStringList names;
    QStringList marks;
    QVariantList header;
    for (const QString &column : columnsOf(db, u"cy_dcd_djb_h"_s, error)) {
        // row_id is left to the database to fill.
        if (column == u"row_id")
            continue;
        names << column;
        marks << u"?"_s;
        if (column == u"dcdh")
            header << dcdh;
        else if (column == u"djrq")
            header << value(column, QDate(2026, 3, 5).startOfDay());
        else if (column == u"fyzj")
            header << value(column, 1234.5);
        else
            header << value(column, column.toUpper());
    }
    // columnsOf reports failure only through *error, so *error must be empty on entry.
    if (!error->isEmpty())
        return false;
    // A note stored earlier under the key is replaced.
    if (!Sql::execute(db, u"delete from cy_dcd_djb_b where dcdh = ?"_s, { dcdh }, error)
        || !Sql::execute(db, u"delete from cy_dcd_djb_h where dcdh = ?"_s, { dcdh }, error))
        return false;
    if (!Sql::execute(db,
            u"insert into cy_dcd_djb_h (%1) values (%2)"_s.arg(names.join(u", "_s), marks.join(u", "_s)),
            header, error))
        return false;
    // Lines are inserted from n = lines down to 1. For n = 2 the line holds 12 packages, weight
    // 102.5 and volume 3.25.
    for (int n = lines; n >= 1; --n) {
        if (!Sql::execute(db,
                u"insert into cy_dcd_djb_b (dcdh, xh, fpbh, htbh, madol, gfh, xjh, cpmc, cpgg, jianshu, "
                u"b_zdw, "
                "zmz, hjtj, cw_dcdh) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                { dcdh, n, value(u"fpbh"_s, u"FPBH %1"_s.arg(n)), value(u"htbh"_s, u"HTBH %1"_s.arg(n)),
                    value(u"madol"_s, u"MADOL %1"_s.arg(n)), value(u"gfh"_s, u"GFH %1"_s.arg(n)),
                    value(u"xjh"_s, u"XJH %1"_s.arg(n)), value(u"cpmc"_s, u"CPMC %1"_s.arg(n)),
                    value(u"cpgg"_s, u"CPGG %1"_s.arg(n)), value(u"jianshu"_s, 10 + n),
                    value(u"b_zdw"_s, u"B_ZDW %1"_s.arg(n)), value(u"zmz"_s, 100.5 + n),
                    value(u"hjtj"_s, 1.25 + n), value(u"cw_dcdh"_s, u"LINE CW_DCDH %1"_s.arg(n)) },
                error))
            return false;
    }
    return true;
}

ReportDocument run(const ReportLayout &layout, const Database &db, const QString &dcdh, QString *error)
{
    // The booking print's statement takes dcdh as its only bound value.
    SqlReportDataSource rows(db.sql(), Booking::bookingNoteStatement(), { dcdh });
    ReportEngine engine;
    ReportDocument document = engine.run(layout, &rows);
    if (engine.hasError())
        *error = engine.errorString();
    return document;
}

QStringList faults(const QString &layoutName, const Database &db, const QVariantHash &values)
{
    QString error;
    const std::optional<ReportLayout> layout = load(layoutName, &error);
    // A layout that does not load yields only its error.
    if (!layout)
        return { error };

    QStringList found;
    const QStringList view = columnsOf(db, u"cy_dcddj_rpt"_s, &error);
    if (!error.isEmpty())
        return { error };
    for (const ReportSection &section : layout->sections) {
        if (!section.groupColumn.isEmpty() && !view.contains(section.groupColumn.toLower()))
            found << u"[%1] groups by %2, which cy_dcddj_rpt lacks"_s.arg(
                section.title(), section.groupColumn);
        for (const ReportControl &control : section.controls) {
            if (!control.column.isEmpty() && !view.contains(control.column.toLower()))
                found << u"%1 names %2, which cy_dcddj_rpt lacks"_s.arg(control.name, control.column);
            // Only fixed, non-wrapping, non-growing labels with text are measured here.
            if (control.kind != ReportControlKind::Label || control.text.isEmpty() || control.wrap
                || control.canGrow)
                continue;
            // Set as the engine sets it (condensed, then wrapped where there is room, then smaller):
            // nothing of it may be cut.
            ReportItem caption;
            caption.text = control.text;
            caption.rect = control.rect;
            caption.font = control.font;
            // An empty family or non-positive size falls back to the layout's default font.
            if (caption.font.family.isEmpty())
                caption.font.family = layout->defaultFont.family;
            if (caption.font.pointSize <= 0)
                caption.font.pointSize = layout->defaultFont.pointSize;
            // fit may shrink caption.font, so the reported need is measured at the designed size.
            const qreal designed = caption.font.pointSize;
            if (!ReportFonts::fit(&caption, false, false))
                found << u"%1 \"%2\" needs %3x%4 twips, its box is %5x%6"_s.arg(control.name, control.text)
                             .arg(qCeil(ReportFonts::textWidth(control.text, { caption.font.family, designed }, false, 0)))
                             .arg(qCeil(ReportFonts::lineHeight({ caption.font.family, designed })))
                             .arg(control.rect.width())
                             .arg(control.rect.height());
        }
    }

    // A key of its own, so that a note a test stored for its print stays as it was.
    const QString dcdh = u"DC269900009"_s;
    // The marks take three lines, and given values are merged over them and may replace them.
    QVariantHash note { { u"madol"_s, u"MADOL\nMARKS OF\nTHREE LINES"_s } };
    note.insert(values);
    // The error is added after the static findings.
    if (!storeMarkerNote(db, dcdh, 3, &error, note))
        return found << error;
    const ReportDocument document = run(*layout, db, dcdh, &error);
    if (!error.isEmpty())
        return found << error;
    if (document.pages.size() != 1)
        found << u"a note of three lines prints on %1 pages"_s.arg(document.pages.size());
    found << ruleFaults(document) << cellFaults(document) << smallTextFaults(document, *layout);
    // QRect corners are inclusive, hence the minus 1. For a width of 12000 with margins of 720 on
    // each side, x runs from 720 to 11279.
    const QRect printable(QPoint(document.margins.left(), document.margins.top()),
        QPoint(document.pageSize.width() - document.margins.right() - 1,
            document.pageSize.height() - document.margins.bottom() - 1));
    for (qsizetype p = 0; p < document.pages.size(); ++p) {
        QList<const ReportItem *> texts;
        for (const ReportItem &item : document.pages.at(p).items) {
            if (item.kind == ReportItemKind::Text)
                texts << &item;
        }
        // Each pair of texts on a page is compared once, with j starting after i.
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (!printable.contains(texts.at(i)->rect))
                found << u"page %1: %2 lies outside the printable area"_s.arg(p + 1).arg(
                    placeOf(*texts.at(i)));
            for (qsizetype j = i + 1; j < texts.size(); ++j) {
                if (texts.at(i)->rect.intersects(texts.at(j)->rect))
                    found << u"page %1: %2 overlaps %3"_s.arg(p + 1).arg(
                        placeOf(*texts.at(i)), placeOf(*texts.at(j)));
            }
        }
    }
    return found;
}

} // namespace BookingLayoutCheck
