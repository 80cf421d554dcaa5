#include "backup/sqlitebackupengine.h"

#include "backup/backupfile.h"
#include "backup/leftoverfiles.h"
#include "platform/db/restoreswap.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <cerrno>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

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

// A number stored big-endian in an SQLite file's first bytes.
quint64 numberAt(const QByteArray &bytes, qsizetype offset, int size)
{
    quint64 value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | quint8(bytes.at(offset + i));
    return value;
}

// An SQLite file whose header names more pages than the file holds (or fewer) was cut short or
// added to; an earlier version's backup carries no checksum, so this is the one sign of it that
// the integrity check does not give. Empty when the length is right or the header says nothing.
QString lengthRefusal(const QByteArray &header, qint64 size)
{
    if (header.size() < 100)
        return {};
    const quint64 pageSize = numberAt(header, 16, 2) == 1 ? 65536 : numberAt(header, 16, 2);
    const quint64 pages = numberAt(header, 28, 4);
    // The page count is valid only while the change counter and the version it was written at agree.
    if (pages == 0 || numberAt(header, 24, 4) != numberAt(header, 92, 4))
        return {};
    if (quint64(size) == pageSize * pages)
        return {};
    return u"备份文件不完整或已损坏：长度与文件头记下的不符，数据库未被改动。"_s;
}

// Whether the header holds only values that SQLite writes (the file format's own rules): a page
// size that is a power of two from 512 to 65536, file format versions 1 or 2, room for the
// b-tree in each page, the fixed payload fractions 64, 32 and 32, a known schema format and text
// encoding, and the bytes kept for expansion all zero.
bool headerIsSqlite(const QByteArray &first)
{
    if (first.size() < 100)
        return false;
    const quint64 pageSize = numberAt(first, 16, 2) == 1 ? 65536 : numberAt(first, 16, 2);
    const auto isVersion = [&first](int at) { return first.at(at) == 1 || first.at(at) == 2; };
    return pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0 && isVersion(18)
        && isVersion(19) && pageSize - numberAt(first, 20, 1) >= 480 && numberAt(first, 21, 1) == 64
        && numberAt(first, 22, 1) == 32 && numberAt(first, 23, 1) == 32 && numberAt(first, 44, 4) <= 4
        && numberAt(first, 56, 4) <= 3
        && std::all_of(first.cbegin() + 72, first.cbegin() + 92, [](char c) { return c == 0; });
}

// Whether the first page is the root of a table's b-tree as SQLite lays one out (it is the schema
// table's): its kind, cell count, content area, free block and cells all inside the page, the
// pages an interior page points to inside the file.
bool firstPageIsTable(const QByteArray &first, qint64 size)
{
    const quint64 pageSize = numberAt(first, 16, 2) == 1 ? 65536 : numberAt(first, 16, 2);
    const quint64 usable = pageSize - numberAt(first, 20, 1);
    const quint64 pages = quint64(size) / pageSize;
    const int kind = int(numberAt(first, 100, 1));
    if (kind != 5 && kind != 13)
        return false;
    const bool interior = kind == 5;
    const quint64 cells = numberAt(first, 103, 2);
    const quint64 contentStart = numberAt(first, 105, 2) == 0 ? 65536 : numberAt(first, 105, 2);
    const quint64 pointers = 100 + (interior ? 12 : 8);
    const quint64 freeBlock = numberAt(first, 101, 2);
    if (pointers + 2 * cells > std::min(contentStart, usable) || contentStart > usable
        || numberAt(first, 107, 1) > 60
        || (freeBlock != 0 && (freeBlock < pointers + 2 * cells || freeBlock + 4 > usable)))
        return false;
    const auto isPage = [pages](quint64 page) { return page >= 2 && page <= pages; };
    if (interior && !isPage(numberAt(first, 108, 4)))
        return false;
    for (quint64 cell = 0; cell < cells; ++cell) {
        const quint64 at = numberAt(first, qsizetype(pointers + 2 * cell), 2);
        if (at < contentStart || at + (interior ? 5 : 2) > usable)
            return false;
        if (interior && !isPage(numberAt(first, qsizetype(at), 4)))
            return false;
    }
    return true;
}

// What an unsealed file's first page says, before a byte of it is copied: a file that only starts
// as an SQLite file does is refused at once, not after the copy of all of it.
QString headRefusal(const QString &path, const QByteArray &first, qint64 size)
{
    if (!headerIsSqlite(first))
        return BackupFile::formatRefusal(path);
    if (const QString refusal = lengthRefusal(first, size); !refusal.isEmpty())
        return refusal;
    const qint64 pageSize = numberAt(first, 16, 2) == 1 ? 65536 : qint64(numberAt(first, 16, 2));
    if (size < pageSize || first.size() < pageSize)
        return u"备份文件不完整或已损坏：它比数据库的第一页还短，数据库未被改动。"_s;
    if (!firstPageIsTable(first, size))
        return BackupFile::formatRefusal(path);
    return {};
}

QString damagedRefusal(const QString &path)
{
    return u"备份文件 %1 已损坏：其中的数据库没有通过完整性检查，数据库未被改动。"_s.arg(path);
}

// A check of a database that failed, in the operator's words: a file that is no database, one
// that is damaged, or (for anything else) the database's reason.
QString checkFailure(const SqliteFile &file, const QString &path, const QString &reason)
{
    switch (sqlite3_errcode(file.handle()) & 0xff) {
    case SQLITE_NOTADB:
        return BackupFile::formatRefusal(path);
    case SQLITE_CORRUPT:
        return damagedRefusal(path);
    default:
        return u"这不是本系统数据库的备份（%1）。"_s.arg(reason);
    }
}

