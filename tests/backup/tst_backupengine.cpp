#include "backup/backupengine.h"
#include "backup/backupfile.h"
#include "backup/leftoverfiles.h"
#include "backup/sqlitebackupengine.h"
#include "platform/db/restoreswap.h"
#include "platform/db/sql.h"
#include "tests/backup/backuptestdatabase.h"
#include "tests/backup/nonregularfile.h"
#include "tests/support/filesizelimit.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <mutex>
#include <thread>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Looks at some paths from a thread of its own, as fast as it can, for as long as it lives, and
// records the permission bits of each file it finds there: what others could read while a job ran.
class PermissionWatch
{
public:
    explicit PermissionWatch(const QStringList &paths)
    {
        for (const QString &path : paths)
            m_paths.push_back(QFile::encodeName(path));
        m_thread = std::thread([this] {
            while (!m_stop) {
                for (const QByteArray &path : m_paths) {
                    struct stat status {};
                    if (::stat(path.constData(), &status) == 0) {
                        const std::lock_guard lock(m_mutex);
                        m_seen[QString::fromLocal8Bit(path)] |= int(status.st_mode & 0777);
                    }
                }
            }
        });
    }
    ~PermissionWatch() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // Path -> every permission bit seen on it.
    QHash<QString, int> seen()
    {
        const std::lock_guard lock(m_mutex);
        return m_seen;
    }

private:
    std::vector<QByteArray> m_paths;
    std::atomic<bool> m_stop = false;
    std::mutex m_mutex;
    QHash<QString, int> m_seen;
    std::thread m_thread;
};

// Sets the process's file-creation mask for a scope: with 0 every file made without an explicit
// mode would be readable and writable by all.
class Umask
{
public:
    explicit Umask(mode_t mask)
        : m_previous(::umask(mask))
    {
    }
    ~Umask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

int permissionBits(const QString &path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 0777) : -1;
}

QString pid()
{
    return QString::number(QCoreApplication::applicationPid());
}

// Bytes that no database or archive would hold, the same in every run.
QByteArray garbage(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// What the database libraries and the system say in their own words, which the operator is never
// to see instead of the window's.
const QStringList &rawTexts()
{
    static const QStringList texts { u"database or disk is full"_s, u"file is not a database"_s,
        u"attempt to write"_s, u"File too large"_s, u"No space left"_s, u"malformed"_s,
        u"复制数据库时出错"_s };
    return texts;
}

} // namespace

class tst_BackupEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void init();
    void restoreBringsBackTheStateAtBackup();
    void backupIntoAFolderThatCannotBeWrittenFails();
    void backupRefusesATargetThatIsNotAFile_data();
    void backupRefusesATargetThatIsNotAFile();
    void engineMayBeDestroyedAsItsWorkEnds_data();
    void engineMayBeDestroyedAsItsWorkEnds();
    void restoreRefusesAFileThatIsNoBackup_data();
    void restoreRefusesAFileThatIsNoBackup();
    void restoreRefusesWhileAnotherSessionUsesTheDatabase();
    void restoreRefusesADamagedBackup_data();
    void restoreRefusesADamagedBackup();
    void restoreRefusesWhatCannotBeABackupBeforeCopying_data();
    void restoreRefusesWhatCannotBeABackupBeforeCopying();
    void restoreOfABackupWithoutChecksumWarns();
    void filesWrittenAreOwnerOnlyFromTheStart();
    void leftoversOfAnEndedProcessAreRemoved();
    void failuresAreToldInTheWindowsWords_data();
    void failuresAreToldInTheWindowsWords();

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

    // The temporary files of backups and restores of this process that are still there.
    QStringList leftovers() const
    {
        QStringList found;
        QStringList folders { m_files->path(), QDir::tempPath() };
        if (!m_database->folder().isEmpty())
            folders << m_database->folder();
        for (const QString &folder : std::as_const(folders)) {
            const QStringList names = QDir(folder).entryList(
                { u"*."_s + pid() + u".part*"_s, u"*."_s + pid() + u".restore*"_s }, QDir::Files | QDir::Hidden);
            for (const QString &name : names)
                found << folder + u'/' + name;
        }
        return found;
    }

    std::unique_ptr<BackupTestDatabase> m_database;
    std::unique_ptr<QTemporaryDir> m_files;
    std::unique_ptr<QTemporaryDir> m_notes;
};

