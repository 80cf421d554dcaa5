/*
 * Drives the printed documents of the YY_DZ_MXB sheet window against a test database seeded with
 * five sheets. Each test first calls open() to insert the rows and open the window. It then either
 * asks prepareSheetDocument directly for a document's labels and statement, or goes through
 * printed(), which moves to a sheet with showSheet, types the choice into Com_Print and captures
 * the preview raised by Cmdprint. Results are compared with fixed strings and with sums queried
 * straight from yy_mxb_b; for the .xls and PDF tests, the written file is read back and checked. A
 * fixed printing date set in initTestCase keeps the date captions stable.
 */
#include "docprint/packingprints.h"
#include "docprint/sheetdocument.h"
#include "docsheet/docsheetwindows.h"
#include "docsheet/yy_dz_mxb.h"
#include "platform/db/sql.h"
#include "platform/report/reportxlsexporter.h"
#include "platform/report/ui/reportsettings.h"
#include "platform/report/ui/reportwindow.h"
#include "platform/report/ui/showreport.h"
#include "forms/recordform.h"
#include "tests/platform/report/reportcasefixture.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/freexlreader.h"
#include "tests/support/reportcapture.h"
#include "tests/support/windowdriver.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A null QVariant typed as QString, so a bound parameter is stored as SQL NULL rather than as an
// empty string; s_noNumber does the same for a double column.
const QVariant s_null = QVariant(QMetaType(QMetaType::QString));
const QVariant s_noNumber = QVariant(QMetaType(QMetaType::Double));

// Collects the numeric value of every item on every page whose name matches case-insensitively;
// layouts compares the result with a one-element list, so the layout must hold exactly one item of
// that name.
QList<double> itemValues(const ReportDocument &document, const QString &name)
{
    QList<double> values;
    for (const ReportPage &page : document.pages) {
        for (const ReportItem &item : page.items) {
            if (item.name.compare(name, Qt::CaseInsensitive) == 0)
                values << item.value.toDouble();
        }
    }
    return values;
}

// Counts what pictureItems returns for the item name Image1, the logo slot checked by the layout
// and later-print tests.
int pictures(const ReportDocument &document) { return int(pictureItems(document, u"Image1"_s).size()); }

} // namespace

// The packing lists, the detail list and the customs forms, printed from the sheet window:
// captions, rows, sums, the paper, and their output to .xls and PDF.
class tst_PackingPrints : public QObject
{
    Q_OBJECT

private:
    // Owned per test: cleanup() receives all three of these so that teardown can close and reset
    // them between rows.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // A QPointer, so it reads as null once the window is deleted, and QVERIFY(m_window) catches a
    // window that failed to open.
    QPointer<RecordForm> m_window;
    // Holds logo.png, out.xls and print.pdf; each test overwrites the same file names.
    QTemporaryDir m_folder;

