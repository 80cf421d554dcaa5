/*
 * Holds the four connection values and keeps them in a small SQLite file, where the first
 * data_link row counts. read opens the file read-only through a temporary named connection and
 * reports whether it found the record, no file, or a file it cannot use. write reads first to
 * choose among three paths: create the file, update it in place, or write a replacement beside it
 * and rename it over the old one. Both sides wait out another writer for the database's busy time,
 * and written files are set to owner-only before values go in.
 */
#include "platform/db/connectionsettings.h"
#include "platform/db/database.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

QString ConnectionSettings::connectionString() const
{
    return u"Provider=SQLOLEDB.1;Persist Security Info=True;password="_s + password + u";User ID="_s + userId
        + u";Initial Catalog="_s + database + u";Data Source="_s + dataSource;
}

namespace {

// The position of the colon before a port number in "host:port", or -1.
qsizetype portColon(const QString &dataSource)
{
    // Only the last colon counts, and only when the text after it parses as an integer: "db:5432"
    // gives 2, while "db", ":5432", "db:x" and anything starting with "[" give -1.
    const qsizetype colon = dataSource.lastIndexOf(u':');
    if (colon <= 0 || dataSource.startsWith(u'['))
        return -1;
    bool ok = false;
    dataSource.mid(colon + 1).toInt(&ok);
    return ok ? colon : -1;
}

} // namespace

QString ConnectionSettings::host() const
{
    const qsizetype colon = portColon(dataSource);
    return colon < 0 ? dataSource : dataSource.left(colon);
}

int ConnectionSettings::port() const
{
    const qsizetype colon = portColon(dataSource);
    return colon < 0 ? -1 : dataSource.mid(colon + 1).toInt();
}

QString SettingsFile::fileName()
{
    return u"data_link.mdb"_s;
}

QString SettingsFile::pathIn(const QString &folder)
{
    return folder + u'/' + fileName();
}

