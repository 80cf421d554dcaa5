/*
 * Drives the report preview window and the report printer with the invoice fixture, which
 * initTestCase lays out once into a two-page document shared by every case. The preview is
 * operated through WindowDriver by widget object name, covering page moves, zoom and an empty
 * report. Printing writes PDF files that are checked with the external pdfinfo and pdftotext
 * programs, found on the search path. The export cases answer the modal SJ_EXCEL_ZH dialog through
 * whenModal callbacks, take the file name from ScriptedPrompter's queued input, and read the
 * workbook back with FreeXlReader. Each case writes into m_program, which init() empties
 * beforehand.
 */
#include "platform/report/reportengine.h"
#include "platform/report/reportlayoutloader.h"
#include "platform/report/ui/reportprinter.h"
#include "platform/report/ui/reportwindow.h"
#include "platform/report/ui/sj_excel_zh.h"
#include "tests/platform/report/reportcasefixture.h"
#include "tests/support/freexlreader.h"
#include "tests/support/scriptedprompter.h"
#include "tests/support/windowdriver.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    // Runs an external program and returns its standard output, or empty text when it runs past 60
    // seconds or exits nonzero; callers then fail on a missing page count or missing text.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Dark pixels on the sheet: something was drawn on it.
int inkOn(QWidget *view)
{
    // Only every second pixel in each direction is sampled, so the count is about a quarter of the
    // dark pixels; gray below 100 counts as ink.
    const QImage image = view->grab().toImage();
    int ink = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2)
            ink += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    }
    return ink;
}

} // namespace

class tst_ReportWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void previewNavigatesAndZooms();
    void printsToPdf_data();
    void printsToPdf();
    void printedPdfKeepsChineseText();
    void excelToolWritesTheWorkbook();
    void excelToolOnAReportWithoutPagesWritesNothing();
    void exportFailureIsTold();

private:
    // The invoice fixture's laid-out pages, filled once in initTestCase and only read by the
    // cases.
    ReportDocument m_invoice;
    // Holds each case's output files and serves as the export folder; its path stays fixed while
    // init() clears its contents.
    QTemporaryDir m_program;
};

void tst_ReportWindow::initTestCase()
{
    // The C locale keeps number and date text the same on every machine.
    QLocale::setDefault(QLocale::c());
    QVERIFY(m_program.isValid());
    std::optional<ReportCaseFixture> invoice = ReportCaseFixture::load(u"invoice"_s);
    QVERIFY(invoice);
    m_invoice = invoice->run();
    // Later checks rely on exactly two pages: the page label, the page ranges and the footers.
    QCOMPARE(m_invoice.pages.size(), 2);
}

void tst_ReportWindow::init()
{
    // removeRecursively deletes the folder itself, so mkpath must recreate it; without this, files
    // from an earlier case could satisfy a later exists check.
    QDir(m_program.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_program.path()));
}

