#include "backup/backupengine.h"
#include "backup/formmain.h"
#include "backup/leftoverfiles.h"
#include "backup/postgresbackupengine.h"
#include "backup/serverrestorenote.h"
#include "backup/talliskglobals.h"
#include "forms/recordform.h"
#include "frame/appglobals.h"
#include "frame/startup.h"
#include "frame/workarea.h"
#include "platform/db/connectionsettings.h"
#include "platform/db/restoreswap.h"
#include "platform/db/sql.h"
#include "platform/ui/windowregistry.h"
#include "settings/settingswindows.h"
#include "tests/backup/backuptestdatabase.h"
#include "tests/support/scriptedprompter.h"
#include "tests/support/windowdriver.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using Step = RestoreSwap::Step;

namespace {

// The id of a process that has ended.
QString endedProcess()
{
    QProcess ended;
    ended.start(u"true"_s, {});
    ended.waitForStarted();
    const qint64 pid = ended.processId();
    ended.waitForFinished();
    return QString::number(pid);
}

// Rows of the carrier table: how many carry the mark that tells the two states apart.
int marked(const QString &path)
{
    Database database = Database::openSqlite(path);
    const int count = Sql::scalar(database, u"select count(*) from sys_gksz where gkbh = 'NB'"_s).toInt();
    database.close();
    return count;
}

// The processes whose command line holds text.
QList<qint64> processesWith(const QString &text)
{
    QList<qint64> found;
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile commandLine(u"/proc/"_s + entry + u"/cmdline"_s);
        if (number && commandLine.open(QIODevice::ReadOnly)
            && QString::fromLocal8Bit(commandLine.readAll().replace('\0', ' ')).contains(text))
            found << pid;
    }
    return found;
}

// The sessions of pg_restore on the database.
int restoreSessions(const BackupTestDatabase &database)
{
    Database connection = database.open();
    const int count = Sql::scalar(connection,
        u"select count(*) from pg_stat_activity where datname = current_database() "
        "and application_name = 'pg_restore'"_s)
                          .toInt();
    connection.close();
    return count;
}

} // namespace

// A restore of the embedded database killed at each of its steps, and the next start of Tallisk
// or of Corvane: the database is whole, the one from before the restore or the restored one, and
// the start says which.
class tst_InterruptedRestore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Startup::setSplashPause(0); }
    void init();
    void cleanup();
    void nextStartFindsTheDatabaseWhole_data();
    void nextStartFindsTheDatabaseWhole();
    void startRefusesADatabaseLeftInPieces_data();
    void startRefusesADatabaseLeftInPieces();
    void serverRestoreEndsWithTheTool_data();
    void serverRestoreEndsWithTheTool();
    void serverRestoreIsToldAtTheConnection();
    void workstationOnAReplacedDatabase_data();
    void workstationOnAReplacedDatabase();

private:
    // Runs the start of the program named: Tallisk's settling of leftovers, or Corvane's start up to
    // its login (cancelled), or to its end when it does not reach the login. Returns the messages
    // shown.
    QStringList start(const QString &program, const QString &folder, const QString &database, bool reachesLogin);

    std::unique_ptr<BackupTestDatabase> m_database;
    std::unique_ptr<QTemporaryDir> m_files;
    std::unique_ptr<QTemporaryDir> m_notes;
};

void tst_InterruptedRestore::init()
{
    m_database = std::make_unique<BackupTestDatabase>(TestDatabase::Backend::Sqlite);
    QVERIFY(m_database->isValid());
    // An operator, so that Corvane's start ends at the login window.
    QVERIFY(m_database->exec({ u"insert into qv_pass (name, pass) values ('x', null)"_s }));
    m_files = std::make_unique<QTemporaryDir>();
    m_notes = std::make_unique<QTemporaryDir>();
    QVERIFY(m_files->isValid() && m_notes->isValid());
    LeftoverFiles::setNotesFolder(m_notes->path());
}

void tst_InterruptedRestore::cleanup()
{
    Database shared = Database::shared();
    shared.close();
}