    // PK1: three lines stored as G1 (typed in the grid: no xh, htbh, gsmc, weights), A2, A1;
    // 1200 PCS in 100 CTNS, 1000 kg net, 1100 kg gross, 12.5 m³, 10000.00 at 3 %, a logo, the
    // clause ticked for the packing lists. PK2: a header alone. PK3: no rate, no units, clause
    // not ticked; 1234.567 kg net. PK4: 1000.00 at 5 %. PK5: 6172839.45 at 3 %, a commission of
    // 185185.1835 before it is rounded to cents.
    void open()
    {
        // A QVERIFY inside a helper returns only from that helper, so the failure state is checked
        // here to stop before inserting rows.
        SettingsTestSupport::openDatabase(m_db);
        if (QTest::currentTestFailed())
            return;
        // The logo path is stored below with a trailing space; the captions test expects the bare
        // path, so the printed logo path must come out trimmed.
        QVERIFY(writePicture(m_folder.filePath(u"logo.png"_s), Qt::red));
        const QString header = u"insert into yy_mxb_h (fpbh, djrq, khmc, bizh, yjl, logo, dw, b_zdw, tstk, xszxd, "
                               "e_gsmc, gsmc, cpmc, madol, hgbm, msqk) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
        const QDateTime date(QDate(2026, 3, 9), QTime(0, 0));
        const QList<QVariantList> headers {
            { u"PK1"_s, date, u"ACME LTD"_s, u"USD"_s, 3, m_folder.filePath(u"logo.png"_s) + u" "_s, u"PCS"_s,
                u"CTNS"_s, u" CLAUSE ONE "_s, true, u"EAST CO"_s, u"东方公司"_s, u"PHOTO FRAMES"_s, u"N/M"_s,
                u"HG001"_s, u"照章征税"_s },
            { u"PK2"_s, date, u"BETA INC"_s, u"EUR"_s, 3, s_null, u"SETS"_s, u"BALES"_s, s_null, false,
                u"WEST CO"_s, u"西方公司"_s, s_null, s_null, s_null, s_null },
            { u"PK3"_s, date, u"GAMMA"_s, u"USD"_s, s_noNumber, s_null, s_null, s_null, u"CLAUSE THREE"_s, false,
                u"NORTH CO"_s, u"北方公司"_s, s_null, s_null, s_null, s_null },
            { u"PK4"_s, date, u"DELTA"_s, u"USD"_s, 5, s_null, u"PCS"_s, u"CTNS"_s, s_null, false, u"SOUTH CO"_s,
                u"南方公司"_s, s_null, s_null, s_null, s_null },
            { u"PK5"_s, date, u"EPSILON"_s, u"USD"_s, 3, s_null, u"PCS"_s, u"CTNS"_s, s_null, false, u"SOUTH CO"_s,
                u"南方公司"_s, s_null, s_null, s_null, s_null },
        };
        // Five header rows, one per sheet; a failed insert returns from open() at once.
        for (const QVariantList &values : headers)
            QVERIFY(m_db->exec(header, values));
        const QString line = u"insert into yy_mxb_b (fpbh, xh, htbh, gsmc, cpbh, cpmc, yw_cpmc, gg, sl, dw, dj, je, "
                             "jianshu, b_zdw, zjz, zmz, hjtj, jh) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
        // A NULL xh; the report statement sorts NULL xh last, which is why G1, inserted first,
        // prints after A1 and A2.
        const QVariant noXh = QVariant(QMetaType(QMetaType::Int));
        const QList<QVariantList> lines {
            { u"PK1"_s, noXh, s_null, s_null, u"G1"_s, u"BOX"_s, u"GIFT BOX"_s, u"S"_s, 100, u"PCS"_s, 4.0, 400.0,
                10, u"CTNS"_s, s_noNumber, s_noNumber, 1.0, u"91-100"_s },
            { u"PK1"_s, 2, u"HT01"_s, u"东方公司"_s, u"A2"_s, u"MIRROR"_s, u"WALL MIRROR"_s, u"M"_s, 400, u"PCS"_s,
                10.0, 4000.0, 30, u"CTNS"_s, 400, 440, 4.0, u"61-90"_s },
            { u"PK1"_s, 1, u"HT01"_s, u"东方公司"_s, u"A1"_s, u"FRAME"_s, u"PHOTO FRAME"_s, u"L"_s, 700, u"PCS"_s,
                8.0, 5600.0, 60, u"CTNS"_s, 600, 660, 7.5, u"1-60"_s },
            { u"PK3"_s, 1, u"HT03"_s, u"北方公司"_s, u"C1"_s, u"TABLE"_s, u"TABLE"_s, u"T"_s, 10, u"SETS"_s, 100.0,
                1000.0, 5, u"BALES"_s, 1234.567, 1300, 0.5, u"1-5"_s },
            { u"PK4"_s, 1, u"HT04"_s, u"南方公司"_s, u"D1"_s, u"CHAIR"_s, u"CHAIR"_s, u"C"_s, 20, u"PCS"_s, 50.0,
                1000.0, 2, u"CTNS"_s, 100, 110, 1.0, u"1-2"_s },
            { u"PK5"_s, 1, u"HT05"_s, u"南方公司"_s, u"D1"_s, u"CHAIR"_s, u"CHAIR"_s, u"C"_s, 60000, u"PCS"_s, 102.882324,
                6172839.45, 2, u"CTNS"_s, 100, 110, 1.0, u"1-2"_s },
        };
        for (const QVariantList &values : lines)
            QVERIFY(m_db->exec(line, values));
        // Opened only after all rows are inserted, so the window sees every sheet when it loads.
        SettingsTestSupport::openWindow(m_window, u"YY_DZ_MXB"_s);
        QVERIFY(m_window);
    }

