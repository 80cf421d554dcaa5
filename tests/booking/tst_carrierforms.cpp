/*
 * Prints each shipping line's booking form, found from its choice text through
 * CarrierLayout::layoutFor, over a marker note of three lines that open() stores through
 * BookingLayoutCheck::storeMarkerNote. formPrints_data lists, per choice, what the form must show.
 * formPrints prints through Booking::printBookingNote under a PreviewRecorder, maps each printed
 * item back to its source column with markerOf, and compares the per-column counts with the table
 * through tally. The other tests reuse these rows to print a note with emptied parties, to run the
 * layout check on realistic values, and to read each form back from PDF. Every test runs once per
 * backend row.
 */
#include "booking/bookingnoteprint.h"
#include "booking/carrierlayout.h"
#include "platform/db/sql.h"
#include "platform/report/ui/reportsettings.h"
#include "platform/report/ui/reportwindow.h"
#include "tests/booking/bookinglayoutcheck.h"
#include "tests/booking/previewrecorder.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/freexlreader.h"
#include "tests/support/reportcapture.h"
#include "tests/support/windowdriver.h"

#include <QDate>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using BookingLayoutCheck::texts;

namespace {

// The key of the marker note that every test prints.
const QString s_note = u"DC269900001"_s;

// Line columns of the marker note whose values are numbers: packages 10 + n, weight 100.5 + n,
// volume 1.25 + n for line n.
const QList<QPair<QString, double>> s_numberColumns { { u"jianshu"_s, 10 }, { u"zmz"_s, 100.5 },
    { u"hjtj"_s, 1.25 } };

// Which column of the marker note a printed value comes from: "shr" for a header column, "cpmc#2"
// for a line column of line 2; empty for anything else (captions, totals).
QString markerOf(const ReportItem &item, const QStringList &headerColumns, const QStringList &lineColumns)
{
    // Only items bound to a value count, so a label whose text happens to equal a column name is
    // never taken for that column.
    if (!item.value.isValid())
        return {};
    // A header column prints as its own name in upper case, so shr prints as "SHR" and gives the
    // marker "shr".
    for (const QString &column : headerColumns) {
        if (item.text == column.toUpper())
            return column;
    }
    for (int n = 1; n <= 3; ++n) {
        for (const QString &column : lineColumns) {
            if (item.text == u"%1 %2"_s.arg(column.toUpper()).arg(n))
                return u"%1#%2"_s.arg(column).arg(n);
        }
        // The ranges jianshu 11 to 13, zmz 101.5 to 103.5 and hjtj 2.25 to 4.25 do not overlap, so
        // each number names only one column and line.
        for (const auto &[column, base] : s_numberColumns) {
            if (item.text == QString::number(base + n))
                return u"%1#%2"_s.arg(column).arg(n);
        }
    }
    // The booking date as the database gives it back (a date, or a text that starts with it).
    if (item.value.toDate() == QDate(2026, 3, 5) || item.text.startsWith(u"2026-03-05"_s))
        return u"djrq"_s;
    return {};
}

// Turns a count map into "column xN" texts in key order, since a QMap iterates sorted; {"shr": 2},
// for example, gives "shr x2". Two tallies are equal only with the same columns and the same
// counts.
QStringList tally(const QMap<QString, int> &counts)
{
    QStringList out;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        out << u"%1 x%2"_s.arg(it.key()).arg(it.value());
    return out;
}

// The fixed texts of a document (labels), in page order.
QStringList captions(const ReportDocument &document)
{
    // Keeps Text items that have no bound value and a non-empty text, in page order, so two prints
    // of one layout can be compared label by label.
    QStringList out;
    for (const ReportPage &page : document.pages) {
        for (const ReportItem &item : page.items) {
            if (item.kind == ReportItemKind::Text && !item.value.isValid() && !item.text.isEmpty())
                out << item.text;
        }
    }
    return out;
}

} // namespace