QStringList tst_InterruptedRestore::start(
    const QString &program, const QString &folder, const QString &database, bool reachesLogin)
{
    if (program == u"tallisk")
        return LeftoverFiles::settleAtStart({ folder });
    setProgramFolder(folder);
    SettingsFile::write(SettingsFile::pathIn(folder), { QString(), database, QString(), QString() });
    ScriptedPrompter prompter;
    // The login window, once it is up, is cancelled: the start is over by then.
    if (reachesLogin)
        WindowDriver::whenModal<QDialog>([](QDialog *login) { QTest::keyClick(login, Qt::Key_Escape); });
    Startup::Main();
    QStringList shown;
    for (const PromptRequest &message : prompter.messages())
        shown << message.text;
    Database shared = Database::shared();
    shared.close();
    return shown;
}

void tst_InterruptedRestore::nextStartFindsTheDatabaseWhole_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("swap");
    QTest::addColumn<QString>("program");
    // Which database the live name holds after the start, and the words that say so (empty:
    // nothing to say, the restore was over).
    QTest::addColumn<bool>("restored");
    QTest::addColumn<QString>("told");

    struct Row
    {
        const char *name;
        Step step;
        const char *swap;
        bool restored;
        const char *told;
    };
    const Row rows[] = {
        { "copy written", Step::CopyWritten, "exchange", false, "已撤销" },
        { "copy checked", Step::CopyChecked, "exchange", false, "已撤销" },
        { "live database locked", Step::LiveLocked, "exchange", false, "已撤销" },
        { "plan written", Step::PlanWritten, "exchange", false, "已撤销" },
        { "names exchanged", Step::Exchanged, "exchange", true, "现已完成" },
        { "replaced database named", Step::KeptNamed, "exchange", true, "现已完成" },
        { "plan removed", Step::PlanRemoved, "exchange", true, "" },
        { "plan written", Step::PlanWritten, "link", false, "已撤销" },
        { "replaced database linked", Step::KeptLinked, "link", false, "已撤销" },
        { "copy renamed over the live name", Step::Replaced, "link", true, "现已完成" },
        { "plan removed", Step::PlanRemoved, "link", true, "" },
    };
    for (const char *program : { "tallisk", "corvane" }) {
        for (const Row &row : rows) {
            QTest::addRow("%s: %s, killed after %s", program, row.swap, row.name)
                << int(row.step) << QString::fromLatin1(row.swap) << QString::fromLatin1(program) << row.restored
                << QString::fromUtf8(row.told);
        }
    }
}

void tst_InterruptedRestore::nextStartFindsTheDatabaseWhole()
{
    QFETCH(int, step);
    QFETCH(QString, swap);
    QFETCH(QString, program);
    QFETCH(bool, restored);
    QFETCH(QString, told);

    const QString file = m_files->filePath(u"x.dat"_s);
    QString error;
    QVERIFY2(BackupEngine::create(m_database->settings(), m_database->folder())->backup(file, &error),
             qPrintable(error));
    const auto atBackup = m_database->snapshot();
    QVERIFY(m_database->exec({ u"insert into sys_gksz (gkbh, gkmc) values ('NB', '宁波')"_s }));
    const auto beforeRestore = m_database->snapshot();

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationDirPath() + u"/restorechild"_s,
        { m_database->folder(), m_database->settings().database, file, m_notes->path(), QString::number(step), swap });
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    const QString folder = m_database->folder();
    const QString live = QDir(folder).filePath(m_database->settings().database + u".db"_s);
    const QStringList shown = start(program, folder, m_database->settings().database, true);

    // The live name holds a whole database, the one the start says.
    QCOMPARE(marked(live), restored ? 0 : 1);
    QVERIFY(m_database->snapshot() == (restored ? atBackup : beforeRestore));
    if (told.isEmpty()) {
        QCOMPARE(shown, QStringList());
    } else {
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().contains(told) && shown.first().contains(live), qPrintable(shown.first()));
    }
    // Nothing of the restore is left but the replaced database, kept under its own name and named
    // in the message.
    const QStringList others = QDir(folder).entryList({ QFileInfo(live).fileName() + u".*"_s }, QDir::Files);
    if (restored) {
        QCOMPARE(others.size(), 1);
        QVERIFY(others.first().endsWith(u".bak"_s));
        QCOMPARE(marked(QDir(folder).filePath(others.first())), 1);
        if (!told.isEmpty())
            QVERIFY2(shown.first().contains(QDir(folder).filePath(others.first())), qPrintable(shown.first()));
    } else {
        QCOMPARE(others, QStringList());
    }
}