// A look into an unsealed file in place, read-only and as a file that never changes (no lock, no
// journal: nothing is written beside it): its schema table and this system's module versions, a
// few pages whatever its size. A file that is no database, is damaged there, or is no database of
// this system (or of a newer program) is refused before it is copied; what cannot be read here is
// left to the checks of the copy.
QString contentRefusal(const QString &path)
{
    const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + u"?mode=ro&immutable=1"_s;
    SqliteFile file(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    if (!file.isOpen())
        return {};
    const QString refusal = schemaRefusal(file, true);
    if (refusal.isEmpty())
        return {};
    switch (sqlite3_errcode(file.handle()) & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
        return refusal;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return checkFailure(file, path, refusal);
    default:
        return {};
    }
}

// The embedded database's payload: an SQLite file of the length its header gives.
const BackupFile::PayloadFormat &sqliteFormat()
{
    static const BackupFile::PayloadFormat format { QByteArray("SQLite format 3\0", 16), {}, &headRefusal,
        &contentRefusal };
    return format;
}

// Whether a failed step of SQLite's writing failed for want of room in the file's folder.
bool outOfRoom(int status, sqlite3 *db)
{
    const int errorNumber = sqlite3_system_errno(db);
    return (status & 0xff) == SQLITE_FULL
        || ((status & 0xff) == SQLITE_IOERR && errorNumber != 0 && BackupFile::isOutOfRoom(errorNumber));
}

// Whether another process is restoring the database at livePath: the copy of its restore
// ("<live>.<pid>.restore") is locked while it runs. A copy that a killed restore left is not.
bool anotherRestoreRuns(const QString &livePath)
{
    const QFileInfo live(livePath);
    const QRegularExpression copyName(
        u"^"_s + QRegularExpression::escape(live.fileName()) + u"\\.(\\d+)\\.restore$"_s);
    const QStringList names = live.dir().entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = copyName.match(name);
        if (!match.hasMatch() || match.captured(1).toLongLong() == QCoreApplication::applicationPid())
            continue;
        const int handle = ::open(
            QFile::encodeName(live.dir().filePath(name)).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
        if (handle < 0)
            continue;
        const bool locked = ::flock(handle, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(handle);
        if (locked)
            return true;
    }
    return false;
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
    joinWorker();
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
    runOnWorker([this, work] {
        QString error;
        QString notice;
        const bool ok = work(&error, &notice);
        finishLater(ok, error, notice);
    });
}

bool SqliteBackupEngine::writeBackup(const QString &file, QString *error)
{
    if (const QString refusal = BackupFile::targetRefusal(file); !refusal.isEmpty()) {
        *error = refusal;
        return false;
    }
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
            if (!ok && outOfRoom(status, target.handle()))
                *error = BackupFile::outOfRoom(QFileInfo(file).absolutePath());
            else if (!ok)
                *error = u"复制数据库时出错：%1"_s.arg(QString::fromUtf8(sqlite3_errstr(status)));
        }
        // The copy stands alone: no write-ahead log beside it.
        if (ok && !target.exec("pragma journal_mode = delete", error)) {
            if (outOfRoom(sqlite3_extended_errcode(target.handle()), target.handle()))
                *error = BackupFile::outOfRoom(QFileInfo(file).absolutePath());
            ok = false;
        }
    }
    source.exec("commit");
    // SQLite writes the copy's first page last, so the checksum is taken from the closed copy, read
    // again from the system's cache: with the processor's SHA instructions that takes a fraction of
    // the copy's time.
    if (ok)
        ok = BackupFile::seal(temporary, nullptr, error);
    if (ok)
        ok = BackupFile::putInPlace(temporary, file, error);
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
        // A copy with nothing in it yet holds no data, even where the live database is missing.
        if (QFileInfo(copyPath).size() == 0)
            QFile::remove(copyPath);
        LeftoverFiles::remove(copyPath);
        return false;
    };
    // The copy is made here first and locked for as long as the restore runs: another restore of
    // the database sees it and is refused at once, rather than after a copy of its own.
    QString reason;
    QFile claim(copyPath);
    if (!BackupFile::createPrivate(claim, &reason))
        return fail(reason);
    ::flock(claim.handle(), LOCK_EX | LOCK_NB);
    if (anotherRestoreRuns(m_livePath))
        return fail(u"数据库 %1 正在由另一个 Tallisk 恢复，请等它结束后再恢复。"_s.arg(m_livePath));
    BackupFile::Seal seal = BackupFile::Seal::Missing;
    if (!BackupFile::copyChecked(file, copyPath, sqliteFormat(), &seal, [this](qint64 done, qint64 total) {
            reportProgress(done, total);
        }, &reason))
        return fail(reason);
    RestoreSwap::reached(RestoreSwap::Step::CopyWritten);
    {
        SqliteFile copy(copyPath, SQLITE_OPEN_READWRITE);
        if (!copy.isOpen())
            return fail(checkFailure(copy, file, copy.errorText()));
        QList<QStringList> check;
        if (!copy.rows("pragma integrity_check", &check, &reason))
            return fail(checkFailure(copy, file, reason));
        if (check.value(0).value(0) != u"ok")
            return fail(damagedRefusal(file));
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
