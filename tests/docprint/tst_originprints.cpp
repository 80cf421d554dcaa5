/*
 * Checks the origin-certificate prints of the YY_DZ_MXB sheet window against a freshly seeded test
 * database. Each test calls open() to insert two sheets and may then set the three origin flags
 * with setFlags. printed() then brings the window to a sheet, types a print choice into Com_Print
 * and captures the document that the Cmdprint click produces, and the assertions read item texts
 * by field name. Within one test every print reuses the same window. The temporary folder lasts
 * for the whole test case, and each export overwrites its file there.
 */
#include "docprint/sheetdocument.h"
#include "docsheet/docsheetwindows.h"
#include "docsheet/yy_dz_mxb.h"
#include "platform/db/sql.h"
#include "platform/grid/linegrid.h"
#include "platform/report/reportxlsexporter.h"
#include "platform/report/ui/reportsettings.h"
#include "platform/report/ui/showreport.h"
#include "forms/recordform.h"
#include "tests/platform/report/reportcasefixture.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/freexlreader.h"
#include "tests/support/reportcapture.h"
#include "tests/support/windowdriver.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A null variant that still carries the string type, so a bound parameter inserts SQL NULL for
// every column a sheet leaves empty.
const QVariant s_null = QVariant(QMetaType(QMetaType::QString));

// Maps -1 to a null bool (flag never set), 1 to true and any other value to false; flag(0) and
// flag(2) both give false.
QVariant flag(int value)
{
    return value < 0 ? QVariant(QMetaType(QMetaType::Bool)) : QVariant(value == 1);
}

// Drops empty texts and keeps the order, so {"", "12.5", ""} becomes {"12.5"}; rows that print
// nothing in a field then don't count.
QStringList filled(const QStringList &texts)
{
    QStringList out;
    for (const QString &text : texts) {
        if (!text.isEmpty())
            out << text;
    }
    return out;
}

} // namespace

// The certificates of origin and their applications, printed from the sheet window: box 8 and
// box 9 per goods line by the sheet's origin flags, the total, the special clause, the
// applications' captions and criterion, nothing carried over from an earlier print, and the
// output to .xls and PDF.
class tst_OriginPrints : public QObject
{
    Q_OBJECT

private:
    // Opened anew by open() in each test and handed back to SettingsTestSupport in cleanup().
    std::unique_ptr<TestDatabase> m_db;
    // Collects the messages the window raises; printed() writes them out as warnings.
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // A guarded pointer reads null once the window is deleted, which makes sheetWindow open a new
    // one.
    QPointer<RecordForm> m_window;
    // Its validity is verified once in initTestCase; out.xls and origin.pdf are written here.
    QTemporaryDir m_folder;

    // CO1 dated 2005-03-05 in USD, its lines stored in the order VASE, LAMP, BOWL and numbered
    // 3, 2, 1: VASE as imported from a contract (no weights), LAMP without quantity and unit,
    // BOWL complete. CO2: a header without lines, date or currency.
    void open()
    {
        SettingsTestSupport::openDatabase(m_db);
        // A failed open is reported inside the helper; returning stops the inserts from running
        // against a missing database.
        if (QTest::currentTestFailed())
            return;
        const QString header = u"insert into yy_mxb_h (fpbh, djrq, bizh, tstk, xsforma, cdzh, qzdd, qzrq, madol, "
                               "e_gsmc, khmc, mygb, gsmc, babm) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
        const QDateTime date(QDate(2005, 3, 5), QTime(0, 0));
        // CO1 stores its currency and special clause with padding, so the prints show whether they
        // trim; the application total checks for "USD" without spaces.
        QVERIFY(m_db->exec(header,
            { u"CO1"_s, date, u" USD "_s, u"  SHIPMENT BY AIR  "_s, true, u"C-77"_s, u"NINGBO"_s, date, u"N/M"_s,
                u"EAST CO"_s, u"ACME LTD"_s, u"GERMANY"_s, u"东方公司"_s, u"BA-1"_s }));
        // CO2 sets only its number and company name, so the prints have no date, currency or lines
        // to show.
        QVERIFY(m_db->exec(header,
            { u"CO2"_s, s_null, s_null, s_null, false, s_null, s_null, s_null, s_null, u"EAST CO"_s, s_null, s_null,
                s_null, s_null }));
        const QString line = u"insert into yy_mxb_b (fpbh, xh, cpmc, bacp, sl, dw, jianshu, b_zdw, zjz, zmz, je) "
                             "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
        // Totals traced from these rows: je gives 100 + 234.5 + 1000 = 1334.5; sl gives 12.5 +
        // 1000 = 1012.5, because LAMP's NULL adds nothing; zmz gives 0.5 + 12.5 = 13 gross and zjz
        // gives 0.4 + 10 = 10.4 net.
        const QList<QVariantList> lines {
            { u"CO1"_s, 3, u"VASE"_s, u"6913"_s, 12.5, u"PCS"_s, 10, u"BALES"_s, s_null, s_null, 100.0 },
            { u"CO1"_s, 2, u"LAMP"_s, u"9405"_s, s_null, s_null, 5, u"CTNS"_s, 0.4, 0.5, 234.5 },
            { u"CO1"_s, 1, u"BOWL"_s, u"6912"_s, 1000, u"SETS"_s, 20, u"CTNS"_s, 10, 12.5, 1000.0 },
        };
        for (const QVariantList &values : lines)
            QVERIFY(m_db->exec(line, values));
    }