void tst_InterruptedRestore::startRefusesADatabaseLeftInPieces_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("tallisk") << u"tallisk"_s;
    QTest::newRow("corvane") << u"corvane"_s;
}

void tst_InterruptedRestore::startRefusesADatabaseLeftInPieces()
{
    // The previous release renamed the live database away before it renamed the copy in; killed
    // between the two, it left the default database's data only in the kept file and the copy.
    QFETCH(QString, program);
    QTemporaryDir folder;
    const QString live = folder.filePath(u"corvane.db"_s);
    const QString kept = live + u".20261214-101010.bak"_s;
    const QString copy = live + u'.' + endedProcess() + u".restore"_s;
    const QString source = QDir(m_database->folder()).filePath(m_database->settings().database + u".db"_s);
    QVERIFY(QFile::copy(source, kept));
    QVERIFY(QFile::copy(source, copy));

    const QStringList shown = start(program, folder.path(), QString(), false);

    // Told in plain words, with the files that hold the data; nothing removed, nothing created.
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().contains(u"不会新建空的数据库"_s) && shown.first().contains(kept)
            && shown.first().contains(copy),
        qPrintable(shown.first()));
    QVERIFY(!QFileInfo::exists(live));
    QVERIFY(QFileInfo::exists(kept));
    QVERIFY(QFileInfo::exists(copy));
    if (program == u"corvane")
        QVERIFY(!Database::shared().isValid());

    // Opening the database by its settings creates nothing either.
    QString error;
    QVERIFY(!Database::open(ConnectionSettings(), folder.path(), &error).isValid());
    QVERIFY2(error.contains(kept), qPrintable(error));
    QVERIFY(!QFileInfo::exists(live));
}

void tst_InterruptedRestore::serverRestoreEndsWithTheTool_data()
{
    using PgStep = PostgresBackupEngine::Step;
    QTest::addColumn<int>("step");
    // What pg_restore said last (empty: any line), and the how-manyth time.
    QTest::addColumn<QString>("said");
    QTest::addColumn<int>("count");
    // The database after the kill: "before" the restore or "restored".
    QTest::addColumn<QString>("outcome");
    QTest::newRow("killed as pg_restore starts")
        << int(PgStep::RestoreStarted) << QString() << 1 << u"before"_s;
    QTest::newRow("killed as the first table's data is restored")
        << int(PgStep::RestoreSaid) << u"processing data for table"_s << 1 << u"before"_s;
    // The last thing pg_restore does before it commits, a check that says nothing for a while:
    // only a pg_restore that ends with the tool leaves the database as it was.
    QTest::newRow("killed while pg_restore checks the last constraint")
        << int(PgStep::RestoreSaid) << u"creating FK CONSTRAINT \"zbulk."_s << 1 << u"before"_s;
    QTest::newRow("killed after pg_restore ended, before the operator was told")
        << int(PgStep::RestoreEnded) << QString() << 1 << u"restored"_s;
}

