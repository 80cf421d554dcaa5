#include "platform/db/database.h"

#include "platform/db/restoreswap.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

Database s_shared;
QAtomicInt s_counter;

// The connections with a Transaction open, by name.
class OpenTransactions
{
public:
    void insert(const QString &name)
    {
        const QMutexLocker lock(&m_mutex);
        m_names.insert(name);
    }
    void remove(const QString &name)
    {
        const QMutexLocker lock(&m_mutex);
        m_names.remove(name);
    }
    bool contains(const QString &name)
    {
        const QMutexLocker lock(&m_mutex);
        return m_names.contains(name);
    }

private:
    QMutex m_mutex;
    QSet<QString> m_names;
};
OpenTransactions s_openTransactions;

QString nextConnectionName()
{
    return u"corvane-"_s + QString::number(s_counter.fetchAndAddRelaxed(1) + 1);
}

bool isPlainFileName(const QString &name)
{
    if (name.isEmpty())
        return true; // the default
    return name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\')
        && !name.contains(QChar(0));
}

void restrictToOwner(const QString &path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The properties an embedded connection's driver keeps: the file's path and its identity when it
// was opened.
constexpr char FilePathProperty[] = "corvaneFilePath";
constexpr char FileIdentityProperty[] = "corvaneFileIdentity";

// The identity of the file under path (device and inode, which renames keep); empty when there is
// none (a database in memory, a name that is no file).
QString fileIdentity(const QString &path)
{
    struct stat status
    {
    };
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0
        || !S_ISREG(status.st_mode))
        return {};
    return QString::number(quint64(status.st_dev)) + u':' + QString::number(quint64(status.st_ino));
}

} // namespace

QString Database::embeddedPath(const ConnectionSettings &settings, const QString &programDir)
{
    const QString catalog = settings.database.isEmpty() ? u"corvane"_s : settings.database;
    return programDir + u'/' + catalog + u".db"_s;
}

Database Database::open(const ConnectionSettings &settings, const QString &programDir, QString *error,
                        Create create)
{
    if (settings.isEmbedded()) {
        if (!isPlainFileName(settings.database)) {
            if (error)
                *error = u"数据库名称只能是文件名："_s + settings.database;
            return {};
        }
        const QString path = embeddedPath(settings, programDir);
        // Where a restore left the database in pieces, a new empty file would hide the data.
        if (const RestoreSwap::Outcome pieces { RestoreSwap::Outcome::Kind::InPieces, path, {},
                RestoreSwap::piecesOf(path) };
            !pieces.pieces.isEmpty()) {
            if (error)
                *error = pieces.message();
            return {};
        }
        const bool mayCreate = settings.database.isEmpty() && create == Create::Default;
        if (!mayCreate && !QFileInfo::exists(path)) {
            if (error)
                *error = u"数据库文件不存在："_s + QFileInfo(path).fileName();
            return {};
        }
        return openSqlite(path, error);
    }

    if (!QSqlDatabase::isDriverAvailable(u"QPSQL"_s)) {
        if (error)
            *error = u"PostgreSQL driver (QPSQL) is not installed"_s;
        return {};
    }
    const QString name = nextConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, name);
        db.setHostName(settings.host());
        if (settings.port() > 0)
            db.setPort(settings.port());
        db.setDatabaseName(settings.database);
        db.setUserName(settings.userId);
        db.setPassword(settings.password);
        db.setConnectOptions(u"connect_timeout=5"_s);
    }
    return finishOpen(name, Kind::Postgres, error);
}

Database Database::openSqlite(const QString &path, QString *error)
{
    // The file holds password hashes and business data: create it owner-only, and tighten one
    // that an earlier version left readable by others. SQLite gives its -wal and -shm files the
    // database file's permissions.
    const QFileInfo info(path);
    if (!info.exists()) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (error)
                *error = file.errorString();
            return {};
        }
        file.close();
        restrictToOwner(path);
    } else if (info.isFile() && info.ownerId() == ::getuid()) {
        for (const QString &file : {path, path + u"-wal"_s, path + u"-shm"_s}) {
            if (QFileInfo::exists(file))
                restrictToOwner(file);
        }
    }
    const QString name = nextConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(BusyWaitMs));
    }
    return finishOpen(name, Kind::Sqlite, error);
}

