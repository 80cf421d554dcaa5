#pragma once

#include "platform/db/connectionsettings.h"
#include "platform/db/sqldialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

class QSqlDriver;

// One open connection: a named QSqlDatabase plus the dialect that goes with it. Cheap to copy;
// copies refer to the same connection. close() ends it for every copy.
//
// An embedded connection keeps the identity (device and inode) of the file it opened. A restore
// that exchanges the names while a connection opens (Tallisk holds the old database until the
// exchange is done) would leave that connection on the replaced file: it is opened again on the
// file under the name then.
class Database
{
public:
    enum class Kind { Sqlite, Postgres };

    Database() = default;

    // Whether a missing embedded default database ("corvane.db") is created.
    enum class Create { Default, Never };

    // Opens a connection from the settings' parts (the connection string is never parsed back):
    // an empty data source means the embedded SQLite file "<database>.db" in programDir
    // ("corvane.db" when the database name is empty); otherwise PostgreSQL at "host" or
    // "host:port". Returns an invalid Database and sets *error when it cannot be opened.
    //
    // The embedded name must be a plain file name. Only the default database is created when it is
    // missing (unless create is Never); a named database that does not exist is an error, so a
    // mistyped name never starts the program on a new, empty file; nor is one created where a
    // restore left the database's data in other files (RestoreSwap::piecesOf), which *error
    // names. Database files are owner-only.
    static Database open(const ConnectionSettings &settings, const QString &programDir, QString *error = nullptr,
                         Create create = Create::Default);
    // Opens (creating it owner-only if needed) an SQLite database file.
    static Database openSqlite(const QString &path, QString *error = nullptr);
    // A second connection to the same database, with the same settings, for the calling thread
    // (a connection is used by the thread that opened it). Invalid, with *error, when it cannot be
    // opened, and for an SQLite database that lives in memory only.
    Database openAnother(QString *error = nullptr) const;
    // The embedded database's file for the given settings.
    static QString embeddedPath(const ConnectionSettings &settings, const QString &programDir);

    // The words for a statement's failure on the connection of driver: the driver's text; or, when
    // a write was refused (read-only, an I/O error) on an embedded database whose file is no
    // longer the one under its name (a restore put another in its place while the connection was
    // open), replacedDatabaseMessage(), since nothing written there would ever be seen again.
    static QString errorText(const QSqlError &error, const QSqlDriver *driver);
    // The request to start again, for a connection left on a database file that was replaced.
    static QString replacedDatabaseMessage(const QString &path);

    // How long an embedded connection waits for another session's write before it gives up.
    static constexpr int BusyWaitMs = 5000;

    bool isValid() const { return !m_name.isEmpty(); }
    bool isOpen() const;
    Kind kind() const { return m_kind; }
    const SqlDialect &dialect() const;
    QString connectionName() const { return m_name; }
    QSqlDatabase sql() const { return QSqlDatabase::database(m_name, false); }
    void close();

    // The shared connection on which the windows' statements run unless they are given another.
    static void setShared(const Database &database);
    static Database shared();

    bool operator==(const Database &other) const { return m_name == other.m_name; }

private:
    static Database finishOpen(const QString &name, Kind kind, QString *error);

    QString m_name;
    Kind m_kind = Kind::Sqlite;
};

// Rolls back unless committed. For every save that writes more than one row.
class Transaction
{
public:
    explicit Transaction(const Database &database);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool isActive() const { return m_active; }
    QString error() const { return m_error; }
    bool commit();
    void rollback();
    // Whether a Transaction is open on the connection (on this thread's connections).
    static bool isOpenOn(const Database &database);

private:
    Database m_database;
    bool m_active = false;
    QString m_error;
};