// The shipping lines' booking forms, each printed from its choice over a marker note of three lines
// whose every column holds a value of its own.
class tst_CarrierForms : public QObject
{
    Q_OBJECT

private:
    // Recreated by open() in each test and handed back to cleanup with the window and the
    // prompter.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    QPointer<RecordForm> m_window;

    Database db() const { return m_db->database(); }

    // Opens a fresh database, points the layouts at the source tree and stores the marker note
    // with three lines; a failure stops the test with the error text.
    void open()
    {
        SettingsTestSupport::openDatabase(m_db);
        ReportSettings::setLayoutFolders({ qEnvironmentVariable("CORVANE_SOURCE_DIR") + u"/layouts"_s });
        QString error;
        QVERIFY2(BookingLayoutCheck::storeMarkerNote(db(), s_note, 3, &error), qPrintable(error));
    }

    // Empty for a choice that names no layout; formPrints requires a non-empty result.
    static QString layoutOf(const QString &choice) { return Booking::CarrierLayout::layoutFor(choice); }

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void initTestCase() { SettingsTestSupport::initTestCase(); }
    void init() { SettingsTestSupport::init(m_prompter); }
    void cleanup() { SettingsTestSupport::cleanup(m_window, m_prompter, m_db); }

    // One row per choice, named after the choice. The header, lines and footer columns give the
    // expected printed markers, and the other columns the expected form settings.
    void formPrints_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<bool>("grouped"); // by dcdh
        QTest::addColumn<bool>("totals"); // jianshu, zmz, hjtj summed after the last line
        QTest::addColumn<bool>("excel");
        QTest::addColumn<QStringList>("header"); // header columns, once each time they print
        QTest::addColumn<QStringList>("lines"); // line columns of the detail, once a line
        QTest::addColumn<QStringList>("footer"); // line columns printed once after the last line
        QTest::addColumn<QString>("caption2"); // a caption of the form (Chinese where it has one)

        // Building blocks for the header lists. A column listed n times must print n times, so
        // shipper + shipper for OOCL means each shipper column prints twice, and a repeated zgxxdd
        // means the form prints it that many times.
        const QStringList shipper { u"tygs_emc"_s, u"tygs_edz"_s, u"tygs_fax"_s, u"tygs_phone"_s };
        const QStringList consignee { u"shr"_s, u"shr_dz"_s, u"shr_fax"_s, u"shr_phone"_s };
        const QStringList counts { u"escg"_s, u"sscg"_s, u"sschg"_s, u"sswcg"_s };
        const QStringList fiveLines { u"gfh"_s, u"madol"_s, u"cpmc"_s, u"jianshu"_s, u"b_zdw"_s, u"zmz"_s,
            u"hjtj"_s };
        // Adds one row named by the UTF-8 choice text, which is also decoded into the choice
        // column.
        auto row = [](const char *choice, const QString &caption, const QString &heading, bool grouped,
                       bool totals, bool excel, const QStringList &header, const QStringList &lines,
                       const QStringList &footer, const QString &caption2) {
            QTest::newRow(choice) << QString::fromUtf8(choice) << caption << heading << grouped << totals << excel
                                  << header << lines << footer << caption2;
        };

        const QStringList route { u"ship_name"_s, u"zhgk"_s, u"xhgk"_s, u"mdgk"_s };
        const QStringList twoRows { u"gfh"_s, u"cpmc"_s, u"jianshu"_s, u"b_zdw"_s, u"zmz"_s, u"hjtj"_s, u"madol"_s };
        const QStringList withCases = twoRows + QStringList { u"xjh"_s };
        const QStringList tzr { u"tzr"_s };
        const QStringList gxgs { u"gxgs"_s };
        // Turns UTF-16 literals into a QStringList for the columns beyond the shared blocks.
        auto cols = [](std::initializer_list<const char16_t *> names) {
            QStringList out;
            for (const char16_t *name : names)
                out << QString::fromUtf16(name);
            return out;
        };

