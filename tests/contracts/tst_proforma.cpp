/*
 * Tests the export contract window's proforma and sales confirmation prints on a seeded test
 * database, once per backend row. open() seeds two contracts and their lines, writes a logo file,
 * and opens the window on the first contract. Each test then prints from a Cmdprint button or
 * calls YY_WXHT directly, captures the report document, and checks field texts, page numbering,
 * logo pictures, PDF text or Excel cells. init() and cleanup() give every test function a fresh
 * prompter, database and window, so no state carries over between tests.
 */
#include "contracts/contractwindows.h"
#include "contracts/yy_wxht.h"
#include "frame/amountwords.h"
#include "platform/db/sql.h"
#include "platform/report/ui/reportsettings.h"
#include "platform/report/ui/reportwindow.h"
#include "tests/platform/report/reportcasefixture.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/freexlreader.h"
#include "tests/support/reportcapture.h"
#include "tests/support/windowdriver.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The proforma invoices of the export contract window (Cmdprint(1) with two unit prices,
// Cmdprint(0) with one), printed from the saved contract with the window's terms and the
// company's logo.
class tst_Proforma : public QObject
{
    Q_OBJECT

private:
    // Opened by open() or printNeedsAContract(), and released again in cleanup().
    std::unique_ptr<TestDatabase> m_db;
    // Records every message the window shows, and supplies the answers to its prompts.
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // A QPointer, so it reads null once the window has deleted itself.
    QPointer<RecordForm> m_window;
    // Lives for the whole test case and holds the logo and the exported PDF; its validity is
    // checked once, in initTestCase().
    QTemporaryDir m_folder;

    void open()
    {
        SettingsTestSupport::openDatabase(m_db);
        // openDatabase reports its own failures through QTest, so stop here rather than insert
        // rows into a database that never opened.
        if (QTest::currentTestFailed())
            return;
        // Only logo.png is written; missing.png is never created, so the second contract points at
        // a file that does not exist.
        QVERIFY(writePicture(m_folder.filePath(u"logo.png"_s), Qt::red));
        // X1: 100 pieces at 1.5 + 0.5 and 50 pieces at 2 + 0, with a logo; X2 of another company
        // whose logo file is missing.
        const QString x1 = u"X240300001"_s;
        QVERIFY(m_db->exec(u"insert into yy_gw_wxht_h (htbh, khmc, bizh, e_gsmc, logo, fstk, djrq) "
                           "values (?, ?, ?, ?, ?, ?, ?), (?, ?, ?, ?, ?, ?, ?)"_s,
            { x1, u"ACME LTD"_s, u"USD"_s, u"EAST CO"_s, m_folder.filePath(u"logo.png"_s), u"TERMS ONE"_s,
                QDateTime(QDate(2024, 3, 1), QTime(0, 0)), u"X240300002"_s, u"BETA INC"_s, u"EUR"_s,
                u"WEST CO"_s, m_folder.filePath(u"missing.png"_s), QString(),
                QDateTime(QDate(2024, 3, 2), QTime(0, 0)) }));
        // X1's two je values, 200 and 100, add up to the 300 that TotalAmount checks; X2 has a
        // single line of 7.
        QVERIFY(m_db->exec(u"insert into yy_gw_wxht_b (htbh, cpbh, dw, sl, jkdj, jmdj, dj, je) values "
                           "(?, ?, ?, ?, ?, ?, ?, ?), (?, ?, ?, ?, ?, ?, ?, ?), (?, ?, ?, ?, ?, ?, ?, ?)"_s,
            { x1, u"A100"_s, u"PCS"_s, 100, 1.5, 0.5, 2.0, 200.0, x1, u"B200"_s, u"PCS"_s, 50, 2.0, 0.0, 2.0,
                100.0, u"X240300002"_s, u"C300"_s, u"PCS"_s, 1, 7.0, 0.0, 7.0, 7.0 }));
        // The window is opened after seeding so that it loads the saved contracts; the tests
        // expect it to show X240300001 first.
        SettingsTestSupport::openWindow(m_window, u"YY_WXHT"_s);
    }

    ReportDocument printed(int index, std::function<void(ReportWindow *)> more = {})
    {
        // The button name comes from the index, so 1 gives "Cmdprint(1)". The more callback, when
        // given, receives the preview window while it is shown.
        return ReportCapture::clicked(m_window, u"Cmdprint(%1)"_s.arg(index), more);
    }