    // Returns the window showing sheet number, or null when it can't be reached.
    YY_DZ_MXB *sheetWindow(const QString &number)
    {
        if (!m_window)
            SettingsTestSupport::openWindow(m_window, u"YY_DZ_MXB"_s);
        auto *window = qobject_cast<YY_DZ_MXB *>(m_window.data());
        if (!window)
            return nullptr;
        // A window already on the sheet is returned without pressing cmdqd, which keeps the grid
        // row a test selected.
        if (WindowDriver::text(window, u"Text1(0)"_s) == number)
            return window;
        WindowDriver::click(window, u"cmdqd"_s);
        // After cmdqd the shown number is checked four times, with a cmdnext press after each
        // check, so the sheet must be among the first four positions.
        for (int step = 0; step < 4; ++step) {
            if (WindowDriver::text(window, u"Text1(0)"_s) == number)
                return window;
            WindowDriver::click(window, u"cmdnext"_s);
        }
        return nullptr;
    }

    // The preview that choice opens from the sheet window on the sheet number; closed at once.
    ReportDocument printed(const QString &choice, const QString &number)
    {
        YY_DZ_MXB *window = sheetWindow(number);
        if (!window) {
            qWarning("no sheet %s", qPrintable(number));
            // An empty document has no caption or items, so the caller's comparisons fail instead
            // of dereferencing a missing window.
            return {};
        }
        // The choice must be in Com_Print before the click, because the click prints whichever
        // layout it names.
        WindowDriver::type(window, u"Com_Print"_s, choice);
        const ReportDocument document = ReportCapture::clicked(window, u"Cmdprint"_s);
        // A layout that fails to load is told through a message: show it with the failure.
        for (const PromptRequest &request : m_prompter->messages())
            qWarning("%s", qPrintable(request.text));
        return document;
    }

