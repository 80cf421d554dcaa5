#include "backup/sqlitebackupengine.h"

#include "backup/backupfile.h"
#include "backup/leftoverfiles.h"
#include "platform/db/restoreswap.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// One SQLite connection through the library itself (the Qt driver hides the online backup),
// closed when it goes out of scope.
class SqliteFile
{
public:
    SqliteFile(const QString &path, int flags, const char *vfs = nullptr)
    {
        m_status = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, vfs);
    }
    ~SqliteFile()
    {
        if (m_db)
            sqlite3_close_v2(m_db);
    }
    SqliteFile(const SqliteFile &) = delete;
    SqliteFile &operator=(const SqliteFile &) = delete;

    bool isOpen() const { return m_status == SQLITE_OK; }
    sqlite3 *handle() const { return m_db; }
    QString errorText() const
    {
        return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(m_status));
    }

    // Runs statements that return nothing.
    bool exec(const char *sql, QString *error = nullptr)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
            return true;
        if (error)
            *error = errorText();
        return false;
    }

    // Every row of a query, each column as text.
    bool rows(const char *sql, QList<QStringList> *out, QString *error)
    {
        if (rowsOf(m_db, sql, out))
            return true;
        *error = errorText();
        return false;
    }
    static bool rowsOf(sqlite3 *db, const char *sql, QList<QStringList> *out)
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            return false;
        int status = SQLITE_ROW;
        while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, i)));
            out->append(row);
        }
        sqlite3_finalize(statement);
        return status == SQLITE_DONE;
    }

private:
    sqlite3 *m_db = nullptr;
    int m_status = SQLITE_ERROR;
};

// Is it a database of this system (and, with checkVersions, of a schema this program knows)?
// Empty when it is.
QString schemaRefusal(SqliteFile &file, bool checkVersions)
{
    QList<QStringList> tables;
    QString error;
    if (!file.rows("select count(*) from sqlite_master where type = 'table' and name = 'corvane_schema'", &tables,
                   &error))
        return u"这不是本系统数据库的备份（%1）。"_s.arg(error);
    const bool hasSchemaTable = tables.value(0).value(0) == u"1";
    QHash<QString, int> versions;
    QList<QStringList> modules;
    if (!checkVersions)
        return BackupEngine::checkSchemaVersions({}, hasSchemaTable);
    if (hasSchemaTable && !file.rows("select module, version from corvane_schema", &modules, &error))
        return u"这不是本系统数据库的备份（%1）。"_s.arg(error);
    for (const QStringList &module : std::as_const(modules))
        versions.insert(module.value(0), module.value(1).toInt());
    return BackupEngine::checkSchemaVersions(versions, hasSchemaTable);
}

// An SQLite file whose header names more pages than the file holds (or fewer) was cut short or
// added to; an earlier version's backup carries no checksum, so this is the one sign of it that
// the integrity check does not give. Empty when the length is right or the header says nothing.
QString lengthRefusal(const QByteArray &header, qint64 size)
{
    if (header.size() < 100)
        return {};
    const auto number = [&header](int offset, int bytes) {
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | quint8(header.at(offset + i));
        return value;
    };
    const quint64 pageSize = number(16, 2) == 1 ? 65536 : number(16, 2);
    const quint64 pages = number(28, 4);
    // The page count is valid only while the change counter and the version it was written at agree.
    if (pages == 0 || number(24, 4) != number(92, 4))
        return {};
    if (quint64(size) == pageSize * pages)
        return {};
    return u"备份文件不完整或已损坏：长度与文件头记下的不符，数据库未被改动。"_s;
}

// The embedded database's payload: an SQLite file of the length its header gives.
const BackupFile::PayloadFormat &sqliteFormat()
{
    static const BackupFile::PayloadFormat format { QByteArray("SQLite format 3\0", 16), {}, &lengthRefusal };
    return format;
}

QString temporaryBeside(const QString &path, const QString &suffix)
{
    return path + u'.' + QString::number(QCoreApplication::applicationPid()) + suffix;
}

} // namespace

SqliteBackupEngine::SqliteBackupEngine(const QString &livePath)
    : m_livePath(QDir::cleanPath(QFileInfo(livePath).absoluteFilePath()))
{
}

SqliteBackupEngine::~SqliteBackupEngine()
{
    if (m_worker)
        m_worker->wait();
}

QString SqliteBackupEngine::databaseLabel() const
{
    return m_livePath;
}