    static QList<const ReportItem *> pictures(const ReportDocument &document)
    {
        // Counts the Image1 items in the document, so the count is zero when no logo was drawn.
        return pictureItems(document, u"Image1"_s);
    }

private Q_SLOTS:
    // Every test function runs once for each data row that addBackendRows adds.
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        SettingsTestSupport::initTestCase();
        registerContractWindows();
        // The layouts are read from the source tree named by the environment variable; if it is
        // unset, the folder becomes just "/layouts".
        ReportSettings::setLayoutFolders({ qEnvironmentVariable("CORVANE_SOURCE_DIR") + u"/layouts"_s });
    }
    void init() { SettingsTestSupport::init(m_prompter); }
    void cleanup() { SettingsTestSupport::cleanup(m_window, m_prompter, m_db); }

    // The picture column lists the jmdj texts each print should show: Cmdprint(0) prints no jmdj
    // item, hence its empty list.
    void prints_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("picture");
        QTest::newRow("Cmdprint(1): frame and picture price")
            << 1 << u"形式发票"_s << QStringList { u"0.50"_s, u"0.00"_s };
        QTest::newRow("Cmdprint(0): one unit price") << 0 << u"形式发票打印输出"_s << QStringList();
    }

    void prints()
    {
        QFETCH(int, index);
        QFETCH(QString, caption);
        QFETCH(QStringList, picture);
        open();
        bool maximized = false;
        const ReportDocument document = printed(index, [&maximized](ReportWindow *preview) {
            // The window state is read inside the callback, while the preview is still open.
            maximized = preview->windowState().testFlag(Qt::WindowMaximized);
        });
        QCOMPARE(document.caption, caption);
        QVERIFY(maximized);
        QCOMPARE(itemTexts(document, u"Title"_s), QStringList { u"PROFORMA INVOICE"_s });
        QCOMPARE(itemTexts(document, u"htbh"_s), QStringList { u"X240300001"_s });
        QCOMPARE(itemTexts(document, u"djrq"_s), QStringList { u"March 1, 2024"_s });
        QCOMPARE(itemTexts(document, u"jkdj"_s), (QStringList { u"1.50"_s, u"2.00"_s }));
        QCOMPARE(itemTexts(document, u"jmdj"_s), picture);
        QCOMPARE(itemTexts(document, u"je"_s), (QStringList { u"200.00"_s, u"100.00"_s }));
        QCOMPARE(itemTexts(document, u"TotalQuantity"_s), QStringList { u"150"_s });
        QCOMPARE(itemTexts(document, u"TotalAmount"_s), QStringList { u"300.00"_s });
        QCOMPARE(itemTexts(document, u"L_FSTK"_s), QStringList { u"TERMS ONE"_s });
        // The words are set, but the label stays hidden.
        QCOMPARE(itemTexts(document, u"L_ZjjE"_s), QStringList());
        QString figure = u"300"_s;
        // The currency is passed padded with spaces; the expected text starts with "USD " followed
        // by 300 in English words.
        QCOMPARE(YY_WXHT::totalInWords(m_db->database(), u"X240300001"_s, u" USD "_s),
            u"USD "_s + AmountInEnglishWords(figure));
        // Three lines fit on one page, so there is one page number and a page count of one.
        QCOMPARE(itemTexts(document, u"p_number"_s), QStringList { u"1"_s });
        QCOMPARE(itemTexts(document, u"PageCount"_s), QStringList { u"1"_s });
        QCOMPARE(pictures(document).size(), 1);
    }

    // The second company's logo is missing: its print shows no picture, never the first one's; and
    // the terms of the first print are not repeated.
    void nextPrintShowsOnlyItsOwnLogo()
    {
        open();
        QCOMPARE(pictures(printed(1)).size(), 1);
        QVERIFY(WindowDriver::click(m_window, u"cmdnext"_s));
        // cmdnext moves on to the second seeded contract.
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), u"X240300002"_s);
        const ReportDocument document = printed(1);
        QCOMPARE(itemTexts(document, u"htbh"_s), QStringList { u"X240300002"_s });
        QCOMPARE(pictures(document).size(), 0);
        // Joining the texts accepts both no L_FSTK item and an empty one, so long as no text from
        // the first print is left.
        QCOMPARE(itemTexts(document, u"L_FSTK"_s).join(QString()), QString());
        QCOMPARE(itemTexts(document, u"TotalAmount"_s), QStringList { u"7.00"_s });
    }

    void longInvoiceNumbersItsPages()
    {
        open();
        // Each extra line adds a je of 1.0, so the total becomes 300 + 60 = 360, and the lines
        // overflow onto more than one page.
        for (int i = 0; i < 60; ++i)
            QVERIFY(
                m_db->exec(u"insert into yy_gw_wxht_b (htbh, cpbh, sl, jkdj, je) values (?, ?, ?, ?, ?)"_s,
                    { u"X240300001"_s, u"L%1"_s.arg(i), 1, 1.0, 1.0 }));
        const ReportDocument document = printed(1);
        const int pages = int(document.pages.size());
        QVERIFY(pages > 1);
        QStringList numbers;
        // Expects p_number to count 1 to pages, and PageCount to repeat the page total once per
        // page.
        for (int i = 1; i <= pages; ++i)
            numbers << QString::number(i);
        QCOMPARE(itemTexts(document, u"p_number"_s), numbers);
        QCOMPARE(itemTexts(document, u"PageCount"_s), QStringList(pages, QString::number(pages)));
        QCOMPARE(itemTexts(document, u"TotalAmount"_s), QStringList { u"360.00"_s });
    }

    void pdfReadsBack()
    {
        open();
        const ReportDocument document = printed(1);
        const QString path = m_folder.filePath(u"proforma.pdf"_s);
        QString error;
        QString text = ReportCapture::pdfText(document, path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Spaces are removed so the checks do not depend on how the extracted text is spaced; this
        // is why "Page1Of1" can match.
        text.remove(u' ');
        for (const QString &printed : { u"PROFORMAINVOICE"_s, u"X240300001"_s, u"ACMELTD"_s, u"200.00"_s,
                 u"100.00"_s, u"300.00"_s, u"TOTAL:"_s, u"TERMSONE"_s, u"Page1Of1"_s })
            QVERIFY2(text.contains(printed), qPrintable(u"missing \"%1\" in:\n%2"_s.arg(printed, text)));
    }

    void exportsToExcel_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("YY_Xsfp_Rpt") << 1;
        QTest::newRow("yy_XsFp_dJRPT") << 0;
        // Index -1 selects the sales confirmation, which is shown by calling
        // printSalesConfirmation directly rather than by clicking a button.
        QTest::newRow("YY_wxHt_Rpt") << -1;
    }

    void exportsToExcel()
    {
        QFETCH(int, index);
        open();
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        ReportXlsResult result = ReportXlsResult::Failed;
        // The lambda captures folder and result by reference and runs while the preview is open,
        // before the temporary folder goes out of scope.
        auto exportPages = [this, &folder, &result](ReportWindow *preview) {
            result = ReportCapture::exportToExcel(preview, *m_prompter, folder.path(), u"proforma"_s);
        };
        if (index >= 0) {
            printed(index, exportPages);
        } else {
            ReportCapture::shown(
                [this] { YY_WXHT::printSalesConfirmation(m_db->database(), u"X240300001"_s, m_window); },
                exportPages);
        }
        QCOMPARE(result, ReportXlsResult::Written);
        bool readable = false;
        const QStringList cells = workbookCells(folder.filePath(u"proforma.xls"_s), &readable);
        QVERIFY(readable);
        // Both proforma layouts carry the same title; the sales confirmation carries its own.
        const QString title = index >= 0 ? u"PROFORMA INVOICE"_s : u"SALES CONFIRMATION"_s;
        for (const QString &text : { title, u"X240300001"_s, u"ACME LTD"_s })
            QVERIFY2(cells.contains(text), qPrintable(text));
    }

    // The sales confirmation: total in figures and, from its opener, in words; the insurance clause
    // as the company wrote it.
    void salesConfirmation()
    {
        open();
        const ReportDocument document = ReportCapture::captured(
            [this] { YY_WXHT::printSalesConfirmation(m_db->database(), u"X240300001"_s, m_window); });
        QCOMPARE(document.caption, u"销售确认书_打印输出"_s);
        QString figure = u"300"_s;
        QCOMPARE(itemTexts(document, u"L_ZjjE"_s), QStringList { u"USD "_s + AmountInEnglishWords(figure) });
        // Unlike the proforma, the sales confirmation prints amounts without decimals: 300 rather
        // than 300.00.
        QCOMPARE(itemTexts(document, u"TotalAmount"_s), QStringList { u"300"_s });
        QCOMPARE(itemTexts(document, u"je"_s), (QStringList { u"200"_s, u"100"_s }));
        QCOMPARE(itemTexts(document, u"sl"_s), (QStringList { u"100"_s, u"50"_s }));
        QVERIFY(itemTexts(document, u"Insurance"_s).value(0).contains(u"110%"_s));
        QVERIFY(itemTexts(document, u"InsuranceEn"_s).value(0).contains(u"100%"_s));
        QCOMPARE(pictures(document).size(), 1);
    }

    // No contracts are seeded, so the window opens with no current record and printing must
    // refuse.
    void printNeedsAContract()
    {
        SettingsTestSupport::openDatabase(m_db);
        SettingsTestSupport::openWindow(m_window, u"YY_WXHT"_s);
        QVERIFY(WindowDriver::click(m_window, u"Cmdprint(1)"_s));
        QCOMPARE(m_prompter->lastMessage(), u"没有当前记录，不能打印！"_s);
        QCOMPARE(m_prompter->last()->style, 16);
    }
};

QTEST_MAIN(tst_Proforma)
#include "tst_proforma.moc"