void tst_ReportWindow::previewNavigatesAndZooms()
{
    ReportWindow window;
    window.setDocument(m_invoice);
    window.show();
    // The title comes from the document; it is checked right after setDocument and show.
    QCOMPARE(window.windowTitle(), u"商业发票_打印输出"_s);
    QCOMPARE(window.currentPage(), 1);
    QCOMPARE(WindowDriver::text(&window, u"PageLabel"_s), u"第 1 页，共 2 页"_s);
    // On page 1 the first and previous tools are disabled; on the last page the next and last
    // tools are, as checked after the click below.
    QVERIFY(!WindowDriver::isEnabled(&window, u"FirstPageTool"_s));
    QVERIFY(!WindowDriver::isEnabled(&window, u"PreviousPageTool"_s));

    QVERIFY(WindowDriver::click(&window, u"NextPageTool"_s));
    QCOMPARE(window.currentPage(), 2);
    QCOMPARE(WindowDriver::text(&window, u"PageLabel"_s), u"第 2 页，共 2 页"_s);
    QVERIFY(!WindowDriver::isEnabled(&window, u"NextPageTool"_s));
    QVERIFY(!WindowDriver::isEnabled(&window, u"LastPageTool"_s));
    QVERIFY(WindowDriver::click(&window, u"FirstPageTool"_s));
    QCOMPARE(window.currentPage(), 1);
    QVERIFY(WindowDriver::click(&window, u"LastPageTool"_s));
    QCOMPARE(window.currentPage(), 2);
    QVERIFY(WindowDriver::click(&window, u"PreviousPageTool"_s));
    QCOMPARE(window.currentPage(), 1);

    QWidget *view = WindowDriver::find(&window, u"PageView"_s);
    QVERIFY(view);
    // More than 100 sampled dark pixels shows the page was actually drawn.
    QVERIFY(inkOn(view) > 100);
    // The view's width at 100% is kept as the baseline for the zoom check further down.
    const int width100 = view->width();
    QVERIFY(WindowDriver::click(&window, u"ZoomInTool"_s));
    // One zoom-in step goes from 100 to 125.
    QCOMPARE(window.zoom(), 125);
    QVERIFY(WindowDriver::type(&window, u"ZoomBox"_s, u"50%"_s));
    // The box reports the choice the way a click on an entry does.
    auto *box = WindowDriver::get<QComboBox>(&window, u"ZoomBox"_s);
    QVERIFY(box);
    // Typing alone does not apply the value; emitting activated applies it as a click on a list
    // entry would.
    emit box->activated(box->currentIndex());
    QCOMPARE(window.zoom(), 50);
    // At 50% the view is about half as wide; the 30 pixel tolerance absorbs margins and rounding.
    QVERIFY(std::abs(view->width() * 2 - width100) < 30);
    QVERIFY(WindowDriver::click(&window, u"ZoomOutTool"_s));
    // One zoom-out step from 50 gives 25, where the zoom-out tool is disabled, so 25 is the floor.
    QCOMPARE(window.zoom(), 25);
    QVERIFY(!WindowDriver::isEnabled(&window, u"ZoomOutTool"_s));

    // A report without pages shows an empty sheet and offers nothing to move to or print.
    window.setDocument(ReportDocument {});
    // Without pages the current page is 0 rather than 1.
    QCOMPARE(window.currentPage(), 0);
    QVERIFY(!WindowDriver::isEnabled(&window, u"NextPageTool"_s));
    QVERIFY(!WindowDriver::isEnabled(&window, u"PrintTool"_s));
    // The same view widget is sampled again and must show no ink at all.
    QCOMPARE(inkOn(view), 0);
}

void tst_ReportWindow::printsToPdf_data()
{
    QTest::addColumn<bool>("painted");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("footer");

    // print() hands a PDF file to the PDF writer; paint() is the way to a real printer.
    for (const bool painted : { false, true }) {
        const char *route = painted ? "painted" : "printed";
        // A from of 0 means printsToPdf sets no range, so every page prints; footers are written
        // without spaces because the extracted text has its spaces removed.
        QTest::addRow("%s, all pages", route) << painted << 0 << 0 << 2 << u"Page1Of2"_s;
        QTest::addRow("%s, second page only", route) << painted << 2 << 2 << 1 << u"Page2Of2"_s;
        // A range of 2 to 9 on a two-page report prints only page 2.
        QTest::addRow("%s, range past the end", route) << painted << 2 << 9 << 1 << u"Page2Of2"_s;
    }
}

void tst_ReportWindow::printsToPdf()
{
    QFETCH(bool, painted);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, pages);
    QFETCH(QString, footer);
    // findExecutable searches the search path; without these programs the case fails rather than
    // skips.
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    const QString pdfinfo = QStandardPaths::findExecutable(u"pdfinfo"_s);
    QVERIFY2(!pdftotext.isEmpty() && !pdfinfo.isEmpty(), "poppler-utils is required");

    const QString path = m_program.filePath(u"invoice.pdf"_s);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // A page range is set only when from is positive; otherwise the printer keeps its default of
    // all pages.
    if (from > 0) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(from, to);
    }
    QString error;
    // Both routes must produce the same file; the row decides which one is taken.
    const bool done = painted ? ReportPrinter::paint(m_invoice, &printer, &error)
                              : ReportPrinter::print(m_invoice, &printer, &error);
    QVERIFY2(done, qPrintable(error));

    const QString info = run(pdfinfo, { path });
    // pdfinfo reports a line "Pages: N"; when run() returns nothing the count reads as 0 and the
    // comparison fails.
    QCOMPARE(QRegularExpression(u"Pages:\\s+(\\d+)"_s).match(info).captured(1).toInt(), pages);
    QVERIFY2(info.contains(u"(A4)"_s), qPrintable(info));
    // -layout keeps the printed order of text, UTF-8 keeps the non-ASCII characters, and "-" sends
    // the text to standard output.
    QString text = run(pdftotext, { u"-layout"_s, u"-enc"_s, u"UTF-8"_s, path, u"-"_s });
    // Spacing in extracted text varies, so all spaces are removed and the expected strings are
    // compared without them.
    text.remove(u' ');
    for (const QString &printed : { u"COMMERCIALINVOICE"_s, u"EUROHOMEGMBH"_s, u"CV24-0107"_s, footer })
        QVERIFY2(text.contains(printed), qPrintable(u"missing \"%1\" in:\n%2"_s.arg(printed, text)));
}