void tst_BackupEngine::init()
{
    QFETCH_GLOBAL(TestDatabase::Backend, backend);
    m_database.reset();
    m_database = std::make_unique<BackupTestDatabase>(backend);
    QVERIFY(m_database->isValid());
    m_files = std::make_unique<QTemporaryDir>();
    QVERIFY(m_files->isValid());
    m_notes = std::make_unique<QTemporaryDir>();
    QVERIFY(m_notes->isValid());
    LeftoverFiles::setNotesFolder(m_notes->path());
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

    // The backup carries its checksum, and a backup checked against it says nothing more.
    QCOMPARE(BackupFile::sealOf(backupPath(u"x.dat"_s)), BackupFile::Seal::Present);
    {
        // The checksum is the payload's SHA-256 as any other tool computes it (here Qt's own).
        QFile sealed(backupPath(u"x.dat"_s));
        QVERIFY(sealed.open(QIODevice::ReadOnly));
        const QByteArray whole = sealed.readAll();
        const QByteArray payload = whole.first(whole.size() - BackupFile::TrailerSize);
        QCOMPARE(whole.sliced(payload.size() + 32, 64),
            QCryptographicHash::hash(payload, QCryptographicHash::Sha256).toHex());
    }
    QVERIFY2(tool->restore(backupPath(u"x.dat"_s), &error), qPrintable(error));
    QCOMPARE(m_database->snapshot(), atBackup);
    QVERIFY(!tool->notice().contains(BackupFile::unverifiedWarning()));
    // The database can be worked on again after the restore.
    QVERIFY(change());
    QCOMPARE(m_database->snapshot(), changed);
    QCOMPARE(leftovers(), QStringList());

    if (auto *sqlite = dynamic_cast<SqliteBackupEngine *>(tool.get())) {
        // The replaced database is kept beside the live one under the time of the restore, and
        // the notice says where.
        const QFileInfo live(sqlite->livePath());
        const QStringList kept = live.dir().entryList({ live.fileName() + u".*.bak"_s }, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QVERIFY(kept.first().contains(QRegularExpression(u"^test\\.db\\.\\d{8}-\\d{6}\\.bak$"_s)));
        QCOMPARE(tool->notice(), u"原数据库已保留为 %1"_s.arg(live.dir().filePath(kept.first())));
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

void tst_BackupEngine::backupRefusesATargetThatIsNotAFile_data()
{
    QTest::addColumn<QString>("kind");
    // Made while the backup ran, as it was about to be put in place (else before it began).
    QTest::addColumn<bool>("meanwhile");
    QTest::newRow("named pipe") << u"pipe"_s << false;
    QTest::newRow("symbolic link to a file") << u"link to file"_s << false;
    QTest::newRow("symbolic link to nowhere") << u"link to nowhere"_s << false;
    QTest::newRow("device node") << u"device"_s << false;
    QTest::newRow("folder") << u"folder"_s << false;
    QTest::newRow("named pipe made while the backup ran") << u"pipe"_s << true;
    QTest::newRow("symbolic link to a file made while the backup ran") << u"link to file"_s << true;
}

void tst_BackupEngine::backupRefusesATargetThatIsNotAFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, meanwhile);
    if (kind == u"device" && ::geteuid() != 0)
        QSKIP("only the super-user can make a device node");
    const QString file = backupPath(u"x.dat"_s);
    QString why;
    QString before;
    bool made = false;
    if (meanwhile) {
        // On the job's thread; read here once the job has ended.
        BackupFile::setPutInPlaceHook([&](const QString &to) {
            made = NonRegularFile::make(kind, to, &why);
            before = NonRegularFile::describe(to);
        });
    } else {
        made = NonRegularFile::make(kind, file, &why);
        before = NonRegularFile::describe(file);
    }
    const auto unhook = qScopeGuard([] { BackupFile::setPutInPlaceHook({}); });
    const auto atStart = m_database->snapshot();

    auto tool = engine();
    QSignalSpy progress(tool.get(), &BackupEngine::progressed);
    QString error;
    QVERIFY(!tool->backup(file, &error));
    QVERIFY2(made, qPrintable(why));
    QCOMPARE(error,
        u"%1 不是文件（而是文件夹、管道、设备或符号链接），不能用来存放备份，它没有被改动。"_s.arg(file));
    QCOMPARE(NonRegularFile::describe(file), before);
    QCOMPARE(leftovers(), QStringList());
    QCOMPARE(m_database->snapshot(), atStart);
    // Refused before a byte was written.
    if (!meanwhile)
        QVERIFY(progress.isEmpty());
}

void tst_BackupEngine::engineMayBeDestroyedAsItsWorkEnds_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("destroyed as soon as its work has ended, again and again") << u"ended"_s;
    QTest::newRow("destroyed by a receiver of its finished signal") << u"in finished"_s;
    QTest::newRow("destroyed while its backup runs") << u"running"_s;
}

