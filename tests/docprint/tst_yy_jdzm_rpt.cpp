/*
 * Drives the mailing-certificate editor from the sheet window and checks the letter it prints. In
 * each test, open() seeds two sheet headers and opens the window. openEditor() then steps to a
 * sheet, chooses the print kind and clicks Cmdprint, with a modal hook armed so the test script
 * runs while the editor is up. Printing goes through ReportCapture, which returns the
 * ReportDocument; the checks read item texts and picture counts from it. The fixture's order is
 * init() for the prompter, open() for the database and window, and cleanup() to dispose of all
 * three.
 */
#include "docprint/yy_jdzm_rpt.h"
#include "docsheet/docsheetwindows.h"
#include "forms/recordform.h"
#include "frame/appglobals.h"
#include "platform/report/reportxlsexporter.h"
#include "platform/report/ui/reportsettings.h"
#include "platform/report/ui/reportwindow.h"
#include "platform/ui/windowregistry.h"
#include "tests/platform/report/reportcasefixture.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/freexlreader.h"
#include "tests/support/reportcapture.h"
#include "tests/support/windowdriver.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A QVariant of string type holding no value, bound in the inserts wherever a seeded column should
// be stored NULL.
const QVariant s_null = QVariant(QMetaType(QMetaType::QString));

// The expected default certificate body, compared word for word with the Text1 box and the printed
// L_nR item; editedTextsPrintAsTyped also joins two copies of it to get a long body.
const QString s_body = u"WE HEREBY CERTIFY THAT ONE SET OF ORIGINAL SHIPPING DUCUMENTS INCLUDING 1/3 ORIGINAL B/L "
                       "HAS BEEN AIRMAILED TP APPLICANT BY EMS WITHIN TWO DAYS AFTER B/L DATE ADN SHIPPING ADVICE "
                       "HAS BEEN PREFORMED BY FACSIMILE TO APPLICATE WITHIN TWO DAYS AFTER B/L DATE."_s;

// True only if the named control is a read-only QLineEdit or QPlainTextEdit; a name that resolves
// to neither kind gives false.
bool isLocked(QWidget *editor, const QString &name)
{
    // Single-line boxes are tried first; the tests reach Text2 and Text3 as QLineEdit.
    if (auto *line = qobject_cast<QLineEdit *>(WindowDriver::find(editor, name)))
        return line->isReadOnly();
    // Not a line edit, so a multi-line box such as Text1.
    auto *text = qobject_cast<QPlainTextEdit *>(WindowDriver::find(editor, name));
    return text && text->isReadOnly();
}

// Multi-line boxes are read as plain text; any other control goes through WindowDriver::text.
QString boxText(QWidget *editor, const QString &name)
{
    if (auto *text = qobject_cast<QPlainTextEdit *>(WindowDriver::find(editor, name)))
        return text->toPlainText();
    return WindowDriver::text(editor, name);
}

} // namespace

// The document-mailing certificate: its hand-over from the sheet window, the editor driven by its
// controls, and the letter it prints.
class tst_YY_JdZm_rpt : public QObject
{
    Q_OBJECT

private:
    // The database for the current backend row, created by open() and released by cleanup().
    std::unique_ptr<TestDatabase> m_db;
    // Records every message and input request the window shows; the tests count and read these.
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // A QPointer, so it turns null once the window is deleted, which closeWaitsForTheEditor waits
    // for.
    QPointer<RecordForm> m_window;
    // Lives for the whole test case and holds the logo picture and the exported .xls and .pdf.
    QTemporaryDir m_folder;

    // FP1: a full letterhead with a logo; FP2: NULL logo, names and date.
    void open()
    {
        SettingsTestSupport::openDatabase(m_db);
        // If openDatabase failed, nothing is seeded, so the test stops at its first failed check.
        if (QTest::currentTestFailed())
            return;
        // The blue picture written here becomes FP1's logo, and the print must show it as one
        // Image1 item.
        QVERIFY(writePicture(m_folder.filePath(u"logo.png"_s), Qt::blue));
        const QString header = u"insert into yy_mxb_h (fpbh, djrq, khmc, logo, gsmc, e_gsmc) values (?, ?, ?, ?, ?, ?)"_s;
        // The logo path carries a leading blank and the Chinese name is padded; the letterhead
        // test expects one picture and the name without blanks, so both are used trimmed.
        QVERIFY(m_db->exec(header,
            { u"FP1"_s, QDateTime(QDate(2026, 3, 9), QTime(0, 0)), u"ACME LTD"_s,
                u" "_s + m_folder.filePath(u"logo.png"_s), u" 东方公司 "_s, u"EAST CO"_s }));
        // FP2 leaves the date, logo and both company names NULL, only its number and customer
        // given.
        QVERIFY(m_db->exec(header, { u"FP2"_s, s_null, u"BETA"_s, s_null, s_null, s_null }));
        // Opened after seeding so that the window's list holds both sheets.
        SettingsTestSupport::openWindow(m_window, u"YY_DZ_MXB"_s);
        QVERIFY(m_window);
    }

