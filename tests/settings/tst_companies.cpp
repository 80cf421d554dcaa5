/*
 * Drives the own-company, shipping and trucking settings windows against a fresh temporary
 * database per test. Rows are inserted straight into each window's table, the window is opened
 * through the registry, controls are worked by their names through WindowDriver, and results are
 * read back from the table or the screen. A ScriptedPrompter answers message boxes and file
 * dialogs, so answers are queued before the click that asks and requests are inspected afterwards.
 * Data-driven tests run a check against all three windows, with the per-window differences kept in
 * CompanyWindow; image and text files for the logo cases are made once for the whole run.
 */
#include "frame/workarea.h"
#include "platform/db/sql.h"
#include "platform/ui/twips.h"
#include "platform/ui/windowregistry.h"
#include "forms/recordform.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/windowdriver.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct CompanyWindow
{
    // The database table the window edits, used for direct inserts and reads.
    QString table;
    QString clearedPath; // what clearing the logo stores
    // Whether a click on the picture opens the file dialog while editing; true only for the
    // own-company window.
    bool pictureClickSets = false;
    QString faxColumn; // the column of Text(6)
};

// The table each window keeps (names of our own schema, never input).
CompanyWindow windowInfo(const QString &window)
{
    // Keyed by the window's registered class name; an unknown name returns a default CompanyWindow
    // whose table name is empty.
    static const QHash<QString, CompanyWindow> windows {
        { u"sys_gssz"_s, { u"sys_gsmc"_s, QString(), true, u"gs_fax"_s } },
        { u"Sys_CwGs_ZL"_s, { u"sys_cwgs"_s, u" "_s, false, u"fax"_s } },
        { u"Sys_TcGs_Set"_s, { u"sys_tcgs"_s, u" "_s, false, u"fax"_s } },
    };
    return windows.value(window);
}

} // namespace