void tst_ReportWindow::printedPdfKeepsChineseText()
{
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    QVERIFY2(!pdftotext.isEmpty(), "poppler-utils is required");
    ReportLayoutLoader loader;
    // The layout is parsed from inline text: a page header holding one label of Chinese text.
    const std::optional<ReportLayout> layout = loader.parse(
        u"[pageHeader]\nheight = 400\nlabel a 0 0 9000 300 text=\"一月 第1页 总金额 大小 日\"\n"_s,
        u"zh.layout"_s);
    QVERIFY2(layout, qPrintable(loader.error().toString()));
    ReportEngine engine;
    // No data source is given; the page header alone fills the page.
    const ReportDocument document = engine.run(*layout, nullptr);

    const QString path = m_program.filePath(u"zh.pdf"_s);
    QPrinter printer(QPrinter::HighResolution);
    // No output format is set here; QPrinter switches to PDF because the file name ends in .pdf.
    printer.setOutputFileName(path);
    QString error;
    QVERIFY2(ReportPrinter::print(document, &printer, &error), qPrintable(error));
    QString text = run(pdftotext, { u"-enc"_s, u"UTF-8"_s, path, u"-"_s });
    text.remove(u' ');
    // The characters must be recoverable as text from the PDF, which fails if they are drawn only
    // as shapes.
    QVERIFY2(text.contains(u"一月第1页总金额大小日"_s), qPrintable(text));

    // A document without pages is refused, with an error text.
    QVERIFY(!ReportPrinter::print(ReportDocument {}, &printer, &error));
    QVERIFY(!error.isEmpty());
}

void tst_ReportWindow::excelToolWritesTheWorkbook()
{
    ScriptedPrompter prompter;
    // The queued answer is returned to the next input prompt and becomes the workbook's file name.
    prompter.answerInput(u"发票 CV24-0107"_s);
    ReportWindow window;
    window.setExportFolder(m_program.path());
    window.setDocument(m_invoice);
    window.show();
    // The tool's text and its toolId of 999 are checked as the window sets them.
    QVERIFY(window.hasExcelTool());
    QCOMPARE(WindowDriver::text(&window, u"ExcelTool"_s), u"转换EXCEL文档"_s);
    QCOMPARE(WindowDriver::find(&window, u"ExcelTool"_s)->property("toolId").toInt(), 999);

    QString startedIn;
    // whenModal registers a callback that runs when a SJ_EXCEL_ZH dialog becomes modal; it records
    // the folder the dialog starts in and presses export.
    WindowDriver::whenModal<SJ_EXCEL_ZH>([&startedIn](SJ_EXCEL_ZH *dialog) {
        startedIn = dialog->folder();
        WindowDriver::click(dialog, u"Cmd_export"_s);
    });
    // The click returns only after the modal dialog has closed, so startedIn is already filled
    // when it is compared.
    QVERIFY(WindowDriver::click(&window, u"ExcelTool"_s));
    QCOMPARE(startedIn, m_program.path());
    QVERIFY(window.isVisible());
    // A successful export shows no message, and the preview stays open.
    QCOMPARE(prompter.messages().size(), 0);
    QCOMPARE(SJ_EXCEL_ZH::excelFileName(), u"发票 CV24-0107"_s);
    // The entered name gains the .xls suffix and is placed in the export folder.
    const QString path = m_program.filePath(u"发票 CV24-0107.xls"_s);
    QCOMPARE(SJ_EXCEL_ZH::excelFilePath(), path);

    FreeXlReader reader(path);
    QVERIFY(reader.isOpen());
    QVERIFY(reader.select(0));
    const QList<QVariantList> rows = reader.rowsOfCells();
    QVERIFY(rows.contains(QVariantList { u"COMMERCIAL INVOICE"_s }));
    // Number cells come back as doubles; texts come back as strings.
    QVERIFY(rows.contains((QVariantList { u"PF-102"_s, u"13x18cm"_s, 800.0, u"PCS"_s, 1.675, 1340.0 })));

    // The next export starts in the program's folder again, whatever folder the last one used.
    QVERIFY(QDir(m_program.path()).mkdir(u"sub"_s));
    prompter.answerInput(u"again"_s);
    QStringList folders;
    WindowDriver::whenModal<SJ_EXCEL_ZH>([&folders, this](SJ_EXCEL_ZH *dialog) {
        folders << dialog->folder();
        // For this export only, the dialog is pointed at the subfolder before export is pressed.
        dialog->setFolder(m_program.filePath(u"sub"_s));
        WindowDriver::click(dialog, u"Cmd_export"_s);
    });
    QVERIFY(WindowDriver::click(&window, u"ExcelTool"_s));
    QVERIFY(QFile::exists(m_program.filePath(u"sub/again.xls"_s)));
    prompter.answerInput(u"third"_s);
    WindowDriver::whenModal<SJ_EXCEL_ZH>([&folders](SJ_EXCEL_ZH *dialog) {
        folders << dialog->folder();
        WindowDriver::click(dialog, u"Cmd_export"_s);
    });
    QVERIFY(WindowDriver::click(&window, u"ExcelTool"_s));
    // Both later dialogs started in the program folder, so the subfolder chosen in the second
    // export was not carried over to the third.
    QCOMPARE(folders, QStringList({ m_program.path(), m_program.path() }));
    QVERIFY(QFile::exists(m_program.filePath(u"third.xls"_s)));
}