    // Must follow open(); it rewrites the three flag columns of one sheet through flag(), so -1
    // stores NULL.
    void setFlags(const QString &number, int lysl, int qbgc, int hjkcf)
    {
        QVERIFY(m_db->exec(u"update yy_mxb_h set lysl = ?, qbgc = ?, hjkcf = ? where fpbh = ?"_s,
            { flag(lysl), flag(qbgc), flag(hjkcf), number }));
    }

private Q_SLOTS:
    // Global data rows make every test in the class run once per row that addBackendRows adds.
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        SettingsTestSupport::initTestCase();
        registerDocsheetWindows();
        // Layouts load from the source tree named by CORVANE_SOURCE_DIR; when the variable is
        // unset the path becomes "/layouts".
        ReportSettings::setLayoutFolders({ qEnvironmentVariable("CORVANE_SOURCE_DIR") + u"/layouts"_s });
    }
    void init() { SettingsTestSupport::init(m_prompter); }
    void cleanup() { SettingsTestSupport::cleanup(m_window, m_prompter, m_db); }

    // The origin flags (1 ticked, 0 unticked, -1 never set) decide box 9 on both certificates, box
    // 8 on Form A and the criterion on the Form A application. Rows print in line order; a row
    // without the figure it needs prints nothing in its place.
    void originFlags_data()
    {
        QTest::addColumn<int>("lysl");
        QTest::addColumn<int>("qbgc");
        QTest::addColumn<int>("hjkcf");
        QTest::addColumn<QString>("criterion");
        QTest::addColumn<QString>("formA");
        // Per this table the criterion is P only when qbgc is ticked, and the Form A application
        // prints 2 when hjkcf is ticked, otherwise 1 when qbgc is ticked, otherwise 3.
        QTest::newRow("quantity, domestic only") << 1 << 1 << 0 << u"P"_s << u"1"_s;
        QTest::newRow("weight, imported only") << 0 << 0 << 1 << u"W"_s << u"2"_s;
        QTest::newRow("quantity, both") << 1 << 1 << 1 << u"P"_s << u"2"_s;
        QTest::newRow("weight, neither") << 0 << 0 << 0 << u"W"_s << u"3"_s;
        QTest::newRow("never set") << -1 << -1 << -1 << u"W"_s << u"3"_s;
        QTest::newRow("domestic, imported never set") << -1 << 1 << -1 << u"P"_s << u"1"_s;
        QTest::newRow("imported, domestic never set") << 0 << -1 << 1 << u"W"_s << u"2"_s;
    }

    void originFlags()
    {
        QFETCH(int, lysl);
        QFETCH(int, qbgc);
        QFETCH(int, hjkcf);
        QFETCH(QString, criterion);
        QFETCH(QString, formA);
        open();
        setFlags(u"CO1"_s, lysl, qbgc, hjkcf);
        // Only an unticked lysl selects weights; a never-set lysl (-1) prints quantities, as a
        // ticked one does.
        const bool weight = lysl == 0;
        // BOWL, LAMP, VASE.
        const QStringList plain = weight ? QStringList { u"12.5"_s, u"0.5"_s } : QStringList { u"1000"_s, u"12.5"_s };
        const QStringList kgs = weight ? QStringList { u"Kgs"_s, u"Kgs"_s } : QStringList { u"SETS"_s, u"PCS"_s };
        // Form A pads each figure with a leading space and drops a leading zero, so 0.5 prints as
        // " .5".
        const QStringList spaced = weight ? QStringList { u" 12.5"_s, u" .5"_s } : QStringList { u" 1000"_s, u" 12.5"_s };
        const QStringList kgS = weight ? QStringList { u"KgS"_s, u"KgS"_s } : QStringList { u"SETS"_s, u"PCS"_s };

        ReportDocument document = printed(u"产地证"_s, u"CO1"_s);
        QCOMPARE(document.caption, u"产地证报表"_s);
        // Rows print by the line number xh (BOWL 1, LAMP 2, VASE 3), not in storage order.
        QCOMPARE(itemTexts(document, u"cpmc"_s), (QStringList { u"BOWL"_s, u"LAMP"_s, u"VASE"_s }));
        QCOMPARE(filled(itemTexts(document, u"Field16"_s)), plain);
        QCOMPARE(filled(itemTexts(document, u"Field15"_s)), kgs);

        document = printed(u"FormA"_s, u"CO1"_s);
        QCOMPARE(document.caption, u"FormA 报表输出"_s);
        // The criterion is printed on all three rows, including the row whose figure is blank.
        QCOMPARE(itemTexts(document, u"L_gC"_s), QStringList(3, criterion));
        QCOMPARE(filled(itemTexts(document, u"L_sL"_s)), spaced);
        QCOMPARE(filled(itemTexts(document, u"L_DW"_s)), kgS);

        document = printed(u"FormA申请书"_s, u"CO1"_s);
        QCOMPARE(document.caption, u"FormA 申请表"_s);
        // The application prints the box 8 value once for the whole sheet.
        QCOMPARE(itemTexts(document, u"L_PW"_s), QStringList { formA });
    }

    // The general certificate's total, the invoice number as text, the date of certification and
    // the special clause as the window's box and check box stand at the click.
    void certificateFooter_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("clause");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("shown");
        QTest::newRow("产地证, ticked") << u"产地证"_s << u"  SHIPMENT BY AIR  "_s << true << u"SHIPMENT BY AIR"_s;
        QTest::newRow("产地证, unticked") << u"产地证"_s << u"SHIPMENT BY AIR"_s << false << QString();
        QTest::newRow("FormA, ticked") << u"FormA"_s << u" PART SHIPMENT "_s << true << u"PART SHIPMENT"_s;
        QTest::newRow("FormA, unticked") << u"FormA"_s << u"PART SHIPMENT"_s << false << QString();
    }

    void certificateFooter()
    {
        QFETCH(QString, choice);
        QFETCH(QString, clause);
        QFETCH(bool, ticked);
        QFETCH(QString, shown);
        open();
        YY_DZ_MXB *window = sheetWindow(u"CO1"_s);
        QVERIFY(window);
        // The print reads the clause box and check box as they stand in the window, not the tstk
        // column stored by open().
        WindowDriver::get<QPlainTextEdit>(window, u"Text1(18)"_s)->setPlainText(clause);
        WindowDriver::get<QCheckBox>(window, u"Check3"_s)->setChecked(ticked);
        const ReportDocument document = printed(choice, u"CO1"_s);
        QCOMPARE(document.pages.size(), 1);
        // Wrapping the expectation in filled turns an empty expected value into an empty list, so
        // an unticked box must leave L_Tstk blank.
        QCOMPARE(filled(itemTexts(document, u"L_Tstk"_s)), filled({ shown }));
        QCOMPARE(itemTexts(document, u"fpbh"_s), QStringList { u"CO1"_s });
        // The certification date prints in long English form, without a time.
        QCOMPARE(itemTexts(document, u"qzrq"_s), QStringList { u"March 5, 2005"_s });
        QCOMPARE(itemTexts(document, u"madol"_s), QStringList { u"N/M"_s });
        if (choice == u"产地证") {
            QString error;
            // The expected total is summed from yy_mxb_rpt at run time and formatted with
            // QString::number, so a whole sum has no decimals.
            const QVariant sum = Sql::scalar(
                m_db->database(), u"select sum(jianshu) from yy_mxb_rpt where fpbh = ?"_s, { u"CO1"_s }, &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(itemTexts(document, u"TotalPackages"_s), QStringList { QString::number(sum.toDouble()) });
            QCOMPARE(itemTexts(document, u"TotalUnit"_s), QStringList { u"BALES"_s });
        } else {
            // Form A numbers its three rows instead of showing a packages total.
            QCOMPARE(itemTexts(document, u"xh"_s), (QStringList { u"1"_s, u"2"_s, u"3"_s }));
        }
    }

    // The applications: the date with its blanks, the totals with the unit of the goods line
    // selected in the window's grid (not the first row's), the currency and the FOB total, and the
    // commodity of the first line.
    void applicationCaptions_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("quantities");
        // Each expected text joins the quantity total with the selected line's unit: PCS for VASE,
        // nothing for LAMP and SETS for BOWL. The weights are 13 gross and 10.4 net.
        QTest::newRow("产地证申请书, VASE selected")
            << u"产地证申请书"_s << u"产地证申请表"_s << 0 << u"1012.5PCS G.W:13 Kgs  N.W:10.4 Kgs"_s;
        QTest::newRow("FormA申请书, LAMP without unit")
            << u"FormA申请书"_s << u"FormA 申请表"_s << 1 << u"1012.5 G.W:13 Kgs  N.W:10.4 Kgs"_s;
        QTest::newRow("FormA申请书, BOWL selected")
            << u"FormA申请书"_s << u"FormA 申请表"_s << 2 << u"1012.5SETS G.W:13 Kgs  N.W:10.4 Kgs"_s;
    }

    void applicationCaptions()
    {
        QFETCH(QString, choice);
        QFETCH(QString, caption);
        QFETCH(int, line);
        QFETCH(QString, quantities);
        open();
        YY_DZ_MXB *window = sheetWindow(u"CO1"_s);
        QVERIFY(window);
        // Read before the grid moves; it is only checked to be non-empty.
        const QString cpmc = window->lineRecordset()->value(u"cpmc"_s).toString();
        window->lines()->moveToRow(line);
        // The grid lists lines in storage order VASE, LAMP, BOWL, unlike the print's order by line
        // number.
        QCOMPARE(window->goodsLineValue(u"cpmc"_s).toString(), (QStringList { u"VASE"_s, u"LAMP"_s, u"BOWL"_s }).at(line));
        QVERIFY(!cpmc.isEmpty());
        const ReportDocument document = printed(choice, u"CO1"_s);
        QCOMPARE(document.caption, caption);
        QCOMPARE(document.pages.size(), 1);
        // Single-digit month and day are padded with a space.
        QCOMPARE(itemTexts(document, u"L_Djrq"_s), QStringList { u" 2005年 3月 5日"_s });
        QCOMPARE(itemTexts(document, u"L_SlzJ"_s), QStringList { quantities });
        QCOMPARE(itemTexts(document, u"L_ZjjE"_s), QStringList { u"USD 1334.5"_s });
        // The commodity comes from the line numbered 1, whatever row the grid has selected.
        QCOMPARE(itemTexts(document, u"cpmc"_s), QStringList { u"BOWL"_s });
        QCOMPARE(itemTexts(document, u"bacp"_s), QStringList { u"6912"_s });
    }

    // A sheet with the domestic box ticked, then one with no flag set, then one without lines:
    // each print shows its own sheet only.
    void applicationsKeepNothing_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::newRow("FormA申请书") << u"FormA申请书"_s;
        QTest::newRow("产地证申请书") << u"产地证申请书"_s;
    }

    void applicationsKeepNothing()
    {
        QFETCH(QString, choice);
        open();
        const bool formA = choice == u"FormA申请书";
        setFlags(u"CO1"_s, 1, 1, 0);
        ReportDocument document = printed(choice, u"CO1"_s);
        // Only the Form A application prints L_PW; a ticked domestic box gives 1 there.
        QCOMPARE(itemTexts(document, u"L_PW"_s), formA ? QStringList { u"1"_s } : QStringList());
        QCOMPARE(itemTexts(document, u"L_ZjjE"_s), QStringList { u"USD 1334.5"_s });

        setFlags(u"CO1"_s, -1, -1, -1);
        document = printed(choice, u"CO1"_s);
        // Resetting the flags to never set must turn the 1 into 3, which shows the earlier print
        // left nothing behind.
        QCOMPARE(itemTexts(document, u"L_PW"_s), formA ? QStringList { u"3"_s } : QStringList());

        // CO2 is reached in the same window, so any values left over from CO1 would show up here.
        document = printed(choice, u"CO2"_s);
        QCOMPARE(document.pages.size(), 1);
        for (const QString &name : { u"L_PW"_s, u"L_Djrq"_s, u"L_SlzJ"_s, u"L_ZjjE"_s, u"cpmc"_s })
            QCOMPARE(filled(itemTexts(document, name)), QStringList());
        // The steps give the captions nothing to show.
        const std::optional<ReportRequest> request
            = prepareSheetDocument(*findSheetDocument(choice), *sheetWindow(u"CO2"_s));
        QVERIFY(request);
        for (const QString &name : { u"L_Djrq"_s, u"L_SlzJ"_s, u"L_ZjjE"_s })
            QCOMPARE(request->labels.value(name), QVariant(QString()));
    }

    // Each layout exports to .xls and reads back.
    void exportsToExcel_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("text");
        // The row names are the layout names behind each choice.
        QTest::newRow("YY_Original_rpt") << u"产地证"_s << u"THE PEOPLE'S REPUBLIC OF CHINA"_s;
        QTest::newRow("YY_FormA_rpt") << u"FormA"_s << u"FORM  A"_s;
        QTest::newRow("YY_cdZ_SqB") << u"产地证申请书"_s << u"USD 1334.5"_s;
        QTest::newRow("YY_FormA_sqb") << u"FormA申请书"_s << u"普惠制产地证书(Form A)申请表"_s;
    }

    void exportsToExcel()
    {
        QFETCH(QString, choice);
        QFETCH(QString, text);
        open();
        const ReportDocument document = printed(choice, u"CO1"_s);
        QVERIFY(!document.pages.isEmpty());
        const QString path = m_folder.filePath(u"out.xls"_s);
        QString error;
        QCOMPARE(ReportXlsExporter::write(document, path, &error), ReportXlsResult::Written);
        bool readable = false;
        // Reads the written workbook back and returns its cell texts; readable reports whether the
        // file opened.
        const QStringList cells = workbookCells(path, &readable);
        QVERIFY(readable);
        // On failure the message lists every cell that was read back.
        QVERIFY2(cells.contains(text), qPrintable(cells.join(u" | "_s)));
    }

    void pdfReadsBack_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("FormA") << u"FormA"_s
                               << QStringList { u"12.5KgS"_s, u".5KgS"_s, u"W"_s, u"CERTIFICATEOFORIGIN"_s };
        QTest::newRow("产地证申请书") << u"产地证申请书"_s
                                      << QStringList { u"1012.5PCSG.W:13KgsN.W:10.4Kgs"_s, u"USD1334.5"_s,
                                             u"申请人郑重声明"_s, u"本人被授权代表本企业办理和签署本申请书。"_s,
                                             u"2005年3月5日"_s };
    }

    void pdfReadsBack()
    {
        QFETCH(QString, choice);
        QFETCH(QStringList, expected);
        open();
        // Weights, no domestic, imported ticked: Form A then prints the weights 12.5 and .5 with
        // KgS and the criterion W.
        setFlags(u"CO1"_s, 0, 0, 1);
        const ReportDocument document = printed(choice, u"CO1"_s);
        const QString path = m_folder.filePath(u"origin.pdf"_s);
        QString error;
        QString text = ReportCapture::pdfText(document, path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // PDF text extraction spaces the words unpredictably, so spaces are stripped and the
        // expected parts are written without them.
        text.remove(u' ');
        for (const QString &part : expected)
            QVERIFY2(text.contains(part), qPrintable(u"missing \"%1\" in:\n%2"_s.arg(part, text)));
    }
};

// QTEST_MAIN supplies main, and the moc include is needed because the Q_OBJECT class lives in this
// .cpp.
QTEST_MAIN(tst_OriginPrints)
#include "tst_originprints.moc"
