/*
 * Drives the backup and restore windows end to end against a scratch SQLite database, with a
 * ScriptedPrompter that records every message and request and answers questions as scripted
 * beforehand. init gives each test function a fresh database, makes its folder the tool folder,
 * sends leftover notes to a temporary folder and clears the global BackupMode. cleanup closes
 * every registered window and drops the shared connection before that database goes. Most tests
 * type the connection values into Formmain through fillIn, open work windows from it and start
 * their jobs through runAndWait. The name rule and the choice of restore file are checked directly
 * from data tables.
 */
#include "backup/backupfile.h"
#include "backup/backupname.h"
#include "backup/backupworkwindow.h"
#include "backup/formmain.h"
#include "backup/leftoverfiles.h"
#include "backup/sj_bf_form.h"
#include "backup/sj_hf_form.h"
#include "backup/talliskglobals.h"
#include "platform/db/sql.h"
#include "platform/ui/filelist.h"
#include "platform/ui/windowregistry.h"
#include "tests/backup/backuptestdatabase.h"
#include "tests/backup/nonregularfile.h"
#include "tests/support/scriptedprompter.h"
#include "tests/support/windowdriver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

// Holds one database per test function and one notes folder for the whole run.
class tst_TalliskWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void nameRule_data();
    void nameRule();
    void restoreReadsTheFileChosen_data();
    void restoreReadsTheFileChosen();
    void mainWindowTestsTheConnection();
    void workWindowsActOnlyInTheirMode();
    void backupAsksBeforeReplacingAFile();
    void backupRefusesATargetThatIsNotAFile_data();
    void backupRefusesATargetThatIsNotAFile();
    void restoreAsksNamingDatabaseAndFile();
    void newFolderIsMadeInTheCurrentOne();
    void everyRestoreKeepsTheDatabaseItReplaces();

private:
    // Types the four values into the main window.
    void fillIn(Formmain &main, const QString &database, const QString &password = QString());
    // Clicks a work window's action and waits until its job has ended.
    bool runAndWait(QWidget *window);

    // Rebuilt in init and reset in cleanup, after the windows and the shared connection are gone.
    std::unique_ptr<BackupTestDatabase> m_database;
    // Created once with the object, so every test function shares one notes folder.
    QTemporaryDir m_notes;
};

void tst_TalliskWindows::init()
{
    m_database = std::make_unique<BackupTestDatabase>(TestDatabase::Backend::Sqlite);
    QVERIFY(m_database->isValid());
    // Work windows start in this folder, as workWindowsActOnlyInTheirMode checks through folder().
    setToolFolder(m_database->folder());
    LeftoverFiles::setNotesFolder(m_notes.path());
    // BackupMode is global and earlier functions leave it set, while work windows act only in
    // their own mode.
    BackupMode.clear();
}

void tst_TalliskWindows::cleanup()
{
    // The order is windows first, then the shared connection, then the object that owns the
    // database file.
    WindowRegistry::instance().closeAll();
    replaceServerConnection(Database());
    m_database.reset();
}

void tst_TalliskWindows::fillIn(Formmain &main, const QString &database, const QString &password)
{
    // Blanks only, so the server name ends up empty. The login " operator " is stored trimmed as
    // "operator".
    QVERIFY(WindowDriver::type(&main, u"Text1"_s, u"  "_s));
    QVERIFY(WindowDriver::type(&main, u"Text2"_s, database));
    QVERIFY(WindowDriver::type(&main, u"Text3"_s, u" operator "_s));
    QVERIFY(WindowDriver::type(&main, u"Text4"_s, password));
}

bool tst_TalliskWindows::runAndWait(QWidget *window)
{
    // Any window that is not a BackupWorkWindow fails at once.
    auto *work = qobject_cast<BackupWorkWindow *>(window);
    if (!work)
        return false;
    // The spy is made before the click, so a job that ends quickly still counts.
    QSignalSpy ended(work, &BackupWorkWindow::workFinished);
    if (!WindowDriver::click(window, u"Cmd_export"_s))
        return false;
    // While the job runs the progress shows and the window cannot be closed or act again.
    if (!work->isBusy() || !WindowDriver::find(window, u"Progress"_s)->isVisible()
        || WindowDriver::isEnabled(window, u"Cmd_export"_s) || work->close())
        return false;
    // A work window may delete itself when its job succeeds. A null guard then counts as "not
    // busy".
    const QPointer<BackupWorkWindow> guard(work);
    // Waits up to 60 seconds for workFinished.
    return ended.wait(60000) && (!guard || !guard->isBusy());
}