namespace {

// Several workstations may read the settings file while one writes it: wait for the writer, as
// the database's own connections do, rather than fail.
QString busyTimeout()
{
    return u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(Database::BusyWaitMs);
}

// A private SQLite connection to the settings file, removed when it goes out of scope.
class SettingsConnection
{
public:
    // A fresh UUID in the name keeps simultaneous settings connections from colliding in Qt's
    // connection registry.
    explicit SettingsConnection(const QString &path)
        : m_name(u"corvane-settings-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(busyTimeout());
    }
    // The handle is released in its own scope before removeDatabase, which Qt expects so that no
    // copy of the connection is still in use.
    ~SettingsConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

QString fieldText(const QSqlQuery &query, const QSqlRecord &record, const QString &column)
{
    const int index = record.indexOf(column); // matched without regard to case
    if (index < 0)
        return {};
    const QVariant value = query.value(index);
    // A NULL reads as empty rather than as the text of a null value, and present values lose
    // surrounding blanks.
    return value.isNull() ? QString() : value.toString().trimmed();
}

bool restrictToOwner(const QString &path)
{
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

ConnectionSettings SettingsFile::read(const QString &path, QString *error, State *state)
{
    ConnectionSettings settings;
    // Every failure sets *state and *error when they are given and returns empty settings, so
    // callers never see partly read values.
    auto fail = [&](State result, const QString &why) {
        if (state)
            *state = result;
        if (error)
            *error = why;
        return ConnectionSettings();
    };
    const QFileInfo info(path);
    if (!info.exists())
        return fail(State::Missing, u"the settings file does not exist"_s);
    // A folder counts as Unreadable, not Missing, so write does not try to create a file there.
    if (!info.isFile())
        return fail(State::Unreadable, u"the settings file is not a file"_s);
    SettingsConnection connection(path);
    QSqlDatabase db = connection.db();
    // Setting options here replaces the constructor's busy timeout, so it is appended again.
    // Read-only mode means reading never creates or changes the file.
    db.setConnectOptions(u"QSQLITE_OPEN_READONLY;"_s + busyTimeout());
    if (!db.open())
        return fail(State::Unreadable, db.lastError().text());
    QString problem;
    {
        // The query is scoped so that it is gone before close().
        QSqlQuery query(db);
        if (!query.exec(u"select * from data_link"_s)) {
            problem = query.lastError().text();
        } else if (query.next()) {
            const QSqlRecord record = query.record();
            settings.password = fieldText(query, record, u"Password"_s);
            settings.userId = fieldText(query, record, u"UserID"_s);
            settings.dataSource = fieldText(query, record, u"datasource"_s);
            settings.database = fieldText(query, record, u"Database"_s);
        } else if (query.lastError().isValid()) {
            problem = query.lastError().text();
        } else {
            problem = u"the settings file holds no record"_s;
        }
    }
    db.close();
    if (!problem.isEmpty())
        return fail(State::Unreadable, problem);
    if (state)
        *state = State::Read;
    return settings;
}

namespace {

// Creates the file empty and owner-only, so that nothing secret is ever written into a file that
// others can read.
bool createOwnerOnly(const QString &path, QString *error)
{
    QFile file(path);
    // NewOnly fails when the path already exists, so an existing file is never truncated here.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.close();
    return true;
}

bool writeInto(const QString &path, const ConnectionSettings &settings, QString *error)
{
    // Permissions are narrowed before any value is written, and a failure here stops the write.
    if (!restrictToOwner(path)) {
        if (error)
            *error = u"cannot restrict the settings file to its owner"_s;
        return false;
    }

    SettingsConnection connection(path);
    QSqlDatabase db = connection.db();
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    // Once ok is false, run skips every later statement, so *error keeps the first failure.
    bool ok = db.transaction();
    if (!ok && error)
        *error = db.lastError().text();
    QSqlQuery query(db);
    auto run = [&](const QString &sql, const QVariantList &values = {}) {
        if (!ok)
            return;
        ok = query.prepare(sql);
        for (const QVariant &v : values)
            query.addBindValue(v);
        ok = ok && query.exec();
        if (!ok && error)
            *error = query.lastError().text();
    };
    run(u"create table if not exists data_link (datasource text, Database text, UserID text, Password text)"_s);
    QVariant firstRow;
    if (ok) {
        // The lowest rowid is taken as the first record; with no row, a new one is inserted
        // instead.
        run(u"select rowid from data_link order by rowid limit 1"_s);
        if (ok && query.next())
            firstRow = query.value(0);
    }
    const QVariantList values{settings.dataSource, settings.database, settings.userId, settings.password};
    if (firstRow.isValid()) {
        run(u"update data_link set datasource = ?, Database = ?, UserID = ?, Password = ? where rowid = ?"_s,
            values + QVariantList{firstRow});
    } else {
        run(u"insert into data_link (datasource, Database, UserID, Password) values (?, ?, ?, ?)"_s, values);
    }
    // The select's result is released so that no statement is still active at commit.
    query.finish();
    if (ok) {
        ok = db.commit();
        if (!ok && error)
            *error = db.lastError().text();
    } else {
        db.rollback();
    }
    db.close();
    // Applied again after the file is closed, and its result is ignored; only the first call can
    // fail the write.
    restrictToOwner(path);
    return ok;
}

} // namespace

bool SettingsFile::write(const QString &path, const ConnectionSettings &settings, QString *error)
{
    State state = State::Missing;
    // Only the state matters here; the three outcomes choose among the paths below.
    read(path, nullptr, &state);
    if (state == State::Missing)
        return createOwnerOnly(path, error) && writeInto(path, settings, error);
    // A folder is passed on as well, where narrowing permissions or opening fails and sets *error.
    if (state == State::Read || QFileInfo(path).isDir())
        return writeInto(path, settings, error);

    // The file is there but cannot be read as settings: new settings replace it whole, written
    // beside it first so that a failure leaves the old file as it was.
    const QString fresh = path + u".new"_s;
    // Any leftover replacement file is removed first, because createOwnerOnly refuses an existing
    // one.
    QFile::remove(fresh);
    if (!createOwnerOnly(fresh, error) || !writeInto(fresh, settings, error)) {
        QFile::remove(fresh);
        return false;
    }
    // On POSIX, rename replaces the old file in one step; on failure the system's error text is
    // reported and the replacement is removed.
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(fresh);
        return false;
    }
    return true;
}