    // Chooses "寄单证明" for a sheet and runs script on the editor it opens.
    void openEditor(const QString &number, const std::function<void(YY_JdZm_rpt *)> &script)
    {
        // Moves forward with cmdnext until the number box shows the wanted sheet, at most ten
        // steps; the QCOMPARE below fails if it is never reached.
        for (int i = 0; i < 10 && WindowDriver::text(m_window, u"Text1(0)"_s) != number; ++i)
            WindowDriver::click(m_window, u"cmdnext"_s);
        QCOMPARE(WindowDriver::text(m_window, u"Text1(0)"_s), number);
        // Choosing the print kind by typing its name into Com_Print is what makes Cmdprint open
        // this editor.
        QVERIFY(WindowDriver::type(m_window, u"Com_Print"_s, u"寄单证明"_s));
        bool opened = false;
        // The hook is armed before the click because the editor opens modally inside it. The hook
        // closes an editor the script left open, so that the click can return.
        WindowDriver::whenModal<YY_JdZm_rpt>([&](YY_JdZm_rpt *editor) {
            opened = true;
            script(editor);
            if (editor->isVisible())
                editor->close();
        });
        WindowDriver::click(m_window, u"Cmdprint"_s);
        // Fails when no editor of this type ever came up.
        QVERIFY(opened);
    }

    // Prints the letter with "打印"; the preview is closed at once.
    static ReportDocument printLetter(YY_JdZm_rpt *editor)
    {
        return ReportCapture::clicked(editor, u"CmdPrn"_s);
    }

    // Counts the Image1 picture items, which is where the logo prints.
    static int pictures(const ReportDocument &document)
    {
        return int(pictureItems(document, u"Image1"_s).size());
    }

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void initTestCase()
    {
        // The temporary folder must exist before open() writes the logo into it.
        QVERIFY(m_folder.isValid());
        SettingsTestSupport::initTestCase();
        // Registers the sheet windows, so openWindow can create "YY_DZ_MXB" by name.
        registerDocsheetWindows();
        // Layouts are read from the source tree, so CORVANE_SOURCE_DIR must be set when the test
        // runs.
        ReportSettings::setLayoutFolders({ qEnvironmentVariable("CORVANE_SOURCE_DIR") + u"/layouts"_s });
    }
    void init() { SettingsTestSupport::init(m_prompter); }
    void cleanup() { SettingsTestSupport::cleanup(m_window, m_prompter, m_db); }

    // The defaults in locked boxes print with the current sheet's letterhead.
    void defaultsPrintWithTheLetterhead()
    {
        open();
        // A global company name is set first; the check after the editor closes shows the print
        // took the sheet's names without overwriting it.
        CompanyName = u"OWN COMPANY"_s;
        openEditor(u"FP1"_s, [&](YY_JdZm_rpt *editor) {
            QCOMPARE(editor->windowTitle(), u"寄单证明编辑器"_s);
            QCOMPARE(boxText(editor, u"Text2"_s), u"CERTIFICATE"_s);
            QCOMPARE(boxText(editor, u"Text1"_s), s_body);
            QCOMPARE(boxText(editor, u"Text3"_s), u"THANKS FOR YOUR KIND COOPERATION ,REGARDS."_s);
            // Before Edit is pressed, all three text boxes are read-only.
            for (const QString &name : { u"Text1"_s, u"Text2"_s, u"Text3"_s })
                QVERIFY(isLocked(editor, name));
            QCOMPARE(WindowDriver::text(editor, u"Label1(1)"_s), u"证明正文："_s);
            const ReportDocument document = printLetter(editor);
            QCOMPARE(document.caption, u"寄单证明打印输出"_s);
            QCOMPARE(document.pages.size(), 1);
            const QList<std::pair<QString, QString>> expected {
                { u"LzM_GsMc"_s, u"东方公司"_s },
                { u"LzM_eGSMC"_s, u"EAST CO"_s },
                { u"L_FpBh"_s, u"Invoice No.FP1"_s },
                { u"L_DjRq"_s, u"Date:"_s + QLocale().toString(QDate(2026, 3, 9), QLocale::ShortFormat) },
                { u"L_TItLE"_s, u"CERTIFICATE"_s },
                { u"L_nR"_s, s_body },
                { u"L_LUOKUAN"_s, u"THANKS FOR YOUR KIND COOPERATION ,REGARDS."_s },
                { u"L_EGSMC2"_s, u"东方公司"_s },
                { u"L_gSMC2"_s, u"EAST CO"_s },
            };
            // Each item must carry exactly one text, so an item that repeats or is missing fails.
            for (const auto &[name, text] : expected)
                QCOMPARE(itemTexts(document, name), QStringList { text });
            QCOMPARE(pictures(document), 1);
            // Printing does not close the editor.
            QVERIFY(editor->isVisible());
        });
        QCOMPARE(CompanyName, u"OWN COMPANY"_s);
    }