Database Database::openAnother(QString *error) const
{
    if (!isValid()) {
        if (error)
            *error = u"no connection"_s;
        return {};
    }
    // Cloned by name: safe from any thread, where the connection itself is not.
    const QString name = nextConnectionName();
    bool inMemory = false;
    {
        const QSqlDatabase clone = QSqlDatabase::cloneDatabase(m_name, name);
        inMemory = m_kind == Kind::Sqlite
            && (clone.databaseName().isEmpty() || clone.databaseName() == u":memory:"_s
                || clone.connectOptions().contains(u"QSQLITE_OPEN_URI"_s));
    }
    if (inMemory) {
        QSqlDatabase::removeDatabase(name);
        if (error)
            *error = u"an in-memory database has no second connection"_s;
        return {};
    }
    return finishOpen(name, m_kind, error);
}

Database Database::finishOpen(const QString &name, Kind kind, QString *error)
{
    bool opened = false;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        const QString path = kind == Kind::Sqlite ? db.databaseName() : QString();
        for (int attempt = 1;; ++attempt) {
            // The file under the name before and after the open: the same one is the one opened.
            const QString before = fileIdentity(path);
            opened = db.open();
            if (!opened) {
                if (error)
                    *error = db.lastError().text();
                break;
            }
            if (kind != Kind::Sqlite)
                break;
            const QString identity = fileIdentity(path);
            // Waits while a restore holds the database, and fails on the old file should the
            // restore put the new one under the name meanwhile.
            QSqlQuery pragma(db);
            pragma.exec(u"pragma journal_mode = wal"_s);
            pragma.exec(u"pragma foreign_keys = on"_s);
            pragma.finish();
            if (!before.isEmpty() && (identity != before || fileIdentity(path) != identity) && attempt < 3) {
                db.close();
                continue;
            }
            db.driver()->setProperty(FilePathProperty, path);
            db.driver()->setProperty(FileIdentityProperty, identity);
            break;
        }
    }
    if (!opened) {
        QSqlDatabase::removeDatabase(name);
        return {};
    }
    Database result;
    result.m_name = name;
    result.m_kind = kind;
    return result;
}

QString Database::errorText(const QSqlError &error, const QSqlDriver *driver)
{
    const QString opened = driver ? driver->property(FileIdentityProperty).toString() : QString();
    if (opened.isEmpty())
        return error.text();
    // SQLite's primary codes: SQLITE_READONLY (which a write to a file moved away from its name
    // gets), SQLITE_IOERR and SQLITE_CANTOPEN.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    if (code != 8 && code != 10 && code != 14)
        return error.text();
    const QString path = driver->property(FilePathProperty).toString();
    if (fileIdentity(path) == opened)
        return error.text();
    return replacedDatabaseMessage(path);
}

QString Database::replacedDatabaseMessage(const QString &path)
{
    return u"数据库文件 %1 已被替换（如用 Tallisk 恢复了数据库），"
           "本程序打开的还是原来的文件，刚才的修改没有保存。请退出本程序，再重新启动。"_s.arg(path);
}

bool Database::isOpen() const
{
    return isValid() && sql().isOpen();
}

const SqlDialect &Database::dialect() const
{
    return m_kind == Kind::Postgres ? SqlDialect::postgres() : SqlDialect::sqlite();
}

void Database::close()
{
    if (!isValid())
        return;
    {
        QSqlDatabase db = sql();
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    if (s_shared.m_name == m_name)
        s_shared = Database();
    m_name.clear();
}

void Database::setShared(const Database &database)
{
    s_shared = database;
}

Database Database::shared()
{
    return s_shared;
}

Transaction::Transaction(const Database &database)
    : m_database(database)
{
    QSqlDatabase db = m_database.sql();
    if (m_database.kind() == Database::Kind::Sqlite) {
        // Taken as the writer at once. A transaction that reads before it writes cannot wait for
        // another writer when it comes to write (what it read may be stale by then), so SQLite
        // refuses it at once with "database is locked"; one that begins as the writer waits out the
        // connection's busy time like any other statement.
        QSqlQuery begin(db);
        m_active = begin.exec(u"begin immediate"_s);
        if (!m_active)
            m_error = Database::errorText(begin.lastError(), db.driver());
    } else {
        m_active = db.transaction();
        if (!m_active)
            m_error = Database::errorText(db.lastError(), db.driver());
    }
    if (m_active)
        s_openTransactions.insert(m_database.connectionName());
}

Transaction::~Transaction()
{
    if (m_active)
        rollback();
}

bool Transaction::commit()
{
    if (!m_active)
        return false;
    QSqlDatabase db = m_database.sql();
    m_active = false;
    s_openTransactions.remove(m_database.connectionName());
    if (!db.commit()) {
        m_error = Database::errorText(db.lastError(), db.driver());
        db.rollback();
        return false;
    }
    return true;
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    s_openTransactions.remove(m_database.connectionName());
    m_database.sql().rollback();
}

bool Transaction::isOpenOn(const Database &database)
{
    return s_openTransactions.contains(database.connectionName());
}