void tst_InterruptedRestore::serverRestoreEndsWithTheTool()
{
    // Tallisk killed while it restores a database on the server: its pg_restore ends with it,
    // the database is the one from before the restore or the restored one, whole, and the next
    // start of Tallisk says which.
    if (!TestDatabase::postgresAvailable())
        QSKIP("needs the PostgreSQL test server that scripts/test.sh starts");
    QFETCH(int, step);
    QFETCH(QString, said);
    QFETCH(int, count);
    QFETCH(QString, outcome);
    BackupTestDatabase database(TestDatabase::Backend::Postgres);
    QVERIFY(database.isValid());
    // Data enough that pg_restore works for a while, and a constraint that takes a while to check,
    // restored last (in a schema of its own, which the snapshots leave out).
    QVERIFY(database.exec({ u"create schema zbulk"_s, u"create table zbulk.parent (id integer primary key)"_s,
        u"create table zbulk.child (parent integer references zbulk.parent (id), data text)"_s,
        u"insert into zbulk.parent select i from generate_series(1, 1000000) i"_s,
        u"insert into zbulk.child select i, md5(i::text) from generate_series(1, 1000000) i"_s }));
    const QString file = m_files->filePath(u"x.dat"_s);
    QString error;
    QVERIFY2(BackupEngine::create(database.settings(), QString())->backup(file, &error), qPrintable(error));
    const auto atBackup = database.snapshot();
    QVERIFY(database.exec({ u"insert into sys_gksz (gkbh, gkmc) values ('NB', '宁波')"_s }));
    const auto beforeRestore = database.snapshot();

    const ConnectionSettings settings = database.settings();
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"PGPASSWORD"_s, settings.password);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationDirPath() + u"/restorechild"_s,
        { u"postgres"_s, settings.dataSource, settings.database, settings.userId, file, m_notes->path(),
            QString::number(step), QString::number(count), said });
    QVERIFY(child.waitForFinished(120000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    // pg_restore went with the tool, and the server ends its session.
    const QString copy = u"tallisk-x.dat.%1.restore"_s.arg(child.processId());
    QTRY_COMPARE_WITH_TIMEOUT(processesWith(copy), QList<qint64>(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(restoreSessions(database), 0, 60000);

    const QStringList shown = LeftoverFiles::settleAtStart({});
    const auto now = database.snapshot();
    const bool restored = now == atBackup;
    QVERIFY2(restored || now == beforeRestore,
        "the database is neither the one before the restore nor the restored one");
    QCOMPARE(restored, outcome == u"restored");
    QCOMPARE(shown.size(), 1);
    const QString told
        = restored ? u"它是用备份文件 %1 恢复后的数据库"_s.arg(file) : u"它仍是恢复前的数据库，未被改动"_s;
    QVERIFY2(
        shown.first().contains(told) && shown.first().contains(settings.database), qPrintable(shown.first()));
    // Told once; the restore's copy is gone too.
    QCOMPARE(LeftoverFiles::settleAtStart({}), QStringList());
    QCOMPARE(QDir(m_notes->path()).entryList(QDir::Files), QStringList());
    QVERIFY(!QFileInfo::exists(QDir::temp().filePath(copy)));
}

void tst_InterruptedRestore::serverRestoreIsToldAtTheConnection()
{
    // When the start cannot reach the database (the server wants the password, which is never
    // kept), the operator hears what is known and, at the next 试连 with the password, the rest.
    if (!TestDatabase::postgresAvailable())
        QSKIP("needs the PostgreSQL test server that scripts/test.sh starts");
    BackupTestDatabase database(TestDatabase::Backend::Postgres);
    QVERIFY(database.isValid());
    const ConnectionSettings settings = database.settings();
    Database connection = database.open();
    const qint64 schemaTable = ServerRestoreNote::schemaTableId(connection);
    connection.close();
    QVERIFY(schemaTable > 0);
    const QJsonObject note { { u"server"_s, settings.dataSource }, { u"database"_s, settings.database },
        { u"login"_s, u"no_such_login_of_this_server"_s }, { u"schemaTable"_s, QString::number(schemaTable) },
        { u"file"_s, m_files->filePath(u"monday.dat"_s) } };
    QFile noteFile(m_notes->filePath(endedProcess() + u".pgrestore"_s));
    QVERIFY(noteFile.open(QIODevice::WriteOnly));
    noteFile.write(QJsonDocument(note).toJson());
    noteFile.close();

    const QStringList atStart = LeftoverFiles::settleAtStart({});
    QCOMPARE(atStart.size(), 1);
    QVERIFY2(atStart.first().contains(u"连接不上这个数据库"_s) && atStart.first().contains(u"试连"_s),
        qPrintable(atStart.first()));
    QVERIFY(noteFile.exists());

    ScriptedPrompter prompter;
    Formmain main;
    QVERIFY(WindowDriver::type(&main, u"Text1"_s, settings.dataSource));
    QVERIFY(WindowDriver::type(&main, u"Text2"_s, settings.database));
    QVERIFY(WindowDriver::type(&main, u"Text3"_s, settings.userId));
    QVERIFY(WindowDriver::type(&main, u"Text4"_s, settings.password));
    QVERIFY(WindowDriver::click(&main, u"Command4"_s));
    const QList<PromptRequest> shown = prompter.messages();
    QCOMPARE(shown.size(), 2);
    QVERIFY2(shown.at(0).text.contains(u"它仍是恢复前的数据库，未被改动"_s), qPrintable(shown.at(0).text));
    QCOMPARE(shown.at(1).text, u"连接成功 ！"_s);
    QVERIFY(!noteFile.exists());
    replaceServerConnection(Database());
}

void tst_InterruptedRestore::workstationOnAReplacedDatabase_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("opened while a restore exchanges the names") << u"exchange"_s;
    QTest::newRow("opened while a restore links and renames") << u"link"_s;
    QTest::newRow("left on the replaced file") << u"left"_s;
}

void tst_InterruptedRestore::workstationOnAReplacedDatabase()
{
    // A workstation that opens the embedded database while a restore puts another in its place
    // works on the restored one; one left on the replaced file is told to start again when it
    // writes, never the database's own words.
    QFETCH(QString, how);
    const QString folder = m_database->folder();
    const ConnectionSettings settings = m_database->settings();
    const QString live = QDir(folder).filePath(settings.database + u".db"_s);
    const QString file = m_files->filePath(u"x.dat"_s);
    QString error;
    QVERIFY2(BackupEngine::create(settings, folder)->backup(file, &error), qPrintable(error));
    QVERIFY(m_database->exec({ u"insert into sys_gksz (gkbh, gkmc) values ('NB', '宁波')"_s }));

    Database workstation;
    if (how == u"left") {
        // The file under the name is exchanged for another while the workstation has it open.
        workstation = Database::openSqlite(live, &error);
        QVERIFY2(workstation.isValid(), qPrintable(error));
        QVERIFY(Sql::execute(workstation, u"pragma journal_mode = delete"_s));
        const QString kept = live + u".20261214-101010.bak"_s;
        QVERIFY(QFile::rename(live, kept));
        QVERIFY(QFile::copy(kept, live));
        QVERIFY(!Sql::execute(
            workstation, u"insert into sys_gksz (gkbh, gkmc) values ('QD', '青岛')"_s, {}, &error));
        QCOMPARE(error, Database::replacedDatabaseMessage(live));

        // In a window, as the operator sees it.
        Database::setShared(workstation);
        registerSettingsWindows();
        WorkArea::setCurrent(WorkArea {});
        ScriptedPrompter prompter;
        QPointer<RecordForm> window
            = qobject_cast<RecordForm *>(WindowRegistry::instance().show(u"Sys_GKSZ"_s));
        QVERIFY(window);
        QVERIFY(WindowDriver::click(window, u"Cmdadd"_s));
        QVERIFY(WindowDriver::type(window, u"Text(1)"_s, u"QINGDAO"_s));
        QVERIFY(WindowDriver::click(window, u"CmdOK"_s));
        QVERIFY2(prompter.lastMessage().contains(Database::replacedDatabaseMessage(live)),
            qPrintable(prompter.lastMessage()));
        delete window;
        workstation.close();
        return;
    }

    // The restore stops while it holds the live database, before the names change; the
    // workstation opens it then and waits for it.
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationDirPath() + u"/restorechild"_s,
        { folder, settings.database, file, m_notes->path(), QString::number(int(Step::LiveLocked)), how,
            u"pause"_s });
    QVERIFY(child.waitForReadyRead(60000));
    QCOMPARE(child.readLine().trimmed(), QByteArray("paused"));
    workstation = Database::open(settings, folder, &error);
    QVERIFY2(workstation.isValid(), qPrintable(error));
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);

    // It reads the restored database and what it writes is there for every other.
    QCOMPARE(Sql::scalar(workstation, u"select count(*) from sys_gksz where gkbh = 'NB'"_s).toInt(), 0);
    QVERIFY2(
        Sql::execute(workstation, u"insert into sys_gksz (gkbh, gkmc) values ('QD', '青岛')"_s, {}, &error),
        qPrintable(error));
    workstation.close();
    Database other = Database::openSqlite(live);
    QCOMPARE(Sql::scalar(other, u"select count(*) from sys_gksz where gkbh = 'QD'"_s).toInt(), 1);
    other.close();
}

QTEST_MAIN(tst_InterruptedRestore)
#include "tst_interruptedrestore.moc"