bool SqliteBackupEngine::testConnection(Database *connection, QString *error)
{
    if (connection)
        *connection = Database();
    if (!QFileInfo::exists(m_livePath)) {
        *error = u"找不到数据库文件 %1。"_s.arg(m_livePath);
        return false;
    }
    SqliteFile live(m_livePath, SQLITE_OPEN_READONLY);
    if (!live.isOpen()) {
        *error = live.errorText();
        return false;
    }
    *error = schemaRefusal(live, false);
    return error->isEmpty();
}

void SqliteBackupEngine::startBackup(const QString &file)
{
    runInWorker([this, file](QString *error, QString *) { return writeBackup(file, error); });
}

void SqliteBackupEngine::startRestore(const QString &file)
{
    runInWorker([this, file](QString *error, QString *notice) { return replaceFromBackup(file, error, notice); });
}

void SqliteBackupEngine::runInWorker(std::function<bool(QString *, QString *)> work)
{
    if (!begin())
        return;
    if (m_worker)
        m_worker->wait();
    m_worker.reset(QThread::create([this, work] {
        QString error;
        QString notice;
        const bool ok = work(&error, &notice);
        finishLater(ok, error, notice);
    }));
    m_worker->start();
}

bool SqliteBackupEngine::writeBackup(const QString &file, QString *error)
{
    if (!QFileInfo::exists(m_livePath)) {
        *error = u"找不到数据库文件 %1。"_s.arg(m_livePath);
        return false;
    }
    SqliteFile source(m_livePath, SQLITE_OPEN_READONLY);
    if (!source.isOpen()) {
        *error = u"无法打开数据库 %1：%2"_s.arg(m_livePath, source.errorText());
        return false;
    }
    sqlite3_busy_timeout(source.handle(), 5000);
    if (const QString refusal = schemaRefusal(source, false); !refusal.isEmpty()) {
        *error = refusal;
        return false;
    }

    const QString temporary = temporaryBeside(file, u".part"_s);
    // A backup holds what the database holds, password hashes too: it is its owner's alone from the
    // start, and SQLite keeps the file's mode for its journal.
    LeftoverFiles::remove(temporary);
    LeftoverFiles::note(temporary);
    {
        QFile empty(temporary);
        if (!BackupFile::createPrivate(empty, error)) {
            LeftoverFiles::forget(temporary);
            return false;
        }
    }
    // A read transaction on the source keeps one snapshot for the whole copy while the business
    // program goes on writing to its write-ahead log.
    if (!source.exec("begin; select count(*) from sqlite_master;", error)) {
        LeftoverFiles::remove(temporary);
        return false;
    }
    bool ok = false;
    {
        SqliteFile target(temporary, SQLITE_OPEN_READWRITE);
        // Nothing of the target needs to last before it is whole: no journal, no flush at every
        // step (it is flushed once, when it is sealed).
        if (!target.isOpen() || !target.exec("pragma journal_mode = off; pragma synchronous = off", error)) {
            *error = u"无法写入文件 %1：%2"_s.arg(temporary, target.errorText());
            LeftoverFiles::remove(temporary);
            return false;
        }
        sqlite3_backup *copy = sqlite3_backup_init(target.handle(), "main", source.handle(), "main");
        if (!copy) {
            *error = target.errorText();
        } else {
            int status = SQLITE_OK;
            do {
                status = sqlite3_backup_step(copy, 1024);
                const int total = sqlite3_backup_pagecount(copy);
                reportProgress(total - sqlite3_backup_remaining(copy), total);
                if (status == SQLITE_BUSY || status == SQLITE_LOCKED)
                    sqlite3_sleep(50);
            } while (status == SQLITE_OK || status == SQLITE_BUSY || status == SQLITE_LOCKED);
            sqlite3_backup_finish(copy);
            ok = status == SQLITE_DONE;
            if (!ok)
                *error = u"复制数据库时出错：%1"_s.arg(QString::fromUtf8(sqlite3_errstr(status)));
        }
        // The copy stands alone: no write-ahead log beside it.
        if (ok && !target.exec("pragma journal_mode = delete", error))
            ok = false;
    }
    source.exec("commit");
    // SQLite writes the copy's first page last, so the checksum is taken from the closed copy, read
    // again from the system's cache: with the processor's SHA instructions that takes a fraction of
    // the copy's time.
    if (ok)
        ok = BackupFile::seal(temporary, nullptr, error);
    if (ok && !BackupFile::replace(temporary, file, error)) {
        *error = u"无法写入文件 %1：%2"_s.arg(file, *error);
        ok = false;
    }
    if (ok)
        LeftoverFiles::forget(temporary);
    else
        LeftoverFiles::remove(temporary);
    return ok;
}

