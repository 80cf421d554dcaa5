/*
 * Drives the sheet window as an operator would to print the shipping advice and the two bills of
 * exchange, then checks the report documents the prints produce. Each test first calls open, which
 * fills a fresh database with five sheets and their lines and opens the sheet window. printed then
 * steps the window to one sheet, types the document into the print list and clicks print,
 * returning the document the preview would show. The checks read label texts, picture counts and
 * page counts from that document, and some pass it on to the .xls exporter or to a PDF text
 * reader. Several tests also require that the scripted prompter received no request, so a question
 * or message during a print fails them.
 */
#include "docsheet/docsheetwindows.h"
#include "frame/amountwords.h"
#include "platform/report/reportxlsexporter.h"
#include "platform/report/ui/reportsettings.h"
#include "forms/recordform.h"
#include "tests/platform/report/reportcasefixture.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/freexlreader.h"
#include "tests/support/reportcapture.h"
#include "tests/support/windowdriver.h"

#include <QFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A null value of string type: bound as a parameter it stores SQL NULL, and it is also the value
// of the logo test's NULL case.
const QVariant s_null = QVariant(QMetaType(QMetaType::QString));

// Spells an amount through NumberText and then AmountInEnglishWords, so an expected label is built
// from the same two functions and the tests check which amount is spelled rather than how it is
// spelled.
QString words(double amount)
{
    QString figure = NumberText(amount);
    return AmountInEnglishWords(figure);
}

// Counts the picture items named Image1; the logo test expects 1 for a loadable picture and 0 in
// every other case.
int pictures(const ReportDocument &document) { return int(pictureItems(document, u"Image1"_s).size()); }

} // namespace