void tst_TalliskWindows::nameRule_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");

    // ".dat" is cut only in lower case. "sales.DAT" stays whole and gets ".dat" added, giving
    // "/data/sales.DAT.dat".
    QTest::newRow("plain name") << u"sales"_s << u"/data"_s << u"sales"_s << u"/data/sales.dat"_s;
    QTest::newRow("lower-case .dat is cut") << u"sales.dat"_s << u"/data"_s << u"sales"_s << u"/data/sales.dat"_s;
    QTest::newRow("upper-case .DAT stays") << u"sales.DAT"_s << u"/data"_s << u"sales.DAT"_s
                                           << u"/data/sales.DAT.dat"_s;
    // A bare ".dat" is kept, since cutting it would leave no name.
    QTest::newRow("bare .dat stays") << u".dat"_s << u"/data"_s << u".dat"_s << u"/data/.dat.dat"_s;
    QTest::newRow("blanks around are trimmed") << u"  x.dat  "_s << u"/data"_s << u"x"_s << u"/data/x.dat"_s;
    // The name trims to empty, and the file is then just the extension, "/data/.dat".
    QTest::newRow("blanks only are empty") << u"   "_s << u"/data"_s << QString() << u"/data/.dat"_s;
    // Under "/" no second separator is added, giving "/x.dat" rather than "//x.dat".
    QTest::newRow("root folder takes no separator") << u"x"_s << u"/"_s << u"x"_s << u"/x.dat"_s;
    QTest::newRow("chinese name") << u"备份 一月"_s << u"/home/王"_s << u"备份 一月"_s << u"/home/王/备份 一月.dat"_s;
}

void tst_TalliskWindows::nameRule()
{
    QFETCH(QString, typed);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, file);
    QCOMPARE(BackupName::fromTyped(typed), name);
    // filePath joins folder, trimmed name and ".dat". Both checks go through fromTyped first, as
    // the windows do.
    QCOMPARE(BackupName::filePath(folder, BackupName::fromTyped(typed)), file);
}

void tst_TalliskWindows::restoreReadsTheFileChosen_data()
{
    // Entries ending in "/" are made as folders and the rest as empty files.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");

    // A file with ".dat" added is preferred to the bare name, so typing "x" reads "x.dat" even
    // though "x" exists.
    QTest::newRow("name without extension") << QStringList { u"x.dat"_s, u"x"_s } << u"x"_s << u"x.dat"_s;
    QTest::newRow("name with .dat") << QStringList { u"x.dat"_s } << u"x.dat"_s << u"x.dat"_s;
    QTest::newRow("picked .DAT file is read as it is") << QStringList { u"x.DAT"_s } << u"x.DAT"_s << u"x.DAT"_s;
    // The backup of "x.DAT" is stored as "x.DAT.dat", and that file wins over the picked "x.DAT".
    QTest::newRow("backup made under a .DAT name") << QStringList { u"x.DAT"_s, u"x.DAT.dat"_s } << u"x.DAT"_s
                                                   << u"x.DAT.dat"_s;
    QTest::newRow("picked file without extension") << QStringList { u"monday"_s } << u" monday "_s << u"monday"_s;
    // With nothing on disk, the path the backup would have had is returned, so the missing file
    // can be named.
    QTest::newRow("nothing there names the backup file") << QStringList {} << u"y"_s << u"y.dat"_s;
    // The folder is returned as found, and the restore refuses it later.
    QTest::newRow("a folder of the name is taken, to be refused") << QStringList { u"z/"_s } << u"z"_s << u"z"_s;
}