void tst_BackupEngine::engineMayBeDestroyedAsItsWorkEnds()
{
    QFETCH(QString, when);
    const QString file = backupPath(u"x.dat"_s);
    QString error;
    QVERIFY2(engine()->backup(file, &error), qPrintable(error));
    const auto atBackup = m_database->snapshot();
    QVERIFY(change());
    const auto changed = m_database->snapshot();

    if (when == u"ended") {
        // Each engine goes the moment its job has said it ended, while its worker may still be
        // ending.
        for (int round = 0; round < 3; ++round) {
            QVERIFY2(engine()->restore(file, &error), qPrintable(error));
            QVERIFY2(engine()->backup(file, &error), qPrintable(error));
        }
        QCOMPARE(m_database->snapshot(), atBackup);
    } else if (when == u"in finished") {
        auto tool = engine();
        bool ok = false;
        connect(tool.get(), &BackupEngine::finished, tool.get(), [&](bool done, const QString &reason) {
            ok = done;
            error = reason;
            tool.reset();
        });
        tool->startRestore(file);
        QTRY_VERIFY_WITH_TIMEOUT(!tool, 60000);
        QVERIFY2(ok, qPrintable(error));
        QCOMPARE(m_database->snapshot(), atBackup);
    } else {
        // Gone before its job ends: the job's end finds no engine to tell, and the job leaves
        // nothing behind.
        auto tool = engine();
        QSignalSpy ended(tool.get(), &BackupEngine::finished);
        tool->startBackup(backupPath(u"y.dat"_s));
        tool.reset();
        QCoreApplication::processEvents();
        QCOMPARE(ended.size(), 0);
        QCOMPARE(m_database->snapshot(), changed);
    }
    QCOMPARE(leftovers(), QStringList());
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

void tst_BackupEngine::restoreRefusesADamagedBackup_data()
{
    // Where the backup is damaged: "flip" changes one byte at a place, "cut" shortens the file.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("where");
    // A part of the reason every backend gives; empty when the database's own check has the word.
    QTest::addColumn<QString>("reason");

    QTest::newRow("byte flipped at the start") << u"flip"_s << u"start"_s << u"校验和"_s;
    QTest::newRow("byte flipped in the middle") << u"flip"_s << u"middle"_s << u"校验和"_s;
    QTest::newRow("byte flipped in a table's entry") << u"flip"_s << u"sys_jldw"_s << u"校验和"_s;
    QTest::newRow("byte flipped near the end of the database") << u"flip"_s << u"before checksum"_s << u"校验和"_s;
    QTest::newRow("byte flipped inside the checksum") << u"flip"_s << u"checksum"_s << u"校验"_s;
    QTest::newRow("byte flipped in the recorded length") << u"flip"_s << u"length"_s << u"校验"_s;
    QTest::newRow("byte flipped at the end") << u"flip"_s << u"end"_s << u"校验"_s;
    QTest::newRow("cut by one byte") << u"cut"_s << u"one byte"_s << u"校验"_s;
    // Cut inside the trailer's first marker: too few of its letters left to be recognised by them.
    QTest::newRow("cut inside the checksum, 1 byte of it left") << u"cut"_s << u"seal+1"_s << u"损坏"_s;
    QTest::newRow("cut inside the checksum, 4 bytes of it left") << u"cut"_s << u"seal+4"_s << u"损坏"_s;
    QTest::newRow("cut inside the checksum, 6 bytes of it left") << u"cut"_s << u"seal+6"_s << u"损坏"_s;
    QTest::newRow("cut by the checksum and one byte") << u"cut"_s << u"checksum"_s << QString();
    QTest::newRow("cut to half") << u"cut"_s << u"half"_s << QString();
    QTest::newRow("empty file") << u"cut"_s << u"all"_s << u"空的"_s;
}

void tst_BackupEngine::restoreRefusesADamagedBackup()
{
    QFETCH_GLOBAL(TestDatabase::Backend, backend);
    QFETCH(QString, damage);
    QFETCH(QString, where);
    QFETCH(QString, reason);
    const QString file = backupPath(u"x.dat"_s);
    QString error;
    QVERIFY2(engine()->backup(file, &error), qPrintable(error));
    QFile backup(file);
    QVERIFY(backup.open(QIODevice::ReadWrite));
    const QByteArray content = backup.readAll();
    const qint64 size = content.size();
    const qint64 checksumAt = size - BackupFile::TrailerSize;
    if (damage == u"flip") {
        qint64 at = 0;
        if (where == u"middle")
            at = size / 2;
        else if (where == u"before checksum")
            at = checksumAt - (backend == TestDatabase::Backend::Sqlite ? 200 : 40);
        else if (where == u"checksum")
            at = checksumAt + 40;
        else if (where == u"length")
            at = checksumAt + 30;
        else if (where == u"end")
            at = size - 1;
        else if (where != u"start")
            at = content.indexOf(where.toLatin1());
        QVERIFY(at >= 0 && at < size);
        // One bit only: the smallest change a disk or a copy can make.
        QVERIFY(backup.seek(at));
        QVERIFY(backup.putChar(char(content.at(at) ^ 0x01)));
        backup.close();
    } else {
        backup.close();
        const qint64 left = where == u"one byte" ? size - 1
            : where.startsWith(u"seal+")          ? checksumAt + where.mid(5).toInt()
            : where == u"checksum"                ? checksumAt - 1
            : where == u"half"                    ? size / 2
                                                  : 0;
        QVERIFY(QFile::resize(file, left));
    }
    QVERIFY(change());
    const auto before = m_database->snapshot();

    auto tool = engine();
    QVERIFY(!tool->restore(file, &error));
    QVERIFY(!error.isEmpty());
    if (!reason.isEmpty())
        QVERIFY2(error.contains(reason), qPrintable(error));
    QCOMPARE(m_database->snapshot(), before);
    // Nothing is left behind and, on the embedded database, nothing was replaced.
    QCOMPARE(leftovers(), QStringList());
    if (dynamic_cast<SqliteBackupEngine *>(tool.get()))
        QCOMPARE(QDir(m_database->folder()).entryList({ u"*.bak"_s }, QDir::Files), QStringList());
}

void tst_BackupEngine::restoreRefusesWhatCannotBeABackupBeforeCopying_data()
{
    QTest::addColumn<QString>("kind");
    // A part of the reason given.
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder") << u"folder"_s << u"不是文件"_s;
    QTest::newRow("named pipe") << u"pipe"_s << u"不是文件"_s;
    QTest::newRow("device") << u"device"_s << u"不是文件"_s;
    QTest::newRow("2 GiB file that is no backup") << u"large"_s << u"不是本系统数据库的备份"_s;
    QTest::newRow("2 GiB file with the head of the other kind of backup") << u"other head"_s
                                                                          << u"不是本系统数据库的备份"_s;
    QTest::newRow("2 GiB file with a head that says it is no database's backup") << u"wrong head"_s
                                                                             << u"备份"_s;
}

void tst_BackupEngine::restoreRefusesWhatCannotBeABackupBeforeCopying()
{
    QFETCH_GLOBAL(TestDatabase::Backend, backend);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const bool sqlite = backend == TestDatabase::Backend::Sqlite;
    QString file = backupPath(u"x.dat"_s);
    if (kind == u"folder") {
        QVERIFY(QDir(m_files->path()).mkdir(u"x.dat"_s));
    } else if (kind == u"pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else if (kind == u"device") {
        file = u"/dev/zero"_s;
    } else {
        // Sparse: two gigabytes that take no room on the disk.
        QFile large(file);
        QVERIFY(large.open(QIODevice::WriteOnly));
        if (kind == u"other head") {
            large.write(sqlite ? QByteArray("PGDMP\x01\x0f\x00", 8) : QByteArray("SQLite format 3\0", 16));
        } else if (kind == u"wrong head" && !sqlite) {
            // The archive's name and then nothing: no version, no sizes, no format.
            large.write("PGDMP");
        } else if (kind == u"wrong head") {
            // A header of 4096-byte pages that counts one page, as a valid one would: the file is
            // two gigabytes too long.
            QByteArray header("SQLite format 3\0", 16);
            header += QByteArray("\x10\x00\x01\x01\x00\x40\x20\x20", 8);
            header += QByteArray("\x00\x00\x00\x01\x00\x00\x00\x01", 8);
            header += QByteArray(60, '\0');
            header += QByteArray("\x00\x00\x00\x01\x00\x2e\x3f\x00", 8);
            QCOMPARE(header.size(), 100);
            large.write(header);
        }
        QVERIFY(large.resize(qint64(2) << 30));
    }
    QVERIFY(change());
    const auto before = m_database->snapshot();

    auto tool = engine();
    QSignalSpy progress(tool.get(), &BackupEngine::progressed);
    QString error;
    QVERIFY(!tool->restore(file, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY2(!error.contains(u"找不到"_s), qPrintable(error));
    QCOMPARE(m_database->snapshot(), before);
    QCOMPARE(leftovers(), QStringList());
    // Refused before anything was copied.
    for (const QList<QVariant> &step : std::as_const(progress))
        QCOMPARE(step.at(0).toLongLong(), 0);
}

void tst_BackupEngine::restoreOfABackupWithoutChecksumWarns()
{
    // A backup made before the checksum: the same file without its trailer.
    const QString file = backupPath(u"old.dat"_s);
    QString error;
    QVERIFY2(engine()->backup(file, &error), qPrintable(error));
    const auto atBackup = m_database->snapshot();
    QVERIFY(QFile::resize(file, QFileInfo(file).size() - BackupFile::TrailerSize));
    QCOMPARE(BackupFile::sealOf(file), BackupFile::Seal::Missing);
    QVERIFY(change());

    auto tool = engine();
    QVERIFY2(tool->restore(file, &error), qPrintable(error));
    QCOMPARE(m_database->snapshot(), atBackup);
    QVERIFY2(tool->notice().contains(BackupFile::unverifiedWarning()), qPrintable(tool->notice()));
    QCOMPARE(leftovers(), QStringList());
}

void tst_BackupEngine::filesWrittenAreOwnerOnlyFromTheStart()
{
    QFETCH_GLOBAL(TestDatabase::Backend, backend);
    const bool sqlite = backend == TestDatabase::Backend::Sqlite;
    // A larger database keeps the temporary files there long enough to be looked at.
    if (sqlite)
        QVERIFY(m_database->exec({ u"create table padding (data blob)"_s,
                                   u"insert into padding values (randomblob(6000000))"_s }));
    // With no mask, a file made first and restricted afterwards would be seen open to all.
    const Umask open(0);
    const QString file = backupPath(u"x.dat"_s);
    const QString part = file + u'.' + pid() + u".part"_s;
    QString error;
    {
        PermissionWatch watch({ part, part + u"-journal"_s });
        QVERIFY2(engine()->backup(file, &error), qPrintable(error));
        watch.stop();
        const auto seen = watch.seen();
        QVERIFY2(seen.contains(part), "the temporary file of the backup was not seen");
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            QVERIFY2(it.value() == 0600, qPrintable(u"%1 was %2"_s.arg(it.key()).arg(it.value(), 0, 8)));
    }
    QCOMPARE(permissionBits(file), 0600);

    // A backup over an existing file replaces it in one step: the old file stays whole under its
    // name until the new one takes its place.
    QVERIFY(change());
    QVERIFY2(engine()->backup(file, &error), qPrintable(error));
    QCOMPARE(permissionBits(file), 0600);

    auto tool = engine();
    const QString live = sqlite ? dynamic_cast<SqliteBackupEngine *>(tool.get())->livePath() : QString();
    const QString copy = sqlite ? live + u'.' + pid() + u".restore"_s
                                : QDir::tempPath() + u"/tallisk-x.dat."_s + pid() + u".restore"_s;
    {
        PermissionWatch watch({ copy, copy + u"-journal"_s });
        QVERIFY2(tool->restore(file, &error), qPrintable(error));
        watch.stop();
        const auto seen = watch.seen();
        QVERIFY2(seen.contains(copy), "the temporary copy of the restore was not seen");
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            QVERIFY2(it.value() == 0600, qPrintable(u"%1 was %2"_s.arg(it.key()).arg(it.value(), 0, 8)));
    }
    QCOMPARE(leftovers(), QStringList());
    if (sqlite) {
        // The restored database and the kept one are their owner's alone.
        QCOMPARE(permissionBits(live), 0600);
        const QFileInfoList kept = QFileInfo(live).dir().entryInfoList({ u"*.bak"_s }, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(permissionBits(kept.first().absoluteFilePath()), 0600);
    }
}

void tst_BackupEngine::leftoversOfAnEndedProcessAreRemoved()
{
    // The id of a process that has ended.
    QProcess ended;
    ended.start(u"true"_s, {});
    QVERIFY(ended.waitForStarted());
    const QString gone = QString::number(ended.processId());
    QVERIFY(ended.waitForFinished());

    const QString folder = m_files->path();
    QTemporaryDir elsewhere;
    const auto make = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("data") == 4;
    };
    const QStringList removed { folder + u"/corvane.db."_s + gone + u".restore"_s,
                                folder + u"/corvane.db."_s + gone + u".restore-journal"_s,
                                folder + u"/x.dat."_s + gone + u".part"_s,
                                elsewhere.filePath(u"far.dat."_s + gone + u".part"_s),
                                elsewhere.filePath(u"far.dat."_s + gone + u".part-journal"_s) };
    // A running process's files, names that only look alike, and a note that names a file of
    // another rule are left alone.
    const QStringList kept { folder + u"/corvane.db."_s + pid() + u".restore"_s,
                             folder + u"/report.2024.part"_s,
                             folder + u"/x.dat"_s,
                             folder + u"/corvane.db"_s,
                             elsewhere.filePath(u"mine.txt"_s) };
    for (const QString &path : removed + kept)
        QVERIFY(make(path));
    // A killed process left its notes: "<pid>-<key>.note" holding the file's path.
    const auto writeNote = [this](const QString &name, const QString &path) {
        QFile note(m_notes->filePath(name));
        return note.open(QIODevice::WriteOnly) && note.write(path.toUtf8()) == path.toUtf8().size();
    };
    QVERIFY(writeNote(gone + u"-a.note"_s, elsewhere.filePath(u"far.dat."_s + gone + u".part"_s)));
    QVERIFY(writeNote(gone + u"-b.note"_s, elsewhere.filePath(u"mine.txt"_s)));
    QVERIFY(writeNote(pid() + u"-c.note"_s, elsewhere.filePath(u"mine.txt"_s)));

    QStringList done = LeftoverFiles::removeStale({ folder });
    done.sort();
    QStringList expected = removed;
    expected.sort();
    QCOMPARE(done, expected);
    for (const QString &path : removed)
        QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
    for (const QString &path : kept)
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    // The ended process's notes are gone, the running one's stays.
    QCOMPARE(QDir(m_notes->path()).entryList(QDir::Files), QStringList { pid() + u"-c.note"_s });
}

void tst_BackupEngine::failuresAreToldInTheWindowsWords_data()
{
    QTest::addColumn<QString>("kind");
    // A part of the reason each backend gives ("%1" stands for the folder of the file written).
    QTest::addColumn<QString>("embeddedWords");
    QTest::addColumn<QString>("serverWords");
    // Refused before a byte of the file was copied.
    QTest::addColumn<bool>("atOnce");

    QTest::newRow("restore while another Tallisk restores the database")
        << u"second restore"_s << u"正在由另一个 Tallisk 恢复"_s << u"正在由另一个 Tallisk 恢复"_s << true;
    QTest::newRow("restore of a 1 GiB file with an SQLite header and garbage after it")
        << u"garbage after header"_s << u"不是本系统数据库的备份（格式不符）"_s
        << u"不是本系统数据库的备份（格式不符）"_s << true;
    QTest::newRow("restore of an old backup of 1 GiB whose head is whole and the rest garbage")
        << u"garbage after head"_s << u"已损坏"_s << u"不是本系统数据库的备份（格式不符）"_s << true;
    QTest::newRow("restore of an old backup damaged in its back half")
        << u"damaged back half"_s << u"已损坏：其中的数据库没有通过完整性检查"_s << u"不完整或已损坏"_s
        << false;
    QTest::newRow("backup into a full folder") << u"full backup folder"_s << u"磁盘空间不足：文件夹 %1 已满"_s
                                               << u"磁盘空间不足：文件夹 %1 已满"_s << false;
    QTest::newRow("restore with no room for its copy")
        << u"full copy folder"_s << u"磁盘空间不足：文件夹 %1 已满"_s << u"磁盘空间不足：文件夹 %1 已满"_s
        << false;
}

void tst_BackupEngine::failuresAreToldInTheWindowsWords()
{
    QFETCH_GLOBAL(TestDatabase::Backend, backend);
    QFETCH(QString, kind);
    QFETCH(QString, embeddedWords);
    QFETCH(QString, serverWords);
    QFETCH(bool, atOnce);
    const bool sqlite = backend == TestDatabase::Backend::Sqlite;

    // A backup with its checksum, and the same without (as an earlier version made it).
    const QString sealed = backupPath(u"sealed.dat"_s);
    const QString old = backupPath(u"old.dat"_s);
    QString error;
    QVERIFY2(engine()->backup(sealed, &error), qPrintable(error));
    const auto atBackup = m_database->snapshot();
    QVERIFY(QFile::copy(sealed, old));
    QVERIFY(QFile::resize(old, QFileInfo(old).size() - BackupFile::TrailerSize));
    QVERIFY(change());
    const auto before = m_database->snapshot();

    QString file = backupPath(u"x.dat"_s);
    // Where the job writes: the backup's folder, or the folder of the restore's copy.
    QString folder = m_files->path();
    // Files of the tool's own stay below this size, the job's file does not.
    rlim_t limit = 0;
    std::unique_ptr<BackupEngine> tool = engine();
    bool ok = true;
    QSignalSpy progress(tool.get(), &BackupEngine::progressed);
    if (kind == u"second restore") {
        // The first restore holds the database while the second is asked for: on the embedded
        // database another Tallisk, stopped for a while once its copy is written; on the server
        // another restore started here (its hold is on the server, whoever asks).
        QProcess first;
        std::unique_ptr<BackupEngine> running;
        std::unique_ptr<QSignalSpy> firstDone;
        if (sqlite) {
            first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            first.start(QCoreApplication::applicationDirPath() + u"/restorechild"_s,
                { m_database->folder(), m_database->settings().database, sealed, m_notes->path(),
                    QString::number(int(RestoreSwap::Step::CopyWritten)), u"exchange"_s, u"pause"_s });
            QVERIFY(first.waitForReadyRead(60000));
            QCOMPARE(first.readLine().trimmed(), QByteArray("paused"));
        } else {
            running = engine();
            firstDone = std::make_unique<QSignalSpy>(running.get(), &BackupEngine::finished);
            running->startRestore(sealed);
        }
        ok = tool->restore(sealed, &error);
        if (!sqlite)
            QCOMPARE(m_database->snapshot(), before);
        if (sqlite) {
            QVERIFY(first.waitForFinished(60000));
            QCOMPARE(first.exitStatus(), QProcess::NormalExit);
            QCOMPARE(first.exitCode(), 0);
        } else {
            QVERIFY(firstDone->wait(60000));
            QVERIFY2(firstDone->first().at(0).toBool(), qPrintable(firstDone->first().at(1).toString()));
        }
        // The first restore went through; the refused one changed nothing of it.
        QCOMPARE(m_database->snapshot(), atBackup);
        if (!sqlite) {
            // A pg_restore of another origin holds no lock; it is seen by its name on the server
            // (which a client takes from PGAPPNAME).
            qputenv("PGAPPNAME", "pg_restore");
            Database session = m_database->open();
            qunsetenv("PGAPPNAME");
            QVERIFY(session.isOpen());
            QString refusal;
            QVERIFY(!engine()->restore(sealed, &refusal));
            session.close();
            QVERIFY2(
                refusal.contains(u"正在被恢复：服务器上有一个 pg_restore 连着它"_s), qPrintable(refusal));
        }
    } else if (kind == u"garbage after header" || kind == u"garbage after head") {
        QByteArray head;
        if (kind == u"garbage after header") {
            // An SQLite header of 4096-byte pages whose page count says nothing (its change
            // counter is not the one it was written at, as in files of SQLite before 3.7).
            head = QByteArray("SQLite format 3\0", 16) + QByteArray("\x10\x00\x01\x01\x00\x40\x20\x20", 8)
                + QByteArray("\x00\x00\x00\x02\x00\x00\x00\x00", 8) + QByteArray(60, '\0')
                + QByteArray("\x00\x00\x00\x01\x00\x2e\x3f\x00", 8);
        } else {
            // The first page of an SQLite backup, or the head of an archive with the start of its
            // table of contents; the page count says nothing, as above.
            QFile source(old);
            QVERIFY(source.open(QIODevice::ReadOnly));
            head = source.read(sqlite ? 4096 : 1024);
            if (sqlite)
                head[24] = char(head.at(24) ^ 0x55);
        }
        QFile large(file);
        QVERIFY(large.open(QIODevice::WriteOnly));
        QVERIFY(large.write(head + garbage(1 << 20, 59)) > 0);
        QVERIFY(large.resize(qint64(1) << 30));
        large.close();
        ok = tool->restore(file, &error);
    } else if (kind == u"damaged back half") {
        // The back half of an old backup overwritten: its first pages, the schema, are whole.
        QVERIFY(QFile::copy(old, file));
        QFile damaged(file);
        QVERIFY(damaged.open(QIODevice::ReadWrite));
        const qint64 size = damaged.size();
        QVERIFY(damaged.seek(size / 2));
        QVERIFY(damaged.write(garbage(size - size / 2, 7)) > 0);
        damaged.close();
        ok = tool->restore(file, &error);
    } else if (kind == u"full backup folder") {
        // A backup replaces an older one only when it is whole.
        QVERIFY(QFile::copy(sealed, file));
        limit = sqlite ? 40000 : 3000;
        QVERIFY(QFileInfo(sealed).size() > qint64(limit));
        const FileSizeLimit full(limit);
        ok = tool->backup(file, &error);
    } else if (kind == u"full copy folder") {
        folder = sqlite ? m_database->folder() : QDir::tempPath();
        limit = sqlite ? 40000 : 3000;
        QVERIFY(QFileInfo(sealed).size() > qint64(limit));
        const FileSizeLimit full(limit);
        ok = tool->restore(sealed, &error);
    }

    QVERIFY(!ok);
    const QString words = (sqlite ? embeddedWords : serverWords).arg(folder);
    QVERIFY2(error.contains(words), qPrintable(error));
    for (const QString &raw : rawTexts())
        QVERIFY2(!error.contains(raw), qPrintable(error));
    if (kind != u"second restore")
        QCOMPARE(m_database->snapshot(), before);
    if (kind == u"full backup folder") {
        // The older backup is as it was.
        QFile kept(file);
        QFile original(sealed);
        QVERIFY(kept.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
        QVERIFY(kept.readAll() == original.readAll());
    }
    QCOMPARE(leftovers(), QStringList());
    if (atOnce) {
        for (const QList<QVariant> &step : std::as_const(progress))
            QCOMPARE(step.at(0).toLongLong(), 0);
    }
}

QTEST_MAIN(tst_BackupEngine)
#include "tst_backupengine.moc"