// The shipping advice and the bills of exchange, printed from the sheet window's document list:
// the captions each print writes, the logo, the page number, and the output to .xls and PDF.
class tst_BillPrints : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    QPointer<RecordForm> m_window;
    QTemporaryDir m_folder;

    // FP1: USD at 3 %, CTNS, a logo; 10000 in two lines, 120 packages, 500.5 kg net, no gross
    // weight. FP2: "  USD  " at 3 %, 1234.56. FP3: a header alone. FP4: USD at 0 %, 12345.6.
    // FP5: no currency, unit or rate, 12345.6 in 7 packages.
    void open()
    {
        // Gives m_db a fresh database; if that failed, the test is already marked failed and the
        // rest of the setup is skipped.
        SettingsTestSupport::openDatabase(m_db);
        if (QTest::currentTestFailed())
            return;
        // Writes a real image file that FP1's logo column points at; the logo test later
        // overwrites that column.
        QVERIFY(writePicture(m_folder.filePath(u"logo.png"_s), Qt::blue));
        // The nineteen columns and placeholders must stay in the same order as every row of values
        // below.
        const QString header = u"insert into yy_mxb_h (fpbh, djrq, khmc, khdz, bizh, yjl, logo, b_zdw, gsmc, e_gsmc, "
                               "kzyh, xyzh, xyzlb, yfyh, qyrq, ship_name, mdgk, thdh, madol) "
                               "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
        const QDateTime date(QDate(2026, 3, 9), QTime(0, 0));
        const QDateTime sailed(QDate(2026, 4, 2), QTime(0, 0));
        const QList<QVariantList> headers {
            { u"FP1"_s, date, u"ACME LTD"_s, u"1 HARBOUR ROAD"_s, u"USD"_s, 3, m_folder.filePath(u"logo.png"_s),
                u"CTNS"_s, u"东方公司"_s, u"EAST CO"_s, u"BANK OF ISSUE"_s, u"LC-77"_s, u"AT Sight"_s,
                u"NEGOTIATING BANK"_s, sailed, u"SEA STAR"_s, u"HAMBURG"_s, u"BL-9"_s, u"N/M"_s },
            { u"FP2"_s, date, u"BETA INC"_s, s_null, u"  USD  "_s, 3, s_null, u"CTNS"_s, u"东方公司"_s,
                u"EAST CO"_s, s_null, s_null, s_null, s_null, s_null, s_null, s_null, s_null, s_null },
            { u"FP3"_s, date, u"GAMMA"_s, s_null, u"USD"_s, 3, s_null, u"CTNS"_s, s_null, s_null, s_null, s_null,
                s_null, s_null, s_null, s_null, s_null, s_null, s_null },
            { u"FP4"_s, date, u"DELTA"_s, s_null, u"USD"_s, 0, s_null, u"CTNS"_s, s_null, s_null, s_null, s_null,
                s_null, s_null, s_null, s_null, s_null, s_null, s_null },
            { u"FP5"_s, date, u"EPSILON"_s, s_null, s_null, s_null, s_null, s_null, s_null, s_null, s_null, s_null,
                s_null, s_null, s_null, s_null, s_null, s_null, s_null },
        };
        // A failed insert returns from open at once, so the later rows and the window are never
        // set up.
        for (const QVariantList &values : headers)
            QVERIFY(m_db->exec(header, values));
        const QString line = u"insert into yy_mxb_b (fpbh, xh, cpbh, cpmc, htbh, sl, je, jianshu, zjz, zmz) "
                             "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
        // FP1's totals follow from its two lines: 6000 + 4000 = 10000, 100 + 20 = 120 packages,
        // 300 + 200.5 = 500.5 kg net, and gross from NULL and 0, which the advice prints as 0 Kgs.
        // FP3 gets no line at all.
        const QList<QVariantList> lines {
            { u"FP1"_s, 1, u"A1"_s, u"FRAME"_s, u"SC-1"_s, 600, 6000.0, 100, 300, s_null },
            { u"FP1"_s, 2, u"A2"_s, u"MIRROR"_s, u"SC-1"_s, 400, 4000.0, 20, 200.5, 0 },
            { u"FP2"_s, 1, u"B1"_s, u"BOX"_s, s_null, 1, 1234.56, 1, 1, 1 },
            { u"FP4"_s, 1, u"C1"_s, u"TABLE"_s, s_null, 1, 12345.6, 1, 1, 1 },
            { u"FP5"_s, 1, u"D1"_s, u"CHAIR"_s, s_null, 1, 12345.6, 7, 1, 1 },
        };
        for (const QVariantList &values : lines)
            QVERIFY(m_db->exec(line, values));
        // The window opens only after every row is in place; m_window is a QPointer, so the
        // QVERIFY also fails if the window was never created or has already been destroyed.
        SettingsTestSupport::openWindow(m_window, u"YY_DZ_MXB"_s);
        QVERIFY(m_window);
    }

    // The document chosen in Com_Print for a sheet, printed with the window's print button; the
    // preview is closed at once.
    ReportDocument printed(const QString &choice, const QString &number)
    {
        // Clicks the next button until the number box shows the wanted sheet, at most ten times;
        // five sheets fit well within that, and the bound stops the loop when the sheet never
        // appears.
        for (int i = 0; i < 10 && WindowDriver::text(m_window, u"Text1(0)"_s) != number; ++i)
            WindowDriver::click(m_window, u"cmdnext"_s);
        // Still not on the sheet: the test fails with the number, and an empty document is
        // returned.
        if (WindowDriver::text(m_window, u"Text1(0)"_s) != number) {
            QTest::qFail(qPrintable(u"sheet %1 not reached"_s.arg(number)), __FILE__, __LINE__);
            return {};
        }
        // If the driver cannot type the choice, an empty document is returned.
        if (!WindowDriver::type(m_window, u"Com_Print"_s, choice))
            return {};
        return ReportCapture::clicked(m_window, u"Cmdprint"_s);
    }

    QString pdfText(const ReportDocument &document, ReportCapture::PdfLayout layout = ReportCapture::PdfLayout::ReadingOrder)
    {
        // Writes the document over out.pdf in the temporary folder and removes every space and
        // newline, so an expectation such as USD1197.52 matches however the PDF spaced or wrapped
        // the text.
        return ReportCapture::pdfText(document, m_folder.filePath(u"out.pdf"_s), nullptr, layout)
            .remove(u' ')
            .remove(u'\n');
    }