    // Null if the open window is not a YY_DZ_MXB.
    YY_DZ_MXB *sheetWindow() const { return qobject_cast<YY_DZ_MXB *>(m_window.data()); }

    // Steps forward up to ten times, then back up to ten times, until Text1(0) shows the wanted
    // number, so the target is reached whether it lies before or after the current sheet; with
    // five sheets ten steps cover either direction.
    void showSheet(const QString &number)
    {
        for (int step = 0; step < 10 && WindowDriver::text(m_window, u"Text1(0)"_s) != number; ++step)
            QVERIFY(WindowDriver::click(m_window, u"cmdnext"_s));
        for (int step = 0; step < 10 && WindowDriver::text(m_window, u"Text1(0)"_s) != number; ++step)
            QVERIFY(WindowDriver::click(m_window, u"cmdprevious"_s));
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), number);
    }

    // The preview Com_Print and Cmdprint open for a sheet, as the operator sees it; closed at once.
    ReportDocument printed(const QString &choice, const QString &number, bool *maximized = nullptr)
    {
        // Returned empty when moving to the sheet or typing the choice fails, so callers see no
        // pages rather than a stale document.
        ReportDocument document;
        showSheet(number);
        if (QTest::currentTestFailed())
            return document;
        if (!WindowDriver::type(m_window, u"Com_Print"_s, choice))
            return document;
        // The callback runs while the preview is up; it records the maximized flag only when the
        // caller asked for it.
        document = ReportCapture::clicked(m_window, u"Cmdprint"_s, [maximized](ReportWindow *preview) {
            if (maximized)
                *maximized = preview->windowState().testFlag(Qt::WindowMaximized);
        });
        // With no preview, the prompter's messages are logged so that a blocking prompt shows in
        // the output.
        if (document.pages.isEmpty()) {
            QStringList shown;
            for (const PromptRequest &request : m_prompter->messages())
                shown << request.text;
            qWarning("%s: no preview; messages: %s", qPrintable(choice), qPrintable(shown.join(u" | "_s)));
        }
        return document;
    }

    // SQL sum skips NULLs, so for PK1 the zjz sum is 400 + 600 = 1000 although G1 has none; the
    // error text is not checked, and a NULL result reads as 0.
    double sqlSum(const QString &column, const QString &number)
    {
        QString error;
        const QVariant value = Sql::scalar(m_db->database(),
            u"select sum(%1) from yy_mxb_b where fpbh = ?"_s.arg(column), { number }, &error);
        return value.toDouble();
    }

