#include "backup/backupengine.h"
#include "backup/leftoverfiles.h"
#include "frame/appglobals.h"
#include "frame/startup.h"
#include "platform/db/connectionsettings.h"
#include "platform/db/restoreswap.h"
#include "platform/db/sql.h"
#include "tests/backup/backuptestdatabase.h"
#include "tests/support/scriptedprompter.h"
#include "tests/support/windowdriver.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    ended.waitForFinished();
    return QString::number(ended.processId());
}

// Rows of the carrier table: how many carry the mark that tells the two states apart.
int marked(const QString &path)
{
    Database database = Database::openSqlite(path);
    const int count = Sql::scalar(database, u"select count(*) from sys_gksz where gkbh = 'NB'"_s).toInt();
    database.close();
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

QTEST_MAIN(tst_InterruptedRestore)
#include "tst_interruptedrestore.moc"
