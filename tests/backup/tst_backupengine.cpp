#include "backup/backupengine.h"
#include "backup/sqlitebackupengine.h"
#include "platform/db/sql.h"
#include "tests/backup/backuptestdatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_BackupEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void init();
    void restoreBringsBackTheStateAtBackup();
    void backupIntoAFolderThatCannotBeWrittenFails();
    void restoreRefusesAFileThatIsNoBackup_data();
    void restoreRefusesAFileThatIsNoBackup();
    void restoreRefusesWhileAnotherSessionUsesTheDatabase();

private:
    std::unique_ptr<BackupEngine> engine() const
    {
        return BackupEngine::create(m_database->settings(), m_database->folder());
    }
    QString backupPath(const QString &name) const { return m_files->filePath(name); }
    // Changes every kind of row: an edit, a delete and an insert.
    bool change() const
    {
        return m_database->exec({ u"update sys_jldw set jldw = 'PCS' where jlbh = '01'"_s,
                                  u"delete from sys_bzsz where bzbh = '02'"_s,
                                  u"insert into sys_gksz (gkbh, gkmc) values ('NB', '宁波')"_s });
    }

    std::unique_ptr<BackupTestDatabase> m_database;
    std::unique_ptr<QTemporaryDir> m_files;
};

void tst_BackupEngine::init()
{
    QFETCH_GLOBAL(TestDatabase::Backend, backend);
    m_database.reset();
    m_database = std::make_unique<BackupTestDatabase>(backend);
    QVERIFY(m_database->isValid());
    m_files = std::make_unique<QTemporaryDir>();
    QVERIFY(m_files->isValid());
}

void tst_BackupEngine::restoreBringsBackTheStateAtBackup()
{
    const auto atBackup = m_database->snapshot();
    QCOMPARE(atBackup.value(u"sys_jldw"_s).size(), 3);

    auto tool = engine();
    QSignalSpy progress(tool.get(), &BackupEngine::progressed);
    QString error;
    QVERIFY2(tool->backup(backupPath(u"x.dat"_s), &error), qPrintable(error));
    QVERIFY(QFileInfo(backupPath(u"x.dat"_s)).size() > 0);
    QVERIFY(!progress.isEmpty());
    // Nothing but the backup itself is left in the folder, and it is its owner's alone.
    QCOMPARE(QDir(m_files->path()).entryList(QDir::Files), QStringList { u"x.dat"_s });
    QCOMPARE(QFile::permissions(backupPath(u"x.dat"_s))
            & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
        QFileDevice::Permissions());

    QVERIFY(change());
    const auto changed = m_database->snapshot();
    QVERIFY(changed != atBackup);

    QVERIFY2(tool->restore(backupPath(u"x.dat"_s), &error), qPrintable(error));
    QCOMPARE(m_database->snapshot(), atBackup);
    // The database can be worked on again after the restore.
    QVERIFY(change());
    QCOMPARE(m_database->snapshot(), changed);

    if (auto *sqlite = dynamic_cast<SqliteBackupEngine *>(tool.get())) {
        // The replaced database is kept beside the live one.
        QVERIFY(QFileInfo::exists(sqlite->livePath() + u".bak"_s));
    }
}

void tst_BackupEngine::backupIntoAFolderThatCannotBeWrittenFails()
{
    // A folder below a plain file cannot be written by anyone, the super-user included.
    QFile blocker(backupPath(u"plain"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto before = m_database->snapshot();
    QString error;
    QVERIFY(!engine()->backup(backupPath(u"plain/x.dat"_s), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFileInfo::exists(backupPath(u"plain/x.dat"_s)));
    QCOMPARE(m_database->snapshot(), before);
}

void tst_BackupEngine::restoreRefusesAFileThatIsNoBackup_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("text file") << u"text"_s;
    QTest::newRow("truncated backup") << u"truncated"_s;
    QTest::newRow("backup of another kind of database") << u"other kind"_s;
    QTest::newRow("database of another program") << u"foreign"_s;
    QTest::newRow("backup of a newer program") << u"newer"_s;
    QTest::newRow("missing file") << u"missing"_s;
}

void tst_BackupEngine::restoreRefusesAFileThatIsNoBackup()
{
    QFETCH_GLOBAL(TestDatabase::Backend, backend);
    QFETCH(QString, kind);
    const QString file = backupPath(u"bad.dat"_s);
    QString error;
    if (kind == u"text") {
        QFile text(file);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("这不是备份\nnot a backup either\n");
    } else if (kind == u"truncated") {
        QVERIFY2(engine()->backup(file, &error), qPrintable(error));
        QVERIFY(QFile::resize(file, QFileInfo(file).size() / 2));
    } else if (kind == u"other kind" && backend == TestDatabase::Backend::Postgres) {
        // A backup of the embedded database offered to the server.
        BackupTestDatabase embedded(TestDatabase::Backend::Sqlite);
        QVERIFY(embedded.isValid());
        QVERIFY2(BackupEngine::create(embedded.settings(), embedded.folder())->backup(file, &error),
                 qPrintable(error));
    } else if (kind == u"other kind") {
        // The head of a server archive offered to the embedded database.
        QFile archive(file);
        QVERIFY(archive.open(QIODevice::WriteOnly));
        archive.write(QByteArray("PGDMP\x01\x0f\x00\x04\x08\x01\x01", 12) + QByteArray(4096, '\x01'));
    } else if (kind == u"newer") {
        QVERIFY(m_database->exec({ u"update corvane_schema set version = version + 100"_s }));
        QVERIFY2(engine()->backup(file, &error), qPrintable(error));
        QVERIFY(m_database->exec({ u"update corvane_schema set version = version - 100"_s }));
    } else if (kind == u"foreign") {
        Database other = Database::openSqlite(file);
        QVERIFY(other.isValid());
        QVERIFY(Sql::execute(other, u"create table sys_jldw (jlbh text)"_s));
        other.close();
    }
    QVERIFY(change());
    const auto before = m_database->snapshot();

    QVERIFY(!engine()->restore(file, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(m_database->snapshot(), before);
}

void tst_BackupEngine::restoreRefusesWhileAnotherSessionUsesTheDatabase()
{
    QString error;
    QVERIFY2(engine()->backup(backupPath(u"x.dat"_s), &error), qPrintable(error));
    QVERIFY(change());
    const auto before = m_database->snapshot();

    Database session = m_database->open();
    QVERIFY(session.isOpen());
    QVERIFY(Sql::scalar(session, u"select count(*) from sys_jldw"_s).toInt() > 0);
    QVERIFY(!engine()->restore(backupPath(u"x.dat"_s), &error));
    QVERIFY2(error.contains(u"正被其他"_s), qPrintable(error));
    session.close();
    QCOMPARE(m_database->snapshot(), before);

    // Once the session has gone the same restore goes through.
    QVERIFY2(engine()->restore(backupPath(u"x.dat"_s), &error), qPrintable(error));
    QVERIFY(m_database->snapshot() != before);
}

QTEST_MAIN(tst_BackupEngine)
#include "tst_backupengine.moc"