private Q_SLOTS:
    // Global data rows: every test function runs once per backend row added here.
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        SettingsTestSupport::initTestCase();
        registerDocsheetWindows();
        // Layouts are read from the layouts folder under CORVANE_SOURCE_DIR.
        ReportSettings::setLayoutFolders({ qEnvironmentVariable("CORVANE_SOURCE_DIR") + u"/layouts"_s });
        // Fixed date so L_NYR and L_BjRq print 2004年3月5日 on every run; cleanupTestCase clears it
        // with an empty function.
        setPrintingDateSource([] { return QDate(2004, 3, 5); });
    }
    void cleanupTestCase() { setPrintingDateSource({}); }
    void init() { SettingsTestSupport::init(m_prompter); }
    void cleanup() { SettingsTestSupport::cleanup(m_window, m_prompter, m_db); }

    // What each document writes, read from the sheet window as it stands.
    void captions_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        // The logo caption is expected as the bare path, without the trailing space stored in the
        // header.
        const QString logo = m_folder.filePath(u"logo.png"_s);
        auto row = [](const char *name, const QString &choice, const QString &number, const QString &label,
                       const QString &expected) { QTest::newRow(name) << choice << number << label << expected; };
        // The stored clause " CLAUSE ONE " is expected trimmed; with the clause not ticked (PK3)
        // the caption is empty.
        row("装箱单 clause ticked", u"装箱单"_s, u"PK1"_s, u"L_TsTK"_s, u"CLAUSE ONE"_s);
        row("装箱单 clause not ticked", u"装箱单"_s, u"PK3"_s, u"L_TsTK"_s, QString());
        row("装箱单 logo", u"装箱单"_s, u"PK1"_s, u"Image1"_s, logo);
        row("英文装箱单 clause", u"英文装箱单"_s, u"PK1"_s, u"L_TsTK"_s, u"CLAUSE ONE"_s);
        // PK1 sums: sl 100 + 400 + 700 = 1200 with the header unit PCS, jianshu 10 + 30 + 60 = 100
        // CTNS, hjtj 1 + 4 + 7.5 = 12.5.
        row("英文装箱单 quantity line", u"英文装箱单"_s, u"PK1"_s, u"L_TalAu"_s,
            u" 1200PCS  IN 100CTNS  N.W: 1000KgS  G.W: 1100KgS  Volume: 12.5"_s);
        // PK3 has NULL units, so the numbers stand bare; the volume 0.5 prints as ".5" and
        // 1234.567 is not rounded.
        row("英文装箱单 NULL units", u"英文装箱单"_s, u"PK3"_s, u"L_TalAu"_s,
            u" 10  IN 5  N.W: 1234.567KgS  G.W: 1300KgS  Volume: .5"_s);
        // PK2 has no lines, so the sums yield nothing and the caption stays empty rather than
        // showing zeros.
        row("英文装箱单 no lines", u"英文装箱单"_s, u"PK2"_s, u"L_TalAu"_s, QString());
        // je 400 + 4000 + 5600 = 10000 at rate 3 gives a commission of 300 and a net of 10000 −
        // 300 = 9700.
        row("明细单 commission rate 3", u"明细单"_s, u"PK1"_s, u"L_LEss"_s, u" 300"_s);
        row("明细单 net rate 3", u"明细单"_s, u"PK1"_s, u"L_SYF"_s, u" 9700"_s);
        row("明细单 print date", u"明细单"_s, u"PK1"_s, u"L_NYR"_s, u"2004年3月5日"_s);
        // A NULL rate counts as zero: commission 0, net equal to the full 1000.
        row("明细单 NULL rate commission", u"明细单"_s, u"PK3"_s, u"L_LEss"_s, u" 0"_s);
        row("明细单 NULL rate net", u"明细单"_s, u"PK3"_s, u"L_SYF"_s, u" 1000"_s);
        row("明细单 no lines commission", u"明细单"_s, u"PK2"_s, u"L_LEss"_s, QString());
        row("明细单 no lines net", u"明细单"_s, u"PK2"_s, u"L_SYF"_s, QString());
        row("明细单 no logo", u"明细单"_s, u"PK2"_s, u"Image1"_s, QString());
        row("报关单 packages", u"报关单"_s, u"PK1"_s, u"L_Zjs"_s, u"100"_s);
        row("报关单 net weight", u"报关单"_s, u"PK1"_s, u"L_ZjZ"_s, u"1000"_s);
        row("报关单 gross weight", u"报关单"_s, u"PK1"_s, u"L_ZMZ"_s, u"1100"_s);
        row("报关单 net weight unrounded", u"报关单"_s, u"PK3"_s, u"L_ZjZ"_s, u"1234.567"_s);
        // PK4 is 1000 at rate 5: commission 50, net 950.
        row("报关单 commission rate 5", u"报关单"_s, u"PK4"_s, u"L_LEss"_s, u" 50"_s);
        row("报关单 net rate 5", u"报关单"_s, u"PK4"_s, u"L_SYF"_s, u" 950"_s);
        // PK5 is 6172839.45 × 3 % = 185185.1835, printed as 185185.18; the net 6172839.45 −
        // 185185.18 = 5987654.27 is taken from the rounded commission.
        row("明细单 commission in cents", u"明细单"_s, u"PK5"_s, u"L_LEss"_s, u" 185185.18"_s);
        row("明细单 net in cents", u"明细单"_s, u"PK5"_s, u"L_SYF"_s, u" 5987654.27"_s);
        row("报关单 commission in cents", u"报关单"_s, u"PK5"_s, u"L_LEss"_s, u" 185185.18"_s);
        row("报关单 net in cents", u"报关单"_s, u"PK5"_s, u"L_SYF"_s, u" 5987654.27"_s);
        row("报关单 NULL rate", u"报关单"_s, u"PK3"_s, u"L_LEss"_s, u" 0"_s);
        row("报关单 no lines", u"报关单"_s, u"PK2"_s, u"L_Zjs"_s, QString());
        row("报关单 no lines net", u"报关单"_s, u"PK2"_s, u"L_SYF"_s, QString());
        row("报关委托书 quantity", u"报关委托书"_s, u"PK1"_s, u"L_zsl"_s, u"1200"_s);
        row("报关委托书 gross weight", u"报关委托书"_s, u"PK1"_s, u"L_zmz"_s, u"1100"_s);
        row("报关委托书 full amount", u"报关委托书"_s, u"PK1"_s, u"L_zje"_s, u"10000"_s);
        row("报关委托书 no lines", u"报关委托书"_s, u"PK2"_s, u"L_zje"_s, QString());
        row("报检单 print date", u"报检单"_s, u"PK1"_s, u"L_BjRq"_s, u" 2004年 3月 5日"_s);
    }

    // Checks the request alone, without a preview; every document shares the same statement, which
    // puts lines with NULL xh after the numbered ones.
    void captions()
    {
        QFETCH(QString, choice);
        QFETCH(QString, number);
        QFETCH(QString, label);
        QFETCH(QString, expected);
        open();
        showSheet(number);
        const std::optional<ReportRequest> request = prepareSheetDocument(*findSheetDocument(choice), *sheetWindow());
        QVERIFY(request);
        QVERIFY2(request->labels.contains(label), qPrintable(label));
        QCOMPARE(request->labels.value(label).toString(), expected);
        QCOMPARE(request->statement,
            u"select * from yy_mxb_rpt where fpbh = ? order by case when xh is null then 1 else 0 end, xh, line_id"_s);
    }

    // Each layout through Com_Print: caption, preview state, rows in line order, the sums
    // against the database, the logo, and every item on its paper.
    void layouts_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<QString>("rowItem");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("sums");    // item=column
        QTest::addColumn<QVariantHash>("texts");  // item -> its texts
        QTest::addColumn<int>("logos");
        // Line order expected from the statement: A1 (xh 1), A2 (xh 2), then G1 with NULL xh;
        // goods follow the same order.
        const QStringList codes { u"A1"_s, u"A2"_s, u"G1"_s };
        const QStringList goods { u"FRAME"_s, u"MIRROR"_s, u"BOX"_s };
        // The packing list shows the net and gross sums with two decimals and opens maximized with
        // one logo; jh follows line order.
        QTest::newRow("装箱单") << u"装箱单"_s << u"装箱单_列印"_s << true << u"cpbh"_s << codes
                                << QStringList { u"TotalQuantity=sl"_s, u"TotalPackages=jianshu"_s, u"TotalNet=zjz"_s,
                                       u"TotalGross=zmz"_s, u"TotalVolume=hjtj"_s }
                                << QVariantHash { { u"TotalNet"_s, u"1000.00"_s }, { u"TotalGross"_s, u"1100.00"_s },
                                       { u"TotalVolume"_s, u"12.50"_s }, { u"VolumeCube"_s, u"3"_s },
                                       { u"p_number"_s, u" 1"_s }, { u"jh"_s, u"1-60|61-90|91-100"_s },
                                       { u"L_TsTK"_s, u"CLAUSE ONE"_s } }
                                << 1;
        QTest::newRow("英文装箱单")
            << u"英文装箱单"_s << u"英文装箱单_列印"_s << true << u"cpbh"_s << codes
            << QStringList { u"TotalQuantity=sl"_s, u"TotalPackages=jianshu"_s, u"TotalGross=zmz"_s,
                   u"TotalNet=zjz"_s, u"TotalVolume=hjtj"_s }
            << QVariantHash { { u"TotalVolume"_s, u"12.5"_s }, { u"htbh"_s, u"HT01"_s }, { u"djrq"_s, u"2026-03-09"_s },
                   { u"L_TalAu"_s, u" 1200PCS  IN 100CTNS  N.W: 1000KgS  G.W: 1100KgS  Volume: 12.5"_s },
                   { u"madol"_s, u"N/M"_s } }
            << 1;
        QTest::newRow("明细单") << u"明细单"_s << u"明细单_打印"_s << true << u"cpmc"_s << goods
                                << QStringList { u"TotalQuantity=sl"_s, u"TotalPackages=jianshu"_s,
                                       u"TotalGross=zmz"_s, u"TotalNet=zjz"_s, u"TotalAmount=je"_s,
                                       u"TotalVolume=hjtj"_s }
                                << QVariantHash { { u"L_LEss"_s, u" 300"_s }, { u"L_SYF"_s, u" 9700"_s },
                                       { u"L_NYR"_s, u"2004年3月5日"_s }, { u"tstk"_s, u" CLAUSE ONE "_s },
                                       { u"je"_s, u"5600.00|4000.00|400.00"_s }, { u"gsmc"_s, u"东方公司"_s } }
                                << 1;
        // The customs form prints je without decimals, is not maximized and shows no logo.
        QTest::newRow("报关单") << u"报关单"_s << u"报关单打印输出"_s << false << u"cpmc"_s << goods
                                << QStringList { u"TotalQuantity=sl"_s, u"TotalAmount=je"_s }
                                << QVariantHash { { u"TotalAmount"_s, u"10000"_s }, { u"je"_s, u"5600|4000|400"_s },
                                       { u"L_LEss"_s, u" 300"_s }, { u"L_SYF"_s, u" 9700"_s }, { u"L_Zjs"_s, u"100"_s },
                                       { u"PreEntryNumber"_s, u"HG001"_s }, { u"msqk"_s, u"照章征税"_s } }
                                << 0;
        // This row item comes from the header's cpmc, so it holds a single value, and there are no
        // sums to compare.
        QTest::newRow("报关委托书") << u"报关委托书"_s << u"报关委托书_打印"_s << false << u"bg_cpmc"_s
                                    << QStringList { u"PHOTO FRAMES"_s } << QStringList()
                                    << QVariantHash { { u"L_zje"_s, u"10000"_s }, { u"gsmc"_s, u"东方公司"_s },
                                           { u"fpbh"_s, u"PK1"_s } }
                                    << 0;
        QTest::newRow("报检单") << u"报检单"_s << u"进出口报检单_输出"_s << false << u"cpmc"_s << goods
                                << QStringList()
                                << QVariantHash { { u"L_BjRq"_s, u" 2004年 3月 5日"_s }, { u"madol"_s, u"N/M"_s },
                                       { u"sl"_s, u"700|400|100"_s } }
                                << 0;
    }

    // For each layout the caption, window state, single page, row order, sums, named texts and
    // logo count are checked, then every item must lie on the paper.
    void layouts()
    {
        QFETCH(QString, choice);
        QFETCH(QString, caption);
        QFETCH(bool, maximized);
        QFETCH(QString, rowItem);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, sums);
        QFETCH(QVariantHash, texts);
        QFETCH(int, logos);
        open();
        // Starts as the opposite of the expected state, so the comparison fails if the preview
        // callback never records anything.
        bool wide = !maximized;
        const ReportDocument document = printed(choice, u"PK1"_s, &wide);
        QCOMPARE(document.caption, caption);
        QCOMPARE(wide, maximized);
        QCOMPARE(document.pages.size(), 1);
        QCOMPARE(itemTexts(document, rowItem), rows);
        for (const QString &sum : sums) {
            const QString item = sum.section(u'=', 0, 0);
            // Each sums entry is "item=column"; the item's value must equal the SQL sum of that
            // column for PK1.
            QCOMPARE(itemValues(document, item), QList<double> { sqlSum(sum.section(u'=', 1), u"PK1"_s) });
        }
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            QCOMPARE(itemTexts(document, it.key()).join(u'|'), it.value().toString());
        QCOMPARE(pictures(document), logos);
        const QRect paper(QPoint(0, 0), document.pageSize);
        for (const ReportItem &item : document.pages.first().items) {
            // A line's box runs between its endpoints, normalized so reversed lines get a positive
            // size, then grown by one on the right and bottom.
            const QRect box = item.kind == ReportItemKind::Line
                ? QRect(item.line.p1(), item.line.p2()).normalized().adjusted(0, 0, 1, 1)
                : item.rect;
            // The failure message gives the item name and its box as x,y and width×height.
            QVERIFY2(paper.contains(box), qPrintable(u"%1 %2,%3 %4x%5"_s.arg(item.name).arg(box.x()).arg(box.y())
                                                         .arg(box.width()).arg(box.height())));
        }
    }

    // The full sheet, then the sheet without lines, then the one with NULLs: nothing of the
    // first print shows on the later ones.
    void laterPrintsShowOnlyTheirSheet_data()
    {
        QTest::addColumn<QString>("choice");
        for (const QString &name :
            { u"装箱单"_s, u"英文装箱单"_s, u"明细单"_s, u"报关单"_s, u"报关委托书"_s, u"报检单"_s })
            QTest::newRow(name.toUtf8().constData()) << name;
    }

    // Prints PK1 first, then PK2 (no lines) and PK3 (NULLs); none of PK1's non-empty label texts
    // may reappear under the same item, and no logo may show.
    void laterPrintsShowOnlyTheirSheet()
    {
        QFETCH(QString, choice);
        open();
        showSheet(u"PK1"_s);
        // The PK1 labels are taken from prepareSheetDocument so the check covers every label the
        // document sets, not only those named in the layout rows.
        const std::optional<ReportRequest> first = prepareSheetDocument(*findSheetDocument(choice), *sheetWindow());
        QVERIFY(first);
        printed(choice, u"PK1"_s);
        for (const QString &number : { u"PK2"_s, u"PK3"_s }) {
            const ReportDocument document = printed(choice, number);
            QVERIFY(!document.pages.isEmpty());
            QCOMPARE(pictures(document), 0);
            for (auto it = first->labels.cbegin(); it != first->labels.cend(); ++it) {
                const QString text = it.value().toString();
                // The date labels are skipped because the fixed printing date is the same on every
                // sheet.
                if (!text.isEmpty() && it.key() != u"L_NYR" && it.key() != u"L_BjRq")
                    QVERIFY2(!itemTexts(document, it.key()).contains(text), qPrintable(number + u" "_s + it.key()));
            }
        }
    }

    // Each layout to .xls and back: a Chinese caption and a number stored as a number.
    void exportsToExcel_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        // Row names are layout names; each number is one the document prints for PK1, e.g. 12.5
        // for the volume and 700 for the first line's quantity.
        QTest::newRow("YY_BzZx_Rpt") << u"装箱单"_s << u"DESCRIPTIONS OF GOODS:"_s << 12.5;
        QTest::newRow("YY_EnZxD_Rpt") << u"英文装箱单"_s << u"Total Quantity:"_s << 1200.0;
        QTest::newRow("YY_MXD_rpt") << u"明细单"_s << u"出 口 货 物 明 细 单"_s << 10000.0;
        QTest::newRow("yy_BgD_rPt") << u"报关单"_s << u"减佣金:"_s << 10000.0;
        QTest::newRow("YY_BG_WTS_rpt") << u"报关委托书"_s << u"进出口货物代理报关委托书"_s << 0.0;
        QTest::newRow("yy_BjD_rpT") << u"报检单"_s << u"出境货物报检单"_s << 700.0;
    }

    void exportsToExcel()
    {
        QFETCH(QString, choice);
        QFETCH(QString, text);
        QFETCH(double, number);
        open();
        const ReportDocument document = printed(choice, u"PK1"_s);
        QVERIFY(!document.pages.isEmpty());
        const QString path = m_folder.filePath(u"out.xls"_s);
        QString error;
        QCOMPARE(ReportXlsExporter::write(document, path, &error), ReportXlsResult::Written);
        FreeXlReader reader(path);
        QVERIFY(reader.isOpen());
        QVERIFY(reader.select(0));
        QStringList cells;
        // A zero number means no numeric cell is required, which is the case for the 报关委托书 row.
        bool numberFound = number == 0.0;
        for (const QVariantList &row : reader.rowsOfCells()) {
            for (const QVariant &cell : row) {
                cells << cell.toString();
                // Only a cell read back as a double counts, so a number written as text fails the
                // check.
                numberFound = numberFound || (cell.typeId() == QMetaType::Double && cell.toDouble() == number);
            }
        }
        QVERIFY2(cells.contains(text), qPrintable(cells.join(u" | "_s)));
        QVERIFY2(numberFound, qPrintable(cells.join(u" | "_s)));
    }

    void pdfReadsBack_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("expected");
        // Expected parts contain no spaces because spaces are stripped from the extracted text,
        // which joins spaced captions such as 出 口 货 物 明 细 单.
        QTest::newRow("明细单") << u"明细单"_s
                                << QStringList { u"出口货物明细单"_s, u"LESSCOMMISION:"_s, u"300"_s, u"TOTALNET:"_s,
                                       u"9700"_s, u"10000"_s, u"备注"_s, u"提"_s, u"保险金额"_s, u"按发票金额加"_s };
        QTest::newRow("报关单") << u"报关单"_s
                                << QStringList { u"中华人民共和国海关"_s, u"合计:"_s, u"1200"_s, u"10000"_s,
                                       u"减佣金:"_s, u"300"_s, u"总计金额:"_s, u"9700"_s, u"税收征免情况"_s };
    }

    void pdfReadsBack()
    {
        QFETCH(QString, choice);
        QFETCH(QStringList, expected);
        open();
        const ReportDocument document = printed(choice, u"PK1"_s);
        const QString path = m_folder.filePath(u"print.pdf"_s);
        QString error;
        // The PDF is written to the temporary folder and its text extracted; any error text fails
        // the test before the contents are compared.
        QString text = ReportCapture::pdfText(document, path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        text.remove(u' ');
        for (const QString &part : expected)
            QVERIFY2(text.contains(part), qPrintable(u"missing \"%1\" in:\n%2"_s.arg(part, text)));
    }
};

// Qt's QTEST_MAIN supplies main() for the test; the moc include follows because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_MAIN(tst_PackingPrints)
#include "tst_packingprints.moc"
