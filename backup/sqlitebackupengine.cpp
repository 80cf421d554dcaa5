#include "backup/sqlitebackupengine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <filesystem>

using namespace Qt::StringLiterals;

namespace {

// One SQLite connection through the library itself (the Qt driver hides the online backup),
// closed when it goes out of scope.
class SqliteFile
{
public:
    SqliteFile(const QString &path, int flags)
    {
        m_status = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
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
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            *error = errorText();
            return false;
        }
        int status = SQLITE_ROW;
        while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, i)));
            out->append(row);
        }
        sqlite3_finalize(statement);
        if (status != SQLITE_DONE) {
            *error = errorText();
            return false;
        }
        return true;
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

// A rename that replaces the target in one step.
bool renameOver(const QString &from, const QString &to, QString *error)
{
    std::error_code code;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), code);
    if (code && error)
        *error = QString::fromLocal8Bit(code.message());
    return !code;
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
    runInWorker([this, file](QString *error) { return writeBackup(file, error); });
}

void SqliteBackupEngine::startRestore(const QString &file)
{
    runInWorker([this, file](QString *error) { return replaceFromBackup(file, error); });
}

void SqliteBackupEngine::runInWorker(std::function<bool(QString *)> work)
{
    if (!begin())
        return;
    if (m_worker)
        m_worker->wait();
    m_worker.reset(QThread::create([this, work] {
        QString error;
        const bool ok = work(&error);
        finishLater(ok, error);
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
    QFile::remove(temporary);
    // A backup holds what the database holds, password hashes too: it is its owner's alone.
    {
        QFile empty(temporary);
        if (empty.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            empty.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    bool ok = false;
    {
        SqliteFile target(temporary, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (!target.isOpen() || !target.exec("pragma user_version", error)) {
            *error = u"无法写入文件 %1：%2"_s.arg(temporary, target.errorText());
            QFile::remove(temporary);
            return false;
        }
        // A read transaction on the source keeps one snapshot for the whole copy while the
        // business program goes on writing to its write-ahead log.
        if (!source.exec("begin; select count(*) from sqlite_master;", error)) {
            QFile::remove(temporary);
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
        source.exec("commit");
        // The copy stands alone: no write-ahead log beside it.
        if (ok && !target.exec("pragma journal_mode = delete", error))
            ok = false;
    }
    if (ok && !renameOver(temporary, file, error))
        *error = u"无法写入文件 %1：%2"_s.arg(file, *error);
    else if (ok)
        return true;
    QFile::remove(temporary);
    return false;
}

bool SqliteBackupEngine::replaceFromBackup(const QString &file, QString *error)
{
    if (!QFileInfo(file).isFile()) {
        *error = u"找不到备份文件 %1。"_s.arg(file);
        return false;
    }
    // The chosen file is copied beside the live database first, so the swap below is a rename
    // within one folder and the chosen file itself is never changed.
    const QString copyPath = temporaryBeside(m_livePath, u".restore"_s);
    QFile::remove(copyPath);
    {
        QFile in(file);
        QFile out(copyPath);
        if (!in.open(QIODevice::ReadOnly)) {
            *error = u"无法读取备份文件 %1：%2"_s.arg(file, in.errorString());
            return false;
        }
        if (!out.open(QIODevice::WriteOnly)) {
            *error = u"无法写入文件夹 %1：%2"_s.arg(QFileInfo(m_livePath).absolutePath(), out.errorString());
            return false;
        }
        const qint64 total = in.size();
        qint64 done = 0;
        QByteArray buffer;
        while (!(buffer = in.read(4 << 20)).isEmpty()) {
            if (out.write(buffer) != buffer.size()) {
                *error = u"无法写入文件 %1：%2"_s.arg(copyPath, out.errorString());
                out.close();
                QFile::remove(copyPath);
                return false;
            }
            done += buffer.size();
            reportProgress(done, total);
        }
        if (!out.flush()) {
            *error = out.errorString();
            QFile::remove(copyPath);
            return false;
        }
    }

    const auto fail = [&](const QString &reason) {
        *error = reason;
        QFile::remove(copyPath);
        QFile::remove(copyPath + u"-journal"_s);
        return false;
    };
    {
        SqliteFile copy(copyPath, SQLITE_OPEN_READWRITE);
        if (!copy.isOpen())
            return fail(u"这不是本系统数据库的备份（%1）。"_s.arg(copy.errorText()));
        QList<QStringList> check;
        QString reason;
        if (!copy.rows("pragma integrity_check", &check, &reason))
            return fail(u"这不是本系统数据库的备份（%1）。"_s.arg(reason));
        if (check.value(0).value(0) != u"ok")
            return fail(u"备份文件已损坏：%1"_s.arg(check.value(0).value(0)));
        if (const QString refusal = schemaRefusal(copy, true); !refusal.isEmpty())
            return fail(refusal);
        if (!copy.exec("pragma journal_mode = delete", &reason))
            return fail(reason);
    }

    if (!QFileInfo::exists(m_livePath)) {
        if (!renameOver(copyPath, m_livePath, error))
            return fail(u"无法写入数据库文件 %1：%2"_s.arg(m_livePath, *error));
        return true;
    }

    // Take the live database for ourselves. The business program keeps it in write-ahead-log
    // mode; leaving that mode is refused while any other connection has it open, and the
    // exclusive transaction then keeps new ones out until the swap is done.
    SqliteFile live(m_livePath, SQLITE_OPEN_READWRITE);
    if (!live.isOpen())
        return fail(u"无法打开数据库 %1：%2"_s.arg(m_livePath, live.errorText()));
    QList<QStringList> mode;
    QString reason;
    const bool switched = live.rows("pragma journal_mode = delete", &mode, &reason)
        && mode.value(0).value(0).compare(u"delete"_s, Qt::CaseInsensitive) == 0;
    if (!switched || !live.exec("begin exclusive", &reason))
        return fail(u"数据库 %1 正被其他程序使用（如正在运行的 Corvane），请先关闭它们再恢复。"_s.arg(m_livePath));

    const QString keptPath = m_livePath + u".bak"_s;
    QFile::setPermissions(copyPath, QFile::permissions(m_livePath));
    if (!renameOver(m_livePath, keptPath, &reason))
        return fail(u"无法保留原数据库为 %1：%2"_s.arg(keptPath, reason));
    if (!renameOver(copyPath, m_livePath, &reason)) {
        renameOver(keptPath, m_livePath, nullptr);
        return fail(u"无法替换数据库 %1：%2"_s.arg(m_livePath, reason));
    }
    live.exec("rollback");
    return true;
}