    // "编辑" unlocks; texts print as typed, blanks kept, in as many prints as wanted; a new opening
    // starts from the defaults again.
    void editedTextsPrintAsTyped()
    {
        open();
        // Leading, trailing and doubled blanks and an embedded newline test that the letter keeps
        // the texts verbatim.
        const QString title = u"  MAILING CERTIFICATE "_s;
        const QString body = u" LINE ONE\nLINE TWO "_s + s_body + u" "_s + s_body;
        const QString closing = u" REGARDS  "_s;
        openEditor(u"FP1"_s, [&](YY_JdZm_rpt *editor) {
            QVERIFY(WindowDriver::click(editor, u"Cmdedit"_s));
            for (const QString &name : { u"Text1"_s, u"Text2"_s, u"Text3"_s })
                QVERIFY(!isLocked(editor, name));
            WindowDriver::get<QLineEdit>(editor, u"Text2"_s)->setText(title);
            WindowDriver::get<QPlainTextEdit>(editor, u"Text1"_s)->setPlainText(body);
            WindowDriver::get<QLineEdit>(editor, u"Text3"_s)->setText(closing);
            // A second print of the same texts must give the same letter.
            for (int print = 0; print < 2; ++print) {
                const ReportDocument document = printLetter(editor);
                QCOMPARE(itemTexts(document, u"L_TItLE"_s), QStringList { title });
                QCOMPARE(itemTexts(document, u"L_nR"_s), QStringList { body });
                QCOMPARE(itemTexts(document, u"L_LUOKUAN"_s), QStringList { closing });
                QCOMPARE(document.pages.size(), 1);
            }
            // CmdExt closes the editor; the hook then finds it hidden.
            QVERIFY(WindowDriver::click(editor, u"CmdExt"_s));
            QVERIFY(!editor->isVisible());
        });
        // A second opening of the same sheet must show the defaults and locked boxes again, not
        // the texts typed before.
        openEditor(u"FP1"_s, [&](YY_JdZm_rpt *editor) {
            QCOMPARE(boxText(editor, u"Text2"_s), u"CERTIFICATE"_s);
            QCOMPARE(boxText(editor, u"Text1"_s), s_body);
            QVERIFY(isLocked(editor, u"Text2"_s));
        });
    }

    // A sheet with NULL logo, names and date after a full one: nothing of the first hand-over.
    void nullValuesGiveEmptyTexts()
    {
        open();
        // FP1 is printed first, so anything the editor kept from that hand-over would show up in
        // FP2's letter.
        openEditor(u"FP1"_s, [&](YY_JdZm_rpt *editor) { QCOMPARE(pictures(printLetter(editor)), 1); });
        openEditor(u"FP2"_s, [&](YY_JdZm_rpt *editor) {
            const ReportDocument document = printLetter(editor);
            // No logo means no picture item at all.
            QCOMPARE(pictures(document), 0);
            // An empty list means the name items print no text at all, not even an empty string.
            for (const QString &name : { u"LzM_GsMc"_s, u"LzM_eGSMC"_s, u"L_EGSMC2"_s, u"L_gSMC2"_s })
                QCOMPARE(itemTexts(document, name), QStringList());
            QCOMPARE(itemTexts(document, u"L_FpBh"_s), QStringList { u"Invoice No.FP2"_s });
            // With a NULL date, only the label prefix prints.
            QCOMPARE(itemTexts(document, u"L_DjRq"_s), QStringList { u"Date:"_s });
            QCOMPARE(itemTexts(document, u"L_TItLE"_s), QStringList { u"CERTIFICATE"_s });
        });
    }