void tst_ReportWindow::excelToolOnAReportWithoutPagesWritesNothing()
{
    ScriptedPrompter prompter;
    prompter.answerInput(u"empty"_s);
    ReportWindow window;
    window.setExportFolder(m_program.path());
    window.setDocument(ReportDocument {});
    window.show();
    bool asked = false;
    WindowDriver::whenModal<SJ_EXCEL_ZH>([&asked](SJ_EXCEL_ZH *dialog) {
        asked = true;
        WindowDriver::click(dialog, u"Cmd_export"_s);
    });
    QVERIFY(WindowDriver::click(&window, u"ExcelTool"_s));
    QVERIFY(asked);
    // The path is still recorded although nothing is written.
    QCOMPARE(SJ_EXCEL_ZH::excelFilePath(), m_program.filePath(u"empty.xls"_s));
    // With no pages no file is written and no message shows, unlike a failed write.
    QVERIFY(!QFile::exists(m_program.filePath(u"empty.xls"_s)));
    QCOMPARE(prompter.messages().size(), 0);
    QVERIFY(window.isVisible());
}

void tst_ReportWindow::exportFailureIsTold()
{
    ScriptedPrompter prompter;
    // The answer names a subfolder that does not exist, so writing the file fails.
    prompter.answerInput(u"no-such-folder/x"_s);
    ReportWindow window;
    window.setExportFolder(m_program.path());
    window.setDocument(m_invoice);
    // The dialog presses export as soon as it opens.
    WindowDriver::whenModal<SJ_EXCEL_ZH>([](SJ_EXCEL_ZH *dialog) { WindowDriver::click(dialog, u"Cmd_export"_s); });
    QString error;
    // exportToExcel is called directly here, which returns the result and fills the error text
    // instead of needing a click.
    QCOMPARE(window.exportToExcel(&error), ReportXlsResult::Failed);
    QVERIFY(!error.isEmpty());
    const QList<PromptRequest> messages = prompter.messages();
    QCOMPARE(messages.size(), 1);
    // The failure is also told to the user: one message of style 16 whose text carries the full
    // target path with the .xls suffix.
    QCOMPARE(messages.first().style, 16);
    QCOMPARE(messages.first().title, u"系统提示"_s);
    QVERIFY(messages.first().text.contains(m_program.filePath(u"no-such-folder/x.xls"_s)));
}

QTEST_MAIN(tst_ReportWindow)
#include "tst_reportwindow.moc"