private Q_SLOTS:
    // The rows added here are global data, so Qt Test runs every test function once for each of
    // them.
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void initTestCase()
    {
        // The temporary folder holds the logo, the text file and every exported file; each path
        // below depends on it.
        QVERIFY(m_folder.isValid());
        SettingsTestSupport::initTestCase();
        registerDocsheetWindows();
        // Layouts are read from the layouts folder under the source directory that the environment
        // names.
        ReportSettings::setLayoutFolders({ qEnvironmentVariable("CORVANE_SOURCE_DIR") + u"/layouts"_s });
    }
    // Each test gets a new prompter, and cleanup tears down the window, the prompter and the
    // database, so every call to open starts from the same five sheets.
    void init() { SettingsTestSupport::init(m_prompter); }
    void cleanup() { SettingsTestSupport::cleanup(m_window, m_prompter, m_db); }

    // The captions of each print; an empty text means the label prints nothing.
    void captions_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QVariantHash>("labels");
        const QString advice = u"装船通知"_s;
        // FP1: the amount with its currency, 120 packages with the unit, 500.5 Kgs net, 0 Kgs
        // gross, page 1, and the contract and product of the first line.
        QTest::newRow("advice") << advice << u"FP1"_s << advice
                                << QVariantHash { { u"L_ZJJE"_s, u"USD 10000"_s }, { u"L_ZJs"_s, u" 120   CTNS"_s },
                                       { u"L_ZJZ"_s, u"500.5 Kgs"_s }, { u"L_ZMZ"_s, u"0 Kgs"_s }, { u"L_ps"_s, u"1"_s },
                                       { u"qyrq"_s, u"April 2, 2026"_s }, { u"htbh"_s, u"SC-1"_s },
                                       { u"cpmc"_s, u"FRAME"_s }, { u"SignEGsmc"_s, u"EAST CO"_s } };
        // FP4 at rate 0: 12345.6 prints as it was typed, without padding to two decimals.
        QTest::newRow("advice, amount as typed") << advice << u"FP4"_s << advice
                                                 << QVariantHash { { u"L_ZJJE"_s, u"USD 12345.6"_s } };
        // A currency stored as "  USD  " prints trimmed, with a single blank before the figure.
        QTest::newRow("advice, blanks around the currency")
            << advice << u"FP2"_s << advice << QVariantHash { { u"L_ZJJE"_s, u"USD 1234.56"_s } };
        // With no currency or unit the separating blanks remain: one before the amount, and three
        // after the package count.
        QTest::newRow("advice, no currency or unit")
            << advice << u"FP5"_s << advice
            << QVariantHash { { u"L_ZJJE"_s, u" 12345.6"_s }, { u"L_ZJs"_s, u" 7   "_s } };
        // Without lines every total prints nothing, yet the page number still prints 1.
        QTest::newRow("advice without lines")
            << advice << u"FP3"_s << advice
            << QVariantHash { { u"L_ZJJE"_s, QString() }, { u"L_ZJs"_s, QString() }, { u"L_ZJZ"_s, QString() },
                   { u"L_ZMZ"_s, QString() }, { u"L_ps"_s, u"1"_s } };
        // Each bill is paired with the caption its print writes, and both bills get the same five
        // rows.
        const QList<std::pair<QString, QString>> bills { { u"汇票"_s, u"汇票打印_输出"_s },
            { u"英文汇票"_s, u"英文汇票_打印"_s } };
        for (const auto &[bill, caption] : bills) {
            // FP1 at 3 %: 10000 less 3 % of 10000 is 9700, checked both as a figure and in words;
            // %% puts a literal percent sign into the row name.
            QTest::addRow("%s, 10000 at 3 %%", qPrintable(bill))
                << bill << u"FP1"_s << caption
                << QVariantHash { { u"L_ZJje"_s, u"USD 9700"_s }, { u"L_Ywje"_s, u"USD  "_s + words(9700) },
                       { u"xyzlb"_s, u"AT Sight"_s }, { u"kzyh"_s, u"BANK OF ISSUE"_s } };
            // FP2: 1234.56 × 0.97 = 1197.5232, expected as 1197.52 in the figure, and the words
            // are expected for that same 1197.52.
            QTest::addRow("%s, net rounded once", qPrintable(bill))
                << bill << u"FP2"_s << caption
                << QVariantHash { { u"L_ZJje"_s, u"USD 1197.52"_s }, { u"L_Ywje"_s, u"USD  "_s + words(1197.52) } };
            QTest::addRow("%s, rate 0", qPrintable(bill))
                << bill << u"FP4"_s << caption << QVariantHash { { u"L_ZJje"_s, u"USD 12345.6"_s } };
            // With no currency the figure keeps its leading blank, and the words keep the two
            // blanks in front of them.
            QTest::addRow("%s, no currency or rate", qPrintable(bill))
                << bill << u"FP5"_s << caption
                << QVariantHash { { u"L_ZJje"_s, u" 12345.6"_s }, { u"L_Ywje"_s, u"  "_s + words(12345.6) } };
            QTest::addRow("%s without lines", qPrintable(bill))
                << bill << u"FP3"_s << caption << QVariantHash { { u"L_ZJje"_s, QString() }, { u"L_Ywje"_s, QString() } };
        }
    }

    // Each case opens its own database and window, prints one sheet and compares every listed
    // label; itemTexts gives one text per printed item, so a one-element list also proves that the
    // label printed once.
    void captions()
    {
        QFETCH(QString, choice);
        QFETCH(QString, number);
        QFETCH(QString, caption);
        QFETCH(QVariantHash, labels);
        open();
        const ReportDocument document = printed(choice, number);
        QCOMPARE(document.caption, caption);
        // Every one of these prints fits on a single page, the sheet without lines included.
        QCOMPARE(document.pages.size(), 1);
        for (auto it = labels.cbegin(); it != labels.cend(); ++it) {
            const QString text = it.value().toString();
            QCOMPARE(itemTexts(document, it.key()), text.isEmpty() ? QStringList() : QStringList { text });
        }
        QVERIFY(m_prompter->requests().isEmpty());
    }

    // The logo of the advice: a picture prints, anything else leaves the picture out and the page
    // prints all the same.
    void logo_data()
    {
        QTest::addColumn<QVariant>("logo");
        QTest::addColumn<int>("count");
        // A file whose content is not an image, used by the last case.
        QFile text(m_folder.filePath(u"logo.txt"_s));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
        text.close();
        // Blanks around a valid path still give the picture, so the path is trimmed before it is
        // loaded.
        QTest::newRow("picture, blanks around") << QVariant(u" "_s + m_folder.filePath(u"logo.png"_s) + u"  "_s) << 1;
        QTest::newRow("NULL") << s_null << 0;
        QTest::newRow("blanks") << QVariant(u"   "_s) << 0;
        QTest::newRow("missing file") << QVariant(m_folder.filePath(u"none.png"_s)) << 0;
        QTest::newRow("text file") << QVariant(m_folder.filePath(u"logo.txt"_s)) << 0;
    }

    // Sets FP1's logo column to the case's value between open and the print; the other checks show
    // that the rest of the advice prints the same whatever happened to the picture.
    void logo()
    {
        QFETCH(QVariant, logo);
        QFETCH(int, count);
        open();
        QVERIFY(m_db->exec(u"update yy_mxb_h set logo = ? where fpbh = ?"_s, { logo, u"FP1"_s }));
        const ReportDocument document = printed(u"装船通知"_s, u"FP1"_s);
        QCOMPARE(pictures(document), count);
        QCOMPARE(itemTexts(document, u"H_Title"_s), QStringList { u"SHIPPING ADVICE"_s });
        QCOMPARE(itemTexts(document, u"L_ZJJE"_s), QStringList { u"USD 10000"_s });
        QCOMPARE(itemTexts(document, u"EGsmc"_s), QStringList { u"EAST CO"_s });
        QVERIFY(m_prompter->requests().isEmpty());
    }

    // A print of a sheet without lines right after one with lines shows none of the first's labels.
    void nextPrintShowsOnlyItsOwnSheet_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("advice") << u"装船通知"_s
                                << QStringList { u"L_ZJJE"_s, u"L_ZJs"_s, u"L_ZJZ"_s, u"L_ZMZ"_s, u"cpmc"_s };
        QTest::newRow("bill") << u"汇票"_s << QStringList { u"L_ZJje"_s, u"L_Ywje"_s, u"xyzlb"_s };
    }

    void nextPrintShowsOnlyItsOwnSheet()
    {
        QFETCH(QString, choice);
        QFETCH(QStringList, names);
        open();
        // FP1 first: each name must print exactly once, which proves the names are right before
        // the second print expects none of them.
        ReportDocument document = printed(choice, u"FP1"_s);
        for (const QString &name : names)
            QCOMPARE(itemTexts(document, name).size(), 1);
        // FP3 prints in the same window straight after FP1; any label still carrying FP1's text
        // fails here.
        document = printed(choice, u"FP3"_s);
        QCOMPARE(document.pages.size(), 1);
        for (const QString &name : names)
            QCOMPARE(itemTexts(document, name), QStringList());
    }

    // Each layout exports to .xls and reads back.
    void exportsToExcel_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("text");
        // The row names are the layout names; each text is one cell the workbook must contain, the
        // advice amount or the 9700 net of either bill.
        QTest::newRow("YY_SPAD_RPt") << u"装船通知"_s << u"USD 10000"_s;
        QTest::newRow("YY_Hp_rPT") << u"汇票"_s << u"USD 9700"_s;
        QTest::newRow("YY_EnHp_Rpt") << u"英文汇票"_s << u"USD 9700"_s;
    }

    void exportsToExcel()
    {
        QFETCH(QString, choice);
        QFETCH(QString, text);
        open();
        const ReportDocument document = printed(choice, u"FP1"_s);
        const QString path = m_folder.filePath(u"out.xls"_s);
        QString error;
        // Writes over out.xls in the temporary folder, and the exporter must report Written.
        QCOMPARE(ReportXlsExporter::write(document, path, &error), ReportXlsResult::Written);
        bool readable = false;
        // Reads the workbook back, and readable must come back true.
        const QStringList cells = workbookCells(path, &readable);
        QVERIFY(readable);
        // On failure the message lists every cell that was read, separated by bars.
        QVERIFY2(cells.contains(text), qPrintable(cells.join(u" | "_s)));
    }

    // The bills as PDF: the figure and the words of the net read back.
    void billPdfReadsBack_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::newRow("YY_Hp_rPT") << u"汇票"_s;
        QTest::newRow("YY_EnHp_Rpt") << u"英文汇票"_s;
    }

    void billPdfReadsBack()
    {
        QFETCH(QString, choice);
        // The text is read back through the external pdftotext program; without it on the path,
        // the test fails at once with this message.
        QVERIFY2(!QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty(), "poppler-utils is required");
        open();
        // As printed: the words' line reads whole, whatever blanks lie between the currency and them.
        const QString text = pdfText(printed(choice, u"FP2"_s), ReportCapture::PdfLayout::AsPrinted);
        // FP2's net of 1197.52 must appear both as a figure and spelled out in capitals; the other
        // two strings are the fixed bill wording and the customer's name.
        for (const QString &expected : { u"USD1197.52"_s, u"USDONETHOUSANDONEHUNDREDANDNINETYSEVENANDCENTSFIFTYTWOONLY"_s, u"Exchangefor"_s,
                 u"BETAINC"_s })
            QVERIFY2(text.contains(expected), qPrintable(u"missing \"%1\" in:\n%2"_s.arg(expected, text)));
    }
};

QTEST_MAIN(tst_BillPrints)
#include "tst_billprints.moc"