void tst_TalliskWindows::restoreReadsTheFileChosen()
{
    QFETCH(QStringList, files);
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    QTemporaryDir folder;
    for (const QString &name : std::as_const(files)) {
        if (name.endsWith(u'/')) {
            QVERIFY(QDir(folder.path()).mkdir(name.chopped(1)));
            continue;
        }
        // Opening for writing creates an empty file, which QFile closes when it goes out of scope.
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(SJ_Hf_Form::chosenFile(folder.path(), typed), folder.filePath(chosen));
}

void tst_TalliskWindows::mainWindowTestsTheConnection()
{
    ScriptedPrompter prompter;
    Formmain main;
    QCOMPARE(main.windowTitle(), u"数据库备份与恢复工具"_s);
    QCOMPARE(WindowDriver::text(&main, u"Label2"_s), u"Selvane数据库工具"_s);
    QVERIFY(WindowDriver::find(&main, u"Picture1"_s));
    // Each button is paired by position with its expected caption.
    const QStringList buttons { u"Command4"_s, u"Command2"_s, u"Command3"_s, u"Command1"_s };
    const QStringList captions { u"试连"_s, u"恢复"_s, u"备份"_s, u"退出"_s };
    for (int i = 0; i < buttons.size(); ++i)
        QCOMPARE(WindowDriver::text(&main, buttons.at(i)), captions.at(i));
    QCOMPARE(WindowDriver::get<QLineEdit>(&main, u"Text4"_s)->echoMode(), QLineEdit::Password);

    // The database name and password are padded with blanks. The globals checked below must hold
    // them trimmed.
    fillIn(main, u" "_s + m_database->settings().database + u" "_s, u" secret "_s);
    QVERIFY(WindowDriver::click(&main, u"Command4"_s));
    QCOMPARE(prompter.lastMessage(), u"连接成功 ！"_s);
    QCOMPARE(prompter.messages().last().style, 64);
    QCOMPARE(prompter.messages().last().title, u"系统提示"_s);
    QCOMPARE(ServerName, QString());
    QCOMPARE(DatabaseName, m_database->settings().database);
    QCOMPARE(LoginName, u"operator"_s);
    QCOMPARE(LoginPassword, u"secret"_s);
    // Testing the connection leaves the mode unset.
    QCOMPARE(BackupMode, QString());

    // A database file that is not there is not created by the test.
    fillIn(main, u"missing"_s);
    // "missing" names a database file that does not exist.
    QVERIFY(WindowDriver::click(&main, u"Command4"_s));
    QCOMPARE(prompter.lastMessage(), u"服务器设置有问题，请重新核对。"_s);
    QCOMPARE(prompter.messages().last().style, 64);
    QVERIFY(!QFileInfo::exists(m_database->folder() + u"/missing.db"_s));
}

void tst_TalliskWindows::workWindowsActOnlyInTheirMode()
{
    ScriptedPrompter prompter;
    Formmain main;
    fillIn(main, m_database->settings().database);
    // Command3 opens the backup window and sets BackupMode to the backup mode.
    QVERIFY(WindowDriver::click(&main, u"Command3"_s));
    QCOMPARE(BackupMode, u"备份"_s);
    // Held as a QPointer so the window deleting itself can be seen later.
    QPointer<QWidget> backup = WindowRegistry::instance().existing(u"SJ_BF_Form"_s);
    QVERIFY(backup);
    QCOMPARE(backup->windowTitle(), u"数据备份"_s);
    QCOMPARE(WindowDriver::text(backup, u"Label1"_s), u"输入文件名称(扩展名默认*.DAT):"_s);
    QCOMPARE(qobject_cast<SJ_BF_Form *>(backup.data())->folder(), m_database->folder());
    QVERIFY(WindowDriver::type(backup, u"Text1"_s, u"week.dat"_s));

    // Opening the restore window switches the global mode, and the backup window stays open.
    QVERIFY(WindowDriver::click(&main, u"Command2"_s));
    QCOMPARE(BackupMode, u"恢复"_s);
    QPointer<QWidget> restore = WindowRegistry::instance().existing(u"SJ_Hf_Form"_s);
    QVERIFY(restore);
    QCOMPARE(restore->windowTitle(), u"数据库恢复"_s);
    QCOMPARE(WindowDriver::text(restore, u"Label1"_s), u"恢复文件名称"_s);

    // The backup window does nothing while the restore window was opened last.
    QVERIFY(WindowDriver::click(backup, u"Cmd_export"_s));
    // Neither a message nor a question is recorded, and no file is written.
    QCOMPARE(prompter.requests().size(), 0);
    QVERIFY(!QFileInfo::exists(m_database->folder() + u"/week.dat"_s));

    // The restore window acts: an empty name is asked for.
    QVERIFY(WindowDriver::click(restore, u"Cmd_export"_s));
    QCOMPARE(prompter.lastMessage(), u"请输入文件名"_s);
    QCOMPARE(prompter.messages().last().style, 32);

    // 备份 again brings the same window forward with its name, and now it acts.
    QVERIFY(WindowDriver::click(&main, u"Command3"_s));
    // The registry hands back the window already open rather than a new one.
    QCOMPARE(WindowRegistry::instance().existing(u"SJ_BF_Form"_s), backup.data());
    QCOMPARE(WindowDriver::text(backup, u"Text1"_s), u"week.dat"_s);
    prompter.clear();
    // With the mode back on backup, the restore window is now the inert one.
    QVERIFY(WindowDriver::click(restore, u"Cmd_export"_s));
    QCOMPARE(prompter.requests().size(), 0);
    QVERIFY(runAndWait(backup));
    QCOMPARE(prompter.lastMessage(), u"备份完毕!"_s);
    QCOMPARE(prompter.messages().last().style, 64);
    // A non-empty file shows the backup really wrote data.
    QVERIFY(QFileInfo(m_database->folder() + u"/week.dat"_s).size() > 0);
    // After a successful job the window closes and is deleted.
    QTRY_VERIFY(!backup);

    // A failure is told with its reason and the window stays open.
    QVERIFY(WindowDriver::click(&main, u"Command3"_s));
    // The earlier window is gone, so this is a new one with an empty name.
    backup = WindowRegistry::instance().existing(u"SJ_BF_Form"_s);
    QCOMPARE(WindowDriver::text(backup, u"Text1"_s), QString());
    fillIn(main, u"missing"_s);
    // Command3 is clicked again after the new values are typed, and the backup then fails on the
    // missing database.
    QVERIFY(WindowDriver::click(&main, u"Command3"_s));
    QVERIFY(WindowDriver::type(backup, u"Text1"_s, u"lost"_s));
    QVERIFY(runAndWait(backup));
    QVERIFY(prompter.lastMessage().startsWith(u"备份失败"_s));
    QVERIFY(prompter.lastMessage().contains(u"missing.db"_s));
    QVERIFY(backup && backup->isVisible());
    // A failed backup leaves no file of the typed name.
    QVERIFY(!QFileInfo::exists(m_database->folder() + u"/lost.dat"_s));
}

void tst_TalliskWindows::backupAsksBeforeReplacingAFile()
{
    ScriptedPrompter prompter;
    Formmain main;
    fillIn(main, m_database->settings().database);
    // A four-byte file already sits where the backup will go.
    const QString file = m_database->folder() + u"/old.dat"_s;
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("kept");
    old.close();

    auto *backup = main.openBackup();
    QVERIFY(WindowDriver::type(backup, u"Text1"_s, u"old"_s));
    // The scripted "No" is consumed by the question whether to replace the file.
    prompter.answer(PromptAnswer::No);
    QVERIFY(WindowDriver::click(backup, u"Cmd_export"_s));
    // Only the question is recorded. Nothing follows a refusal.
    QCOMPARE(prompter.messages().size(), 1);
    QVERIFY(prompter.lastMessage().contains(file));
    QCOMPARE(prompter.messages().last().style, 36);
    // Still the four bytes "kept".
    QCOMPARE(QFileInfo(file).size(), 4);

    prompter.answer(PromptAnswer::Yes);
    QVERIFY(runAndWait(backup));
    QCOMPARE(prompter.lastMessage(), u"备份完毕!"_s);
    // Now larger than the four bytes it held.
    QVERIFY(QFileInfo(file).size() > 4);
}

void tst_TalliskWindows::backupRefusesATargetThatIsNotAFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe") << u"pipe"_s;
    QTest::newRow("symbolic link to a file") << u"link to file"_s;
    QTest::newRow("symbolic link to nowhere") << u"link to nowhere"_s;
    QTest::newRow("device node") << u"device"_s;
    QTest::newRow("folder") << u"folder"_s;
}