// The own-company, shipping-company and trucking-company windows: their logo picture, the blanks
// they write into empty fields, their placement and what sets the trucking window apart, on a real
// temporary database.
class tst_Companies : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    QPointer<RecordForm> m_window;
    QTemporaryDir m_files;

    QString file(const QString &name) const { return m_files.filePath(name); }

    void openDatabase() { SettingsTestSupport::openDatabase(m_db); }

    // The table name is concatenated into the statement, while code, name and logo are bound as
    // parameters.
    void insert(const QString &window, const QString &code, const QString &name, const QVariant &logo)
    {
        QVERIFY(m_db->exec(
            u"insert into "_s + windowInfo(window).table + u" (gsbh, gsmc, logo) values (?, ?, ?)"_s,
            { code, name, logo }));
    }

    void openWindow(const QString &name) { SettingsTestSupport::openWindow(m_window, name); }

    // Closing through Cmdreturn may finish after the click returns, so QTRY_VERIFY processes
    // events until the QPointer drops to null before the window is shown again as a new instance.
    void reopenWindow(const QString &name)
    {
        QVERIFY(WindowDriver::click(m_window, u"Cmdreturn"_s));
        QTRY_VERIFY(m_window.isNull());
        openWindow(name);
    }

    // Reads the given SQL expression for each row ordered by code and joins the results with
    // commas; with no rows the result is an empty string, which refusedSaveKeepsTheTypedRecord
    // relies on.
    QString stored(const QString &window, const QString &columns) const
    {
        return Sql::column(m_db->database(),
            u"select "_s + columns + u" from "_s + windowInfo(window).table + u" order by gsbh"_s)
            .join(u',');
    }

    QString logoPath() const { return WindowDriver::text(m_window, u"Text1"_s); }

    // Counts as shown only when the label exists and holds a non-null pixmap.
    bool pictureShown() const
    {
        auto *picture = WindowDriver::get<QLabel>(m_window, u"Image1"_s);
        return picture && !picture->pixmap().isNull();
    }

    // The enabled OK button is the test's sign that the window is editing.
    bool editing() const { return WindowDriver::isEnabled(m_window, u"CmdOK"_s); }

    // Counts open-file requests since init made a fresh prompter, so the number is per test.
    int fileDialogs() const
    {
        int count = 0;
        for (const PromptRequest &request : m_prompter->requests()) {
            if (request.kind == PromptRequest::Kind::OpenFile)
                ++count;
        }
        return count;
    }

    static void addWindowRows()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("own companies") << u"sys_gssz"_s;
        QTest::newRow("shipping companies") << u"Sys_CwGs_ZL"_s;
        QTest::newRow("trucking companies") << u"Sys_TcGs_Set"_s;
    }

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendRows(); }

    void initTestCase()
    {
        SettingsTestSupport::initTestCase();
        QVERIFY(m_files.isValid());
        // Makes a 12 by 8 red image saved as JPEG, as BMP and as a BMP under a .jpg name, plus a
        // text file named .jpg.
        QImage image(12, 8, QImage::Format_RGB32);
        image.fill(QColor(200, 30, 40));
        QVERIFY(image.save(file(u"logo.jpg"_s), "JPG"));
        QVERIFY(image.save(file(u"logo.bmp"_s), "BMP"));
        // A bitmap under a name that says otherwise, as "all files" lets the operator choose.
        QVERIFY(image.save(file(u"bitmap.jpg"_s), "BMP"));
        QFile text(file(u"notes.jpg"_s));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture\n");
    }

    void init() { SettingsTestSupport::init(m_prompter); }

    void cleanup() { SettingsTestSupport::cleanup(m_window, m_prompter, m_db); }

    void openedByName_data() { addWindowRows(); }

    // Each opens by its class name as a single instance, placed over the full screen width below
    // the work area's top.
    void openedByName()
    {
        QFETCH(QString, window);
        openDatabase();
        WorkArea area;
        area.top = 900;
        area.height = 7500;
        area.screenWidth = 18000;
        WorkArea::setCurrent(area);
        openWindow(window);
        QCOMPARE(QString::fromLatin1(m_window->metaObject()->className()), window);
        // Showing the same name again returns the open window rather than a second one.
        QCOMPARE(WindowRegistry::instance().show(window), m_window.data());
        // With the work area's top at 900 twips the window is expected at 1200; its width and
        // height come from the screen width 18000 and the area height 7500, converted by the same
        // Twips call.
        const QRect expected = Twips::toPixels(0, 1200, 18000, 7500);
        QCOMPARE(m_window->pos(), expected.topLeft());
        QCOMPARE(m_window->size(), expected.size());
    }

    void logoIsShownAfterReopening_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("picture");
        QTest::newRow("own company, JPEG") << u"sys_gssz"_s << u"logo.jpg"_s;
        QTest::newRow("own company, bitmap") << u"sys_gssz"_s << u"logo.bmp"_s;
        QTest::newRow("own company, bitmap named .jpg") << u"sys_gssz"_s << u"bitmap.jpg"_s;
        QTest::newRow("shipping company, JPEG") << u"Sys_CwGs_ZL"_s << u"logo.jpg"_s;
        QTest::newRow("trucking company, bitmap") << u"Sys_TcGs_Set"_s << u"logo.bmp"_s;
    }

    void logoIsShownAfterReopening()
    {
        QFETCH(QString, window);
        QFETCH(QString, picture);
        openDatabase();
        openWindow(window);
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        // A new record starts with two blanks in the logo path, which names no file, so no picture
        // is shown.
        QCOMPARE(logoPath(), u"  "_s);
        QVERIFY(!pictureShown());
        QVERIFY(WindowDriver::type(m_window, u"Text(0)"_s, u"G01"_s));
        QVERIFY(WindowDriver::type(m_window, u"Text(1)"_s, u"Northwind"_s));

        // The path is queued before the click, so the dialog the click opens receives it; last()
        // then describes that dialog's title, filter and preselected filter.
        m_prompter->answerPath(file(picture));
        QVERIFY(WindowDriver::click(m_window, u"Command1"_s));
        const PromptRequest *dialog = m_prompter->last();
        QVERIFY(dialog);
        QCOMPARE(dialog->kind, PromptRequest::Kind::OpenFile);
        QCOMPARE(dialog->title, u"选取图标对话框"_s);
        QCOMPARE(dialog->filter, u"图形格式(*.jpg);;所有文件(*.*);;(*.bmp)"_s);
        QCOMPARE(dialog->selectedFilter, u"图形格式(*.jpg)"_s);
        QCOMPARE(logoPath(), file(picture));
        QVERIFY(pictureShown());

        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY(!editing());
        // Code and logo joined with '|' show the full chosen path was saved with the record.
        QCOMPARE(stored(window, u"gsbh || '|' || logo"_s), u"G01|"_s + file(picture));

        // Reopening reads the logo from the table alone, so the picture must load from the stored
        // path, and no message box may appear.
        reopenWindow(window);
        QCOMPARE(WindowDriver::text(m_window, u"Text(0)"_s), u"G01"_s);
        QVERIFY(pictureShown());
        QVERIFY(m_prompter->messages().isEmpty());
    }

    // Cancelling the dialog once cleared the logo, or put back an older file chosen earlier.
    void cancelledDialogKeepsTheLogo_data() { addWindowRows(); }

    void cancelledDialogKeepsTheLogo()
    {
        QFETCH(QString, window);
        openDatabase();
        insert(window, u"G01"_s, u"Northwind"_s, file(u"logo.jpg"_s));
        openWindow(window);
        QVERIFY(pictureShown());
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));

        // cancelNext makes the next dialog return nothing; one dialog is requested and the logo
        // from the table stays.
        m_prompter->cancelNext();
        QVERIFY(WindowDriver::click(m_window, u"Command1"_s));
        QCOMPARE(fileDialogs(), 1);
        QCOMPARE(logoPath(), file(u"logo.jpg"_s));
        QVERIFY(pictureShown());

        // A file chosen, then the dialog cancelled again: the chosen file stays, and the dialog
        // starts on it.
        m_prompter->answerPath(file(u"logo.bmp"_s));
        QVERIFY(WindowDriver::click(m_window, u"Command1"_s));
        // The second dialog opens on logo.bmp, chosen by the first, and its cancel keeps that
        // choice, which OK then stores.
        m_prompter->cancelNext();
        QVERIFY(WindowDriver::click(m_window, u"Command1"_s));
        QCOMPARE(m_prompter->last()->defaultText, file(u"logo.bmp"_s));
        QCOMPARE(logoPath(), file(u"logo.bmp"_s));

        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QCOMPARE(stored(window, u"logo"_s), file(u"logo.bmp"_s));
    }

    void unreadableLogoShowsNoPicture_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("path");
        QTest::newRow("own company, missing file") << u"sys_gssz"_s << u"missing.jpg"_s;
        QTest::newRow("own company, not a picture") << u"sys_gssz"_s << u"notes.jpg"_s;
        // file(QString()) names the temporary folder itself, a path that exists but is no picture.
        QTest::newRow("own company, a folder") << u"sys_gssz"_s << QString();
        QTest::newRow("shipping company, missing file") << u"Sys_CwGs_ZL"_s << u"missing.bmp"_s;
        QTest::newRow("trucking company, not a picture") << u"Sys_TcGs_Set"_s << u"notes.jpg"_s;
    }

    // A path that names no readable picture (a share this machine cannot reach, a file since
    // removed, any file chosen with "all files") shows an empty box and says nothing; moving to it
    // from a company with a logo leaves no stale picture behind.
    void unreadableLogoShowsNoPicture()
    {
        QFETCH(QString, window);
        QFETCH(QString, path);
        openDatabase();
        // G01 sorts first and is shown on opening; moving to G02 then has to clear its picture.
        insert(window, u"G01"_s, u"with logo"_s, u" "_s + file(u"logo.jpg"_s) + u"  "_s);
        insert(window, u"G02"_s, u"unreadable"_s, file(path));
        openWindow(window);
        QVERIFY(pictureShown()); // blanks around the path are no part of the name
        QVERIFY(WindowDriver::click(m_window, u"cmdnext"_s));
        QCOMPARE(WindowDriver::text(m_window, u"Text(0)"_s), u"G02"_s);
        QVERIFY(!pictureShown());
        // Forces a paint of the empty picture box while G02 is shown.
        m_window->repaint();

        // Chosen in the dialog, it shows no picture either, and is kept as chosen.
        QVERIFY(WindowDriver::click(m_window, u"cmdqd"_s));
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        m_prompter->answerPath(file(path));
        QVERIFY(WindowDriver::click(m_window, u"Command1"_s));
        QVERIFY(!pictureShown());
        QCOMPARE(logoPath(), file(path));
        QVERIFY(m_prompter->messages().isEmpty());
    }

    void clearingTheLogo_data() { addWindowRows(); }

    void clearingTheLogo()
    {
        QFETCH(QString, window);
        openDatabase();
        insert(window, u"G01"_s, u"Northwind"_s, file(u"logo.jpg"_s));
        openWindow(window);
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        QVERIFY(WindowDriver::click(m_window, u"Command2"_s));
        // Clearing writes the window's own cleared value: an empty string in the own-company
        // window, a single blank in the other two.
        QCOMPARE(logoPath(), windowInfo(window).clearedPath);
        QVERIFY(!pictureShown());
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY(!editing());
        // The brackets make a stored blank visible; NULL and an empty string both read as [].
        QCOMPARE(stored(window, u"'[' || coalesce(logo, '') || ']'"_s),
            u"["_s + windowInfo(window).clearedPath + u"]"_s);
    }

    void logoControlsOnlyActWhileEditing_data() { addWindowRows(); }

    // The set-logo and clear-logo buttons do nothing while browsing; a click on the picture sets the
    // logo in the own-company window only, and there only while editing.
    void logoControlsOnlyActWhileEditing()
    {
        QFETCH(QString, window);
        openDatabase();
        insert(window, u"G01"_s, u"Northwind"_s, file(u"logo.jpg"_s));
        openWindow(window);
        // While browsing, both logo buttons and a picture click must open no dialog and leave the
        // logo as loaded.
        QVERIFY(WindowDriver::click(m_window, u"Command2"_s));
        QVERIFY(WindowDriver::click(m_window, u"Command1"_s));
        auto *picture = WindowDriver::get<QLabel>(m_window, u"Image1"_s);
        QTest::mouseClick(picture, Qt::LeftButton);
        QCOMPARE(fileDialogs(), 0);
        QCOMPARE(logoPath(), file(u"logo.jpg"_s));
        QVERIFY(pictureShown());

        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        m_prompter->answerPath(file(u"logo.bmp"_s));
        QTest::mouseClick(picture, Qt::LeftButton);
        // After Cmdedit an answer is queued; only the own-company window opens the dialog on a
        // picture click and takes logo.bmp, the others leave the answer unused and keep logo.jpg.
        const bool sets = windowInfo(window).pictureClickSets;
        QCOMPARE(fileDialogs(), sets ? 1 : 0);
        QCOMPARE(logoPath(), file(sets ? u"logo.bmp"_s : u"logo.jpg"_s));
    }

    void blanksForEmptyFields_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("code");
        // Each expected string has one bracket per listed column, in order: [  ] for two blanks
        // written by OK, [~] for a NULL left alone.
        QTest::newRow("own company: names, addresses and telephone; not fax, e-mail, bank")
            << u"sys_gssz"_s
            << u"e_gsmc, gsdz, e_gsdz, gs_phone, gs_fax, gs_email, bgbm, bank_name, gsxz, logo"_s
            << u"[  ][  ][  ][  ][~][~][~][~][~][  ]"_s << QString();
        QTest::newRow("shipping company: English name, address and remarks; not telephone or contact")
            << u"Sys_CwGs_ZL"_s << u"ywmc, dizhi, beizhu, phone, fax, dzyx, lxr, yzbm, dbgh, logo"_s
            << u"[  ][  ][  ][~][~][~][~][~][~][  ]"_s << u"P0001"_s;
        QTest::newRow("trucking company: the same as shipping")
            << u"Sys_TcGs_Set"_s << u"ywmc, dizhi, beizhu, phone, fax, dzyx, lxr, yzbm, dbgh, logo"_s
            << u"[  ][  ][  ][~][~][~][~][~][~][  ]"_s << u"P0001"_s;
    }

    // Add leaves the focus where it was and proposes a code only in the shipping and trucking
    // windows; OK fills the named empty fields with two blanks, and a new logo path is two blanks.
    void blanksForEmptyFields()
    {
        QFETCH(QString, window);
        QFETCH(QString, columns);
        QFETCH(QString, code);
        openDatabase();
        openWindow(window);
        QWidget *focused = WindowDriver::find(m_window, u"Text(1)"_s);
        focused->setFocus();
        // addRecord is called directly rather than through a button, and the focus must stay on
        // Text(1) where it was put.
        m_window->addRecord();
        QVERIFY(editing());
        QCOMPARE(m_window->focusWidget(), focused);
        // The code field shows the proposed code: empty in the own-company window, so the test
        // types one, and P0001 in the others on an empty table.
        QCOMPARE(WindowDriver::text(m_window, u"Text(0)"_s), code);
        if (code.isEmpty())
            QVERIFY(WindowDriver::type(m_window, u"Text(0)"_s, u"G01"_s));
        QVERIFY(WindowDriver::type(m_window, u"Text(1)"_s, u"Northwind"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY(!editing());
        QStringList bracketed;
        // Builds one SQL expression concatenating every column as '[' value ']', with '~' for
        // NULL, and compares the whole row with expected.
        for (const QString &column : columns.split(u", "_s))
            bracketed.append(u"'[' || coalesce("_s + column + u", '~') || ']'"_s);
        QTEST(stored(window, bracketed.join(u" || "_s)), "expected");
    }

    // The company kind is never locked: changed while browsing, it is stored when the window moves
    // off the record.
    void companyKindChangedWhileBrowsing()
    {
        openDatabase();
        insert(u"sys_gssz"_s, u"G01"_s, u"first"_s, QVariant());
        insert(u"sys_gssz"_s, u"G02"_s, u"second"_s, QVariant());
        openWindow(u"sys_gssz"_s);
        // While browsing, the text fields are read-only but the kind combo stays enabled and
        // accepts a value.
        QVERIFY(!editing());
        QVERIFY(WindowDriver::isEnabled(m_window, u"Combo1"_s));
        QVERIFY(WindowDriver::get<QLineEdit>(m_window, u"Text(2)"_s)->isReadOnly());
        QVERIFY(WindowDriver::type(m_window, u"Combo1"_s, u"民营"_s));
        QVERIFY(WindowDriver::click(m_window, u"cmdnext"_s));
        // Only G01, shown when the kind was changed, gets it; G02 stays NULL, so the ordered read
        // gives the kind, then ~.
        QCOMPARE(stored(u"sys_gssz"_s, u"coalesce(gsxz, '~')"_s), u"民营,~"_s);
    }

    // Closing the window is moving off the record too: the changed kind is stored, never dropped.
    // When it cannot be stored the operator is asked whether to give it up.
    void companyKindChangedWhileBrowsingIsStoredOnClose()
    {
        openDatabase();
        insert(u"sys_gssz"_s, u"G01"_s, u"first"_s, QVariant());
        openWindow(u"sys_gssz"_s);
        QVERIFY(WindowDriver::type(m_window, u"Combo1"_s, u"民营"_s));
        QVERIFY(WindowDriver::click(m_window, u"Cmdreturn"_s));
        QTRY_VERIFY(m_window.isNull());
        // The kind is saved on close without any message.
        QCOMPARE(stored(u"sys_gssz"_s, u"coalesce(gsxz, '~')"_s), u"民营"_s);
        QCOMPARE(m_prompter->messages().size(), 0);

        openWindow(u"sys_gssz"_s);
        QVERIFY(WindowDriver::type(m_window, u"Combo1"_s, u"国营"_s));
        // Someone else changes the kind meanwhile.
        QVERIFY(m_db->exec(u"update "_s + windowInfo(u"sys_gssz"_s).table + u" set gsxz = '三资'"_s));
        m_prompter->answer(PromptAnswer::Ok); // the failure
        m_prompter->answer(PromptAnswer::No); // keep the change
        QVERIFY(WindowDriver::click(m_window, u"Cmdreturn"_s));
        QVERIFY(!m_window.isNull()); // kept open with the change
        QCOMPARE(m_prompter->messages().size(), 2); // the failure, then the question
        // The question comes with message style 36; answering No keeps the window open with the
        // typed kind.
        QCOMPARE(m_prompter->messages().last().style, 36);
        QCOMPARE(WindowDriver::text(m_window, u"Combo1"_s), u"国营"_s);
        m_prompter->answer(PromptAnswer::Ok);
        m_prompter->answer(PromptAnswer::Yes); // give it up
        QVERIFY(WindowDriver::click(m_window, u"Cmdreturn"_s));
        QTRY_VERIFY(m_window.isNull());
        // Giving the change up closes the window and leaves the other writer's value in the table.
        QCOMPARE(stored(u"sys_gssz"_s, u"coalesce(gsxz, '~')"_s), u"三资"_s);
    }

    void refusedSaveKeepsTheTypedRecord_data() { addWindowRows(); }

    // A record the database refuses is reported and stays on screen as typed, in Editing; the
    // shipping and trucking windows once went back to browsing in silence as if it had been saved.
    void refusedSaveKeepsTheTypedRecord()
    {
        QFETCH(QString, window);
        openDatabase();
        const QString table = windowInfo(window).table;
        // SQLite cannot add a check constraint to an existing table, so a trigger raises the
        // refusal there; other backends get a check constraint. Either way an insert with gsmc
        // 'BAD' fails.
        if (m_db->backend() == TestDatabase::Backend::Sqlite)
            QVERIFY(m_db->exec(u"create trigger refuse_bad before insert on "_s + table
                + u" when new.gsmc = 'BAD' begin select raise(abort, 'refused'); end"_s));
        else
            QVERIFY(m_db->exec(
                u"alter table "_s + table + u" add constraint refuse_bad check (gsmc <> 'BAD')"_s));
        openWindow(window);
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QVERIFY(WindowDriver::type(m_window, u"Text(0)"_s, u"G01"_s));
        QVERIFY(WindowDriver::type(m_window, u"Text(1)"_s, u"BAD"_s));
        QVERIFY(WindowDriver::type(m_window, u"Text(6)"_s, u"kept"_s));
        m_prompter->answerPath(file(u"logo.jpg"_s));
        QVERIFY(WindowDriver::click(m_window, u"Command1"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));

        QCOMPARE(m_prompter->messages().size(), 1);
        // A rule of our own says its words; the server's constraint is told in the window's words.
        if (m_db->backend() == TestDatabase::Backend::Sqlite) {
            QCOMPARE(m_prompter->messages().first().style, 0);
        } else {
            QCOMPARE(m_prompter->messages().first().style, 16);
            QCOMPARE(m_prompter->lastMessage(), u"该记录的内容不符合要求，未能保存，请核对后再确认。"_s);
        }
        QVERIFY(editing());
        QCOMPARE(WindowDriver::text(m_window, u"Text(1)"_s), u"BAD"_s);
        QCOMPARE(WindowDriver::text(m_window, u"Text(6)"_s), u"kept"_s);
        QCOMPARE(logoPath(), file(u"logo.jpg"_s));
        QVERIFY(pictureShown());
        // close() is refused while the unsaved record is pending, and nothing reached the table.
        QVERIFY(!m_window->close());
        QCOMPARE(stored(window, u"gsbh"_s), QString());

        QVERIFY(WindowDriver::type(m_window, u"Text(1)"_s, u"GOOD"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY(!editing());
        // Saving GOOD stores the typed fax as well, read from the fax column, whose name differs
        // between the tables.
        QCOMPARE(stored(window, u"gsmc || '|' || "_s + windowInfo(window).faxColumn), u"GOOD|kept"_s);
    }

    void eachWindowsOwnDesign_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("firstFocus");
        QTest::addColumn<QStringList>("enterFrom"); // "from>to", browsing
        QTest::addColumn<bool>("highlighted");
        QTest::addColumn<bool>("movable");
        QTest::addColumn<QStringList>("listHeadings");

        QTest::newRow("shipping") << u"Sys_CwGs_ZL"_s << u"船务公司资料录入"_s << u"Text(0)"_s
                                  << QStringList { u"Text(0)>Text(1)"_s, u"Text(3)>Text(5)"_s,
                                         u"Text(10)>Text(4)"_s, u"Text(4)>Cmdreturn"_s }
                                  << false << false << QStringList { u"船公司编号"_s, u"船公司名称"_s };
        QTest::newRow("trucking") << u"Sys_TcGs_Set"_s << u"拖车公司资料设置"_s << u"Command2"_s
                                  << QStringList { u"Text(10)>Text(9)"_s, u"Text(5)>Text(0)"_s,
                                         u"Text(1)>cmdmd"_s, u"Text(4)>TDBGrid3"_s }
                                  << true << true << QStringList { u"拖车公司编号"_s, u"拖车公司名称"_s };
        QTest::newRow("own companies") << u"sys_gssz"_s << u"公司名称设置"_s << u"Text(0)"_s
                                       << QStringList { u"Text(6)>Text(8)"_s, u"Text(8)>Text(14)"_s,
                                              u"Text(12)>Text(13)"_s, u"Text(20)>Combo1"_s }
                                       << false << false << QStringList { u"公司编号"_s, u"公司名称"_s };
    }

    void eachWindowsOwnDesign()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, enterFrom);
        QFETCH(bool, highlighted);
        QFETCH(bool, movable);
        QFETCH(QStringList, listHeadings);
        openDatabase();
        insert(window, u"P0001"_s, u"first"_s, QVariant());
        openWindow(window);
        QTEST(m_window->windowTitle(), "title");
        QTEST(WindowDriver::focusName(), "firstFocus");
        for (const QString &step : enterFrom) {
            // Each step presses Return in the control before '>' and expects the focus to land on
            // the control after it.
            QVERIFY(WindowDriver::key(m_window, step.section(u'>', 0, 0), Qt::Key_Return));
            QCOMPARE(WindowDriver::focusName(), step.section(u'>', 1));
        }

        const QColor highlight = RecordForm::highlightColor();
        QWidget *label = WindowDriver::find(m_window, u"Label1(0)"_s);
        QWidget *code = WindowDriver::find(m_window, u"Text(0)"_s);
        // Only the trucking window colours the first label and the code text with the highlight
        // colour; all three give the code field the same base colour.
        QCOMPARE(label->palette().color(QPalette::WindowText) == highlight, highlighted);
        QCOMPARE(code->palette().color(QPalette::Text) == highlight, highlighted);
        QCOMPARE(code->palette().color(QPalette::Base), QColor(0xc0, 0xff, 0xff));
        QCOMPARE(m_window->isMovable(), movable);

        auto *list = WindowDriver::get<QTableView>(m_window, u"TDBGrid3"_s);
        QStringList headings;
        for (int i = 0; i < list->model()->columnCount(); ++i)
            headings.append(list->model()->headerData(i, Qt::Horizontal).toString());
        QCOMPARE(headings, listHeadings);
    }

    // Each of the company tables numbers its own codes; the ports' "P" codes do not count.
    void proposedCodes_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("shipping after P0041") << u"Sys_CwGs_ZL"_s << u"P0042"_s;
        QTest::newRow("trucking after P0999") << u"Sys_TcGs_Set"_s << u"P1000"_s;
    }

    void proposedCodes()
    {
        QFETCH(QString, window);
        openDatabase();
        // P0041 gives P0042 in the shipping window and P0999 carries to P1000 in the trucking one;
        // neither table's code changes the other's proposal.
        insert(u"Sys_CwGs_ZL"_s, u"P0041"_s, u"carrier"_s, QVariant());
        insert(u"Sys_TcGs_Set"_s, u"P0999"_s, u"haulier"_s, QVariant());
        QVERIFY(m_db->exec(u"insert into sys_gksz (gkbh, gkmc) values ('P5000', 'port')"_s));
        openWindow(window);
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QTEST(WindowDriver::text(m_window, u"Text(0)"_s), "proposed");
    }
};

QTEST_MAIN(tst_Companies)
#include "tst_companies.moc"