        row("马士基订舱单", u"马士基订舱单"_s, u"SHIPPING ORDER"_s, false, false, true,
            shipper + consignee + counts + gxgs + tzr + route
                + cols({ u"ycys", u"zgxxdd", u"mdgk", u"tygs_phone", u"tygs_fax" }),
            fiveLines, {}, u"柜种数量："_s);
        row("广州海运", u"广州海运（订舱单）"_s, u"外贸集装箱货物托运委托书"_s, false, false, true,
            shipper + consignee + counts + gxgs + tzr + route + cols({ u"cw_dcdh", u"zgxxdd", u"bgdz", u"ycys" }),
            twoRows, {}, u"箱型箱量"_s);
        row("铁行渣华", u"铁航渣华订舱单"_s, u"FCL BOOBING NOTE"_s, false, false, false,
            shipper + consignee + counts + gxgs + tzr + route + cols({ u"zgxxdd", u"zgxxdd" }), twoRows, {},
            u"铁行渣华（中国）船务有限公司深圳分公司订舱单"_s);
        row("CMA（ANL）订舱单", u"CMA（ANL）订舱单_输出"_s, u"SHIPPING ORDER (法国达飞轮船有限公司订舱单）"_s, false, false, true,
            shipper + consignee + counts + gxgs + tzr + route + cols({ u"zgxxdd", u"zgxxdd", u"bgdz" }), twoRows, {},
            u"（最终交货地）"_s);
        row("深圳中远", u"深圳市中远国际货运订舱单"_s, u"CONTAINER BOOKING NOTE"_s, true, true, true,
            shipper + consignee + counts + gxgs + tzr + route
                + cols({ u"ycys", u"zgxxdd", u"zgxxdd", u"mdgk", u"beizhu" }),
            withCases, { u"b_zdw"_s }, u"总装箱数或件数合计(大写)"_s);
        row("韩进订舱单", u"HanJin 订舱单"_s, u"BOOKING ADVICE"_s, false, false, true,
            shipper + consignee + counts + gxgs + tzr + route + cols({ u"zgxxdd", u"zgxxdd", u"zgxxdd", u"ycys" }),
            fiveLines, {}, u"盐田开仓日"_s);
        row("川崎订舱单", u"川崎订舱单"_s, u"SHIPPING ORDER (CY)"_s, true, false, true,
            shipper + cols({ u"shr", u"shr_dz" }) + counts + tzr + route + cols({ u"ycys", u"zgxxdd" }), fiveLines,
            {}, u"川崎汽船(中国)有限公司"_s);
        row("MOL订舱单", u"MOL 订舱单"_s, u"SHIPMENT  INFORMATION"_s, true, true, true,
            shipper + cols({ u"tygs_emc", u"tygs_phone", u"djrq", u"shr", u"shr_dz", u"ship_name", u"zhgk", u"mdgk",
                          u"zgxxdd" })
                + counts + gxgs,
            {}, { u"cpmc"_s, u"b_zdw"_s }, u"商船三井船舶客户服务部"_s);
        row("Norasia订舱单", u"Norasia订舱单"_s, u"NORASIA"_s, false, false, true,
            shipper + consignee + counts + gxgs + tzr + route + cols({ u"zgxxdd", u"zgxxdd" }), withCases, {},
            u"不承担任何责任。）："_s);
        row("YangMing订舱单", u"YANGMING　订舱单"_s, u"SHIPPING ORDER"_s, false, false, true,
            shipper + consignee + counts + gxgs + tzr + route + cols({ u"hyd", u"ycys", u"zgxxdd" }),
            cols({ u"gfh", u"xjh", u"cpmc", u"jianshu", u"b_zdw", u"madol" }), {},
            u"Point and Country Of Origin Of Goods"_s);
        row("以星订舱单", u"以星订舱单"_s, u"SHIPPING ORDER SET"_s, false, false, true,
            shipper + consignee + counts + gxgs + tzr + route + cols({ u"tygs", u"zgxxdd" }), twoRows, {},
            u"拖柜地址/电话/联系人："_s);
        row("OOCL订舱单", u"OOCL华南订舱单"_s, u"South PRC Booking and Haulage Form"_s, false, false, true,
            shipper + shipper + consignee + counts + gxgs + tzr + route + cols({ u"zgxxdd" }), twoRows, {},
            u"华南区订舱及拖车联系单"_s);
        row("MSC订舱单", u"MSC订舱单输出"_s, u"MEDITERRANEAN SHIPPING COMPANY S．A．"_s, false, false, false,
            shipper + consignee + tzr + route + cols({ u"djrq", u"ffdd" }), withCases, {},
            u"Consignee(Not negotlable unless consigee to order)"_s);
        row("NYK订舱单", u"日本邮船订舱单"_s, u"FAX BOOKING FORM (FCL CARGO ONLY)"_s, false, false, false,
            shipper + consignee + counts + gxgs + tzr + route + cols({ u"tygs_emc", u"zgxxdd" }), fiveLines, {},
            u"盐田办事 处"_s);
        row("中国外运订舱单", u"中国外运订舱单"_s, u"出 口 货 物 委 托 书"_s, false, false, true,
            shipper + consignee + counts + gxgs + tzr
                + cols({ u"zhgk", u"mdgk", u"zyqx", u"zgxxdd", u"djrq", u"tygs_phone" }),
            cols({ u"madol", u"jianshu", u"b_zdw", u"cpmc", u"zmz", u"hjtj" }), {}, u"收货人或指示（CONSIGNEE OR ORDER）"_s);
        row("万海订舱单", u"万海订舱单"_s, u"订舱委托书(Shipping Order)"_s, false, false, false,
            shipper + consignee + counts + gxgs + tzr
                + cols({ u"mdgk", u"zhgk", u"ship_name", u"tygs", u"tygs_phone", u"djrq", u"zyqx", u"zgxxdd" }),
            fiveLines, {}, u"万海航运股份有限公司指定代理"_s);
        row("HAPAG_LIOYD订舱单", u"HaPaG订舱单"_s, u"订舱单 SHIPPING ORDER FORM"_s, false, false, false,
            shipper + cols({ u"tygs_phone", u"tygs_fax", u"shr", u"shr_dz" }) + counts + gxgs + tzr + route,
            fiveLines, {}, u"请填写以下各点（PLEASE FILL IN FOLLOWING BLANKS）"_s);
    }

    // The form prints from its choice: its caption, heading, grouping, export tool, the view columns
    // the form names as often as it names them, its totals against SQL or no sum at all; and it
    // passes the layout check (columns, printable area, overlaps, captions, one page).
    void formPrints()
    {
        QFETCH(QString, choice);
        QFETCH(QString, caption);
        QFETCH(QString, heading);
        QFETCH(bool, grouped);
        QFETCH(bool, totals);
        QFETCH(bool, excel);
        QFETCH(QStringList, header);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, footer);
        open();
        const QString layoutName = layoutOf(choice);
        QVERIFY(!layoutName.isEmpty());
        // The layout check runs before printing, so a layout problem is reported before any print
        // assertion.
        const QStringList faults = BookingLayoutCheck::faults(layoutName, db());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));

        QString error;
        // Loads the layout itself so its settings can be inspected apart from the print.
        const std::optional<ReportLayout> layout = BookingLayoutCheck::load(layoutName, &error);
        QVERIFY2(layout, qPrintable(error));
        QCOMPARE(layout->excelTool, excel);
        // Group header 1 must exist with zero height; its group column is dcdh for grouped rows
        // and empty otherwise.
        const ReportSection *group = layout->section(ReportSectionKind::GroupHeader, 1);
        QVERIFY(group);
        QCOMPARE(group->height, 0);
        QCOMPARE(group->groupColumn.toLower(), grouped ? u"dcdh"_s : QString());
        QStringList sums;
        // Gathers the column of every summary control in section and control order. A form with
        // totals must sum exactly jianshu, zmz and hjtj in that order; any other form must sum
        // nothing.
        for (const ReportSection &section : layout->sections) {
            for (const ReportControl &control : section.controls) {
                if (control.summary != ReportSummary::None)
                    sums << control.column.toLower();
            }
        }
        QCOMPARE(sums, totals ? (QStringList { u"jianshu"_s, u"zmz"_s, u"hjtj"_s }) : QStringList());

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        ReportXlsResult exported = ReportXlsResult::Failed;
        // Exports only when the preview offers the Excel tool, so exported stays Failed for the
        // other forms, which are not checked for it below.
        PreviewRecorder recorder([this, &folder, &exported](ReportWindow *preview) {
            if (!preview->hasExcelTool())
                return;
            exported = ReportCapture::exportToExcel(preview, *m_prompter, folder.path(), u"form"_s);
        });
        QVERIFY(Booking::printBookingNote(layoutName, s_note, nullptr, db()));
        QCOMPARE(recorder.documents.size(), 1);
        const ReportDocument document = recorder.documents.first();
        // The preview's tool flag must match the row's excel column, as the layout's excelTool did
        // above.
        QCOMPARE(recorder.excelTools, QList<bool> { excel });
        QCOMPARE(document.caption, caption);
        QCOMPARE(document.pages.size(), 1);
        QCOMPARE(texts(document, u"Title"_s), QStringList { heading });

        QString readError;
        QStringList headerColumns = BookingLayoutCheck::columnsOf(db(), u"cy_dcd_djb_h"_s, &readError);
        QVERIFY2(readError.isEmpty(), qPrintable(readError));
        // djrq is dropped here so that markerOf recognises it only through its date.
        headerColumns.removeAll(u"djrq"_s);
        // The text line columns print as "NAME n"; the numeric ones are matched through
        // s_numberColumns.
        const QStringList lineColumns { u"madol"_s, u"gfh"_s, u"xjh"_s, u"cpmc"_s, u"cpgg"_s, u"b_zdw"_s };
        QMap<QString, int> printed;
        // Counts each column or column#line marker found on the single page.
        for (const ReportItem &item : document.pages.first().items) {
            const QString marker = markerOf(item, headerColumns, lineColumns);
            if (!marker.isEmpty())
                ++printed[marker];
        }
        QMap<QString, int> expected;
        for (const QString &column : header)
            ++expected[column];
        for (int n = 1; n <= 3; ++n) {
            for (const QString &column : lines)
                ++expected[u"%1#%2"_s.arg(column).arg(n)];
        }
        for (const QString &column : footer)
            ++expected[column + u"#3"_s];
        // Comparing tallies rather than maps gives a failure message that shows both sides in the
        // same order.
        QVERIFY2(tally(printed) == tally(expected),
            qPrintable(u"printed: %1\nexpected: %2"_s.arg(tally(printed).join(u", "_s), tally(expected).join(u", "_s))));

        if (totals) {
            const QStringList sql = Sql::column(db(),
                u"select sum(jianshu) from cy_dcd_djb_b where dcdh = ? union all "
                "select sum(zmz) from cy_dcd_djb_b where dcdh = ? union all "
                "select sum(hjtj) from cy_dcd_djb_b where dcdh = ?"_s,
                { s_note, s_note, s_note });
            QCOMPARE(sql.size(), 3);
            // Each total must equal the SQL sum formatted by QString::number; jianshu 11 + 12 + 13
            // gives "36".
            QCOMPARE(texts(document, u"TotalPackages"_s), QStringList { QString::number(sql.at(0).toDouble()) });
            QCOMPARE(texts(document, u"TotalWeight"_s), QStringList { QString::number(sql.at(1).toDouble()) });
            QCOMPARE(texts(document, u"TotalVolume"_s), QStringList { QString::number(sql.at(2).toDouble()) });
            QCOMPARE(texts(document, u"TotalPackageUnit"_s), QStringList { u"B_ZDW 3"_s });
        }

        // Forms without the tool exported nothing, so the workbook checks end here.
        if (!excel)
            return;
        QCOMPARE(exported, ReportXlsResult::Written);
        bool readable = false;
        const QStringList cells = workbookCells(folder.filePath(u"form.xls"_s), &readable);
        QVERIFY(readable);
        // The heading, a header marker (TYGS_EMC) and a line marker (CPMC 3) must all reach the
        // workbook.
        for (const QString &text : { heading, u"TYGS_EMC"_s, u"CPMC 3"_s })
            QVERIFY2(cells.contains(text), qPrintable(text));
    }

    void emptyPartiesLeaveTheirSpace_data() { formPrints_data(); }

    // A note without vessel, ports and parties prints every caption of the full note, with empty
    // space after them, on one page.
    void emptyPartiesLeaveTheirSpace()
    {
        QFETCH(QString, choice);
        open();
        const QString layoutName = layoutOf(choice);
        // One recorder records both prints: index 0 is the full note, index 1 the note after the
        // columns are emptied.
        PreviewRecorder recorder;
        QVERIFY(Booking::printBookingNote(layoutName, s_note, nullptr, db()));
        const QStringList emptied { u"ship_name"_s, u"zhgk"_s, u"xhgk"_s, u"mdgk"_s, u"tygs"_s, u"tygs_emc"_s,
            u"tygs_edz"_s, u"shr"_s, u"shr_dz"_s, u"tzr"_s };
        QString assignments;
        // Builds "ship_name = null, zhgk = null, …", with a separator before every item but the
        // first.
        for (const QString &column : emptied)
            assignments += (assignments.isEmpty() ? u""_s : u", "_s) + column + u" = null"_s;
        // The statement text holds only the fixed names listed above; the key is bound as a
        // parameter.
        QVERIFY(m_db->exec(u"update cy_dcd_djb_h set %1 where dcdh = ?"_s.arg(assignments), { s_note }));
        QVERIFY(Booking::printBookingNote(layoutName, s_note, nullptr, db()));
        QCOMPARE(recorder.documents.size(), 2);
        const ReportDocument &full = recorder.documents.at(0);
        const ReportDocument &empty = recorder.documents.at(1);
        QCOMPARE(empty.pages.size(), 1);
        // The labels must be the same texts, in the same order, as for the full note.
        QCOMPARE(captions(empty), captions(full));
        for (const ReportItem &item : empty.pages.first().items) {
            // No emptied column's marker may still appear.
            for (const QString &column : emptied)
                QVERIFY2(item.text != column.toUpper(), qPrintable(column));
        }
    }

    void paperOfARealNote_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::newRow("深圳中远: marks of three lines grow their rows") << u"深圳中远"_s;
        QTest::newRow("NYK: ( M3 ) whole") << u"NYK订舱单"_s;
        QTest::newRow("OOCL: ( M3 ) whole") << u"OOCL订舱单"_s;
        QTest::newRow("万海: ( M3 ) whole, the notify party above its rule") << u"万海订舱单"_s;
    }

    // A note of three lines filled in as a real one is (parties and addresses of 38 to 49
    // characters, a notify party and marks of three lines each, a vessel and voyage, a total over
    // a thousand kilograms), read from the database: the layout check finds nothing: one page,
    // every text clear of its rules in a cell they close, nothing set below 7 points.
    void paperOfARealNote()
    {
        QFETCH(QString, choice);
        open();
        const QString company = u"NINGBO EVERGREEN HOME DECOR IMP. & EXP. CO., LTD."_s;
        const QString address = u"NO.188 EAST RIVER ROAD, YINZHOU, NINGBO, CHINA"_s;
        // Values that replace the marker note's for the check: long names and addresses, a notify
        // party and marks of three lines each, and a weight over a thousand.
        const QVariantHash note { { u"tygs"_s, company }, { u"tygs_emc"_s, company }, { u"cygs"_s, company },
            { u"cygs_emc"_s, company }, { u"jfr"_s, company }, { u"tygs_edz"_s, address },
            { u"tygs_dz"_s, address }, { u"cygs_dz"_s, address }, { u"bgdz"_s, address },
            { u"zgxxdd"_s, address }, { u"shr"_s, u"HANSEATIC HOME FURNISHING TRADING GMBH"_s },
            { u"shr_dz"_s, u"SPEICHERSTADT 12, 20457 HAMBURG, GERMANY"_s },
            { u"tzr"_s,
                u"HANSEATIC HOME FURNISHING GMBH\nSPEICHERSTADT 12, 20457 HAMBURG\nTEL 0049-40-3012345"_s },
            { u"tygs_phone"_s, u"0086-574-87654321"_s }, { u"tygs_fax"_s, u"0086-574-87654322"_s },
            { u"shr_phone"_s, u"0049-40-3012345"_s }, { u"shr_fax"_s, u"0049-40-3012346"_s },
            { u"ship_name"_s, u"COSCO SHIPPING CAPRICORN V.0278W"_s }, { u"zhgk"_s, u"NINGBO, CHINA"_s },
            { u"xhgk"_s, u"HAMBURG, GERMANY"_s }, { u"mdgk"_s, u"HAMBURG, GERMANY"_s },
            { u"zyqx"_s, u"LATEST DEC. 31, 2026"_s }, { u"gxgs"_s, u"1X40'HQ"_s }, { u"escg"_s, u"1"_s },
            { u"sscg"_s, u"2"_s }, { u"sschg"_s, u"1"_s }, { u"sswcg"_s, u"1"_s },
            { u"madol"_s, u"E.H.T.\nHAMBURG\nC/NO.1-120"_s }, { u"gfh"_s, u"TGHU8812345/CN0402318"_s },
            { u"cpmc"_s, u"WOODEN PHOTO FRAMES WITH GLASS"_s }, { u"cpgg"_s, u"30X40CM"_s },
            { u"jianshu"_s, 400 }, { u"b_zdw"_s, u"CTNS"_s }, { u"zmz"_s, 5226.5 }, { u"hjtj"_s, 22.92 } };
        // Checks the layout with these values in place; an empty result means one page, nothing
        // clipped or overlapping and nothing below the minimum size.
        const QStringList faults = BookingLayoutCheck::faults(layoutOf(choice), db(), note);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    void pdfReadsBack_data() { formPrints_data(); }

    // Each form renders to PDF and reads back: heading, a caption and the markers.
    void pdfReadsBack()
    {
        QFETCH(QString, choice);
        QFETCH(QString, heading);
        QFETCH(QString, caption2);
        QFETCH(QStringList, lines);
        open();
        PreviewRecorder recorder;
        QVERIFY(Booking::printBookingNote(layoutOf(choice), s_note, nullptr, db()));
        QCOMPARE(recorder.documents.size(), 1);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(u"form.pdf"_s);
        QString error;
        QString text = ReportCapture::pdfText(recorder.documents.first(), path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Removes both ASCII blanks and full-width blanks (U+3000) from the text and from each
        // wanted text, so captions such as "盐田办事 处" match however the extraction spaces them.
        text.remove(u' ').remove(u'\u3000');
        QStringList wanted { heading, caption2, u"SHR_DZ"_s };
        if (lines.contains(u"cpmc"_s))
            wanted << u"CPMC3"_s;
        for (QString printed : std::as_const(wanted)) {
            printed.remove(u' ').remove(u'\u3000');
            QVERIFY2(text.contains(printed), qPrintable(u"missing \"%1\" in:\n%2"_s.arg(printed, text)));
        }
    }
};

QTEST_MAIN(tst_CarrierForms)
#include "tst_carrierforms.moc"