    // The letter exports to .xls and to a PDF that reads back.
    void output()
    {
        open();
        ReportDocument document;
        openEditor(u"FP1"_s, [&](YY_JdZm_rpt *editor) { document = printLetter(editor); });
        const QString path = m_folder.filePath(u"letter.xls"_s);
        QString error;
        // Exports the captured letter as .xls and reads its cells back to find the invoice line.
        QCOMPARE(ReportXlsExporter::write(document, path, &error), ReportXlsResult::Written);
        bool readable = false;
        const QStringList cells = workbookCells(path, &readable);
        QVERIFY(readable);
        QVERIFY2(cells.contains(u"Invoice No.FP1"_s), qPrintable(cells.join(u" | "_s)));

        const QString pdf = m_folder.filePath(u"letter.pdf"_s);
        // Blanks and newlines are removed so that wrapping in the PDF cannot split the phrases
        // searched for; the phrases come from the start and the end of the body.
        const QString text
            = ReportCapture::pdfText(document, pdf, &error, ReportCapture::PdfLayout::ReadingOrder)
                  .remove(u' ')
                  .remove(u'\n');
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const QString &expected : { u"CERTIFICATE"_s, u"WEHEREBYCERTIFY"_s, u"APPLICATEWITHINTWODAYS"_s,
                 u"InvoiceNo.FP1"_s, u"EASTCO"_s })
            QVERIFY2(text.contains(expected), qPrintable(u"missing \"%1\" in:\n%2"_s.arg(expected, text)));
    }

    // The sheet window asked to close while the editor runs over it (its 返回 pressed through the
    // accessibility bus, as a screen reader does, or closed from outside) stays under the editor,
    // which keeps what was typed, and closes once the editor has; the same with the letter's preview
    // open over the editor.
    void closeWaitsForTheEditor_data()
    {
        // how is "return" to press Cmdreturn or "close" to call close(); overPreview makes the
        // request while the letter's preview is open.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("overPreview");
        QTest::newRow("返回 over the editor") << u"return"_s << false;
        QTest::newRow("close over the editor") << u"close"_s << false;
        QTest::newRow("返回 over the letter's preview") << u"return"_s << true;
        QTest::newRow("close over the letter's preview") << u"close"_s << true;
    }
    void closeWaitsForTheEditor()
    {
        QFETCH(QString, how);
        QFETCH(bool, overPreview);
        open();
        // A copy of the pointer is taken for the lambdas; it too turns null when the window is
        // deleted.
        const QPointer<RecordForm> window = m_window;
        const QString title = u"CERTIFICATE OF MAILING, INVOICE FP261200001"_s;
        // A failing QVERIFY inside this lambda returns only from the lambda, which is why the
        // outcome is judged through stayed and kept.
        const auto askToClose = [&] {
            if (how == u"return")
                QVERIFY(WindowDriver::press(window, u"Cmdreturn"_s));
            else
                window->close();
        };
        bool stayed = false;
        QString kept;
        openEditor(u"FP1"_s, [&](YY_JdZm_rpt *editor) {
            QVERIFY(WindowDriver::click(editor, u"Cmdedit"_s));
            QVERIFY(WindowDriver::type(editor, u"Text2"_s, title));
            // In the preview rows the close request is made from the preview callback, while the
            // preview is still up; the window and the preview must both still be visible right
            // after it.
            if (overPreview) {
                const ReportDocument letter
                    = ReportCapture::clicked(editor, u"CmdPrn"_s, [&](ReportWindow *preview) {
                          askToClose();
                          QVERIFY(window && window->isVisible() && preview->isVisible());
                      });
                QCOMPARE(itemTexts(letter, u"L_TItLE"_s), QStringList { title });
            } else {
                askToClose();
            }
            // A short wait gives any queued close a chance to run before the windows' visibility
            // is recorded.
            QTest::qWait(20);
            // Recorded here and checked after openEditor, since a check inside the script would
            // only leave the script.
            stayed = window && window->isVisible() && editor->isVisible();
            kept = boxText(editor, u"Text2"_s);
            QVERIFY(WindowDriver::click(editor, u"CmdExt"_s));
        });
        QVERIFY(stayed);
        QCOMPARE(kept, title);
        // Only after CmdExt closes the editor does the window go away; QTRY waits until the
        // pointer is null, and then the registry must no longer hold the window.
        QTRY_VERIFY(window.isNull());
        QVERIFY(!WindowRegistry::instance().existing(u"YY_DZ_MXB"_s));
    }
};

QTEST_MAIN(tst_YY_JdZm_rpt)
#include "tst_yy_jdzm_rpt.moc"