bool SqliteBackupEngine::replaceFromBackup(const QString &file, QString *error, QString *notice)
{
    if (const QString refusal = BackupFile::fileRefusal(file); !refusal.isEmpty()) {
        *error = refusal;
        return false;
    }
    // The chosen file is copied beside the live database first, so the swap below is a rename
    // within one folder and the chosen file itself is never changed. The copy is what the checksum
    // is taken of and what is checked and swapped in; it is its owner's alone from the start.
    const QString copyPath = temporaryBeside(m_livePath, u".restore"_s);
    LeftoverFiles::remove(copyPath);
    LeftoverFiles::note(copyPath);
    const auto fail = [&](const QString &reason) {
        *error = reason;
        LeftoverFiles::remove(copyPath);
        return false;
    };
    BackupFile::Seal seal = BackupFile::Seal::Missing;
    QString reason;
    if (!BackupFile::copyChecked(file, copyPath, sqliteFormat(), &seal, [this](qint64 done, qint64 total) {
            reportProgress(done, total);
        }, &reason))
        return fail(reason);
    RestoreSwap::reached(RestoreSwap::Step::CopyWritten);
    {
        SqliteFile copy(copyPath, SQLITE_OPEN_READWRITE);
        if (!copy.isOpen())
            return fail(u"这不是本系统数据库的备份（%1）。"_s.arg(copy.errorText()));
        QList<QStringList> check;
        if (!copy.rows("pragma integrity_check", &check, &reason))
            return fail(u"这不是本系统数据库的备份（%1）。"_s.arg(reason));
        if (check.value(0).value(0) != u"ok")
            return fail(u"备份文件已损坏：%1"_s.arg(check.value(0).value(0)));
        if (const QString refusal = schemaRefusal(copy, true); !refusal.isEmpty())
            return fail(refusal);
        if (!copy.exec("pragma journal_mode = delete", &reason))
            return fail(reason);
    }
    RestoreSwap::reached(RestoreSwap::Step::CopyChecked);
    QStringList notices;
    if (seal == BackupFile::Seal::Missing)
        notices << BackupFile::unverifiedWarning();

    if (!QFileInfo::exists(m_livePath)) {
        if (!BackupFile::replace(copyPath, m_livePath, &reason))
            return fail(u"无法写入数据库文件 %1：%2"_s.arg(m_livePath, reason));
        LeftoverFiles::forget(copyPath);
        *notice = notices.join(u'\n');
        return true;
    }

    // Take the live database for ourselves. The business program keeps it in write-ahead-log
    // mode; leaving that mode is refused while any other connection has it open, and the
    // exclusive transaction then keeps new ones out until the swap is done.
    SqliteFile live(m_livePath, SQLITE_OPEN_READWRITE);
    if (!live.isOpen())
        return fail(u"无法打开数据库 %1：%2"_s.arg(m_livePath, live.errorText()));
    QList<QStringList> mode;
    const bool switched = live.rows("pragma journal_mode = delete", &mode, &reason)
        && mode.value(0).value(0).compare(u"delete"_s, Qt::CaseInsensitive) == 0;
    if (!switched || !live.exec("begin exclusive", &reason))
        return fail(u"数据库 %1 正被其他程序使用（如正在运行的 Corvane），请先关闭它们再恢复。"_s.arg(m_livePath));
    RestoreSwap::reached(RestoreSwap::Step::LiveLocked);

    // Every replaced database is kept under a name of its own, owner-only like the live one. The
    // swap never leaves the live name without a whole database (see RestoreSwap).
    const QString keptPath = RestoreSwap::keptPathFor(m_livePath);
    QFile::setPermissions(m_livePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!RestoreSwap::swap(copyPath, m_livePath, keptPath, &reason))
        return fail(u"无法替换数据库 %1：%2，数据库未被改动。"_s.arg(m_livePath, reason));
    live.exec("rollback");
    LeftoverFiles::forget(copyPath);
    notices.prepend(u"原数据库已保留为 %1"_s.arg(QFileInfo::exists(keptPath) ? keptPath : copyPath));
    *notice = notices.join(u'\n');
    return true;
}