void tst_TalliskWindows::backupRefusesATargetThatIsNotAFile()
{
    QFETCH(QString, kind);
    // Making a device node needs effective user id 0.
    if (kind == u"device" && ::geteuid() != 0)
        QSKIP("only the super-user can make a device node");
    ScriptedPrompter prompter;
    Formmain main;
    fillIn(main, m_database->settings().database);
    const QString file = m_database->folder() + u"/special.dat"_s;
    QString why;
    // On failure, make fills why, which is then shown with the failed check.
    QVERIFY2(NonRegularFile::make(kind, file, &why), qPrintable(why));
    // Kept so the node can be shown to be untouched afterwards.
    const QString before = NonRegularFile::describe(file);

    auto *backup = qobject_cast<SJ_BF_Form *>(main.openBackup());
    QVERIFY(WindowDriver::type(backup, u"Text1"_s, u"special"_s));
    // The "Yes" is queued but never used, because no question is asked.
    prompter.answer(PromptAnswer::Yes);
    QVERIFY(WindowDriver::click(backup, u"Cmd_export"_s));
    // Told why, in place of the question whether to replace it; nothing is started.
    QCOMPARE(prompter.messages().size(), 1);
    QCOMPARE(prompter.lastMessage(),
        u"%1 不是文件（而是文件夹、管道、设备或符号链接），不能用来存放备份，它没有被改动。"_s.arg(file));
    QCOMPARE(prompter.messages().last().style, 48);
    // No job was started.
    QVERIFY(!backup->isBusy());
    QCOMPARE(NonRegularFile::describe(file), before);
    // System is included so that pipes and devices named "*.part" would also be listed.
    QCOMPARE(QDir(m_database->folder()).entryList({ u"*.part"_s }, QDir::AllEntries | QDir::System),
        QStringList());
}

void tst_TalliskWindows::restoreAsksNamingDatabaseAndFile()
{
    ScriptedPrompter prompter;
    Formmain main;
    fillIn(main, m_database->settings().database);
    // The state to come back to after the restore.
    const auto atBackup = m_database->snapshot();
    auto *backup = main.openBackup();
    QVERIFY(WindowDriver::type(backup, u"Text1"_s, u"monday"_s));
    QVERIFY(runAndWait(backup));
    // Emptying sys_jldw makes the current state differ from the backup.
    QVERIFY(m_database->exec({ u"delete from sys_jldw"_s }));
    const auto changed = m_database->snapshot();

    QPointer<QWidget> restore = main.openRestore();
    auto *files = WindowDriver::get<FileList>(restore, u"File1"_s);
    QVERIFY(files);
    const QList<QListWidgetItem *> found = files->findItems(u"monday.dat"_s, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    // A click on a list entry copies its name into Text1.
    emit files->itemClicked(found.first());
    QCOMPARE(WindowDriver::text(restore, u"Text1"_s), u"monday.dat"_s);

    // No at the question changes nothing.
    prompter.clear();
    prompter.answer(PromptAnswer::No);
    QVERIFY(WindowDriver::click(restore, u"Cmd_export"_s));
    QCOMPARE(prompter.messages().size(), 1);
    QCOMPARE(prompter.messages().last().style, 36);
    // The question names both the backup file and the database file it would replace.
    QVERIFY(prompter.lastMessage().contains(m_database->folder() + u"/monday.dat"_s));
    QVERIFY(prompter.lastMessage().contains(m_database->folder() + u"/test.db"_s));
    // Answering "No" leaves the changed data in place.
    QCOMPARE(m_database->snapshot(), changed);

    prompter.answer(PromptAnswer::Yes);
    QVERIFY(runAndWait(restore));
    // The success names the file that keeps the database replaced.
    const QStringList kept = QDir(m_database->folder()).entryList({ u"test.db.*.bak"_s }, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(prompter.lastMessage(), u"恢复完毕!\n原数据库已保留为 %1/%2"_s.arg(m_database->folder(), kept.first()));
    // The data matches the state at the time of the backup.
    QCOMPARE(m_database->snapshot(), atBackup);
    QTRY_VERIFY(!restore);

    // A name with no file behind it is told, and nothing is asked.
    restore = main.openRestore();
    QVERIFY(WindowDriver::type(restore, u"Text1"_s, u"tuesday"_s));
    prompter.clear();
    QVERIFY(WindowDriver::click(restore, u"Cmd_export"_s));
    QCOMPARE(prompter.messages().size(), 1);
    // The message names the path with ".dat" added to the typed name.
    QVERIFY(prompter.lastMessage().contains(u"tuesday.dat"_s));

    // A folder of the name is told as not a file, not as missing, and nothing is asked.
    QVERIFY(QDir(m_database->folder()).mkdir(u"wednesday.dat"_s));
    QVERIFY(WindowDriver::type(restore, u"Text1"_s, u"wednesday"_s));
    prompter.clear();
    QVERIFY(WindowDriver::click(restore, u"Cmd_export"_s));
    QCOMPARE(prompter.messages().size(), 1);
    QCOMPARE(prompter.lastMessage(),
        u"%1/wednesday.dat 不是文件（而是文件夹、管道或设备），不能用来恢复，数据库未被改动。"_s.arg(m_database->folder()));
}

void tst_TalliskWindows::newFolderIsMadeInTheCurrentOne()
{
    ScriptedPrompter prompter;
    Formmain main;
    // No connection values are typed, since making a folder needs none.
    auto *backup = qobject_cast<SJ_BF_Form *>(main.openBackup());
    QVERIFY(backup);
    // The first request is cancelled. It is still recorded with its text and title, and no folder
    // is made.
    prompter.cancelNext();
    QVERIFY(WindowDriver::click(backup, u"Cmd_new"_s));
    QCOMPARE(prompter.requests().last().text, u"请输入新文件夹名"_s);
    QCOMPARE(prompter.requests().last().title, u"系统输入提示"_s);

    prompter.answerInput(u"月备份"_s);
    QVERIFY(WindowDriver::click(backup, u"Cmd_new"_s));
    // The new folder is made inside the current folder.
    QVERIFY(QFileInfo(m_database->folder() + u"/月备份"_s).isDir());
    // Making a folder does not move the window into it.
    QCOMPARE(backup->folder(), m_database->folder());
    QCOMPARE(prompter.messages().size(), 0);
}

void tst_TalliskWindows::everyRestoreKeepsTheDatabaseItReplaces()
{
    ScriptedPrompter prompter;
    Formmain main;
    fillIn(main, m_database->settings().database);
    auto *backup = main.openBackup();
    QVERIFY(WindowDriver::type(backup, u"Text1"_s, u"monday"_s));
    QVERIFY(runAndWait(backup));
    const QString file = m_database->folder() + u"/monday.dat"_s;
    const auto atBackup = m_database->snapshot();

    // Two restores in a row, each over a different state; the second from a backup of an earlier
    // version (no checksum), which is said before and after.
    const QStringList changes { u"delete from sys_jldw"_s, u"delete from sys_jldw where jlbh = '02'"_s };
    QStringList keptPaths;
    for (const QString &statement : changes) {
        QVERIFY(m_database->exec({ statement }));
        // True on the second pass only, once the first restore has kept a file.
        const bool earlier = !keptPaths.isEmpty();
        if (earlier)
            QVERIFY(QFile::resize(file, QFileInfo(file).size() - BackupFile::TrailerSize));
        QPointer<QWidget> restore = main.openRestore();
        QVERIFY(WindowDriver::type(restore, u"Text1"_s, u"monday"_s));
        prompter.clear();
        prompter.answer(PromptAnswer::Yes);
        QVERIFY(runAndWait(restore));
        // The warning comes before the run only when the trailer is missing.
        QCOMPARE(prompter.messages().first().text.startsWith(BackupFile::unverifiedWarning()), earlier);
        const QStringList lines = prompter.lastMessage().split(u'\n');
        QCOMPARE(lines.value(0), u"恢复完毕!"_s);
        QVERIFY2(lines.value(1).startsWith(u"原数据库已保留为 "_s), qPrintable(prompter.lastMessage()));
        // The text "原数据库已保留为 " is 8 characters plus a blank, so mid(9) leaves just the path.
        keptPaths << lines.value(1).mid(9);
        // Two lines after a verified file; a third line repeats the warning after an unverified
        // one.
        QCOMPARE(lines.size(), earlier ? 3 : 2);
        if (earlier)
            QCOMPARE(lines.value(2), BackupFile::unverifiedWarning());
        QCOMPARE(m_database->snapshot(), atBackup);
        QTRY_VERIFY(!restore);
    }

    // Both replaced databases are kept, each as it was, owner-only.
    QCOMPARE(keptPaths.size(), 2);
    // The two restores must not keep their databases under the same name.
    QVERIFY(keptPaths.at(0) != keptPaths.at(1));
    // The first kept copy had every row deleted (0). The second kept the rows left after deleting
    // '02' (2).
    const QList<int> rowsKept { 0, 2 };
    for (int i = 0; i < keptPaths.size(); ++i) {
        QVERIFY2(QFileInfo(keptPaths.at(i)).isFile(), qPrintable(keptPaths.at(i)));
        // With ReadUser and WriteUser masked off, exactly owner read and write must remain, with
        // nothing for group or others.
        QCOMPARE(QFile::permissions(keptPaths.at(i)) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Database kept = Database::openSqlite(keptPaths.at(i));
        QVERIFY(kept.isValid());
        QCOMPARE(Sql::scalar(kept, u"select count(*) from sys_jldw"_s).toInt(), rowsKept.at(i));
        kept.close();
    }
}

QTEST_MAIN(tst_TalliskWindows)
#include "tst_talliskwindows.moc"
