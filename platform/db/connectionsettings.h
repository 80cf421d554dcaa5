#pragma once

#include <QString>

// The four values of the local settings file: server, database, login and password.
struct ConnectionSettings
{
    QString dataSource; // server name or address; empty means the embedded database
    QString database;   // database (catalog) name
    QString userId;
    QString password;

    // The connection string in its documented form. It is kept for the program's own use and is
    // never shown or logged, since it holds the password. Opening a connection never parses it back.
    QString connectionString() const;

    bool isEmbedded() const { return dataSource.isEmpty(); }
    // The server's host and port from the data source ("host" or "host:port"); port() is -1
    // when none is given.
    QString host() const;
    int port() const;
    bool operator==(const ConnectionSettings &) const = default;
};

// The settings file "data_link.mdb" in the program's folder: an SQLite file with table
// data_link(datasource, Database, UserID, Password), of which the first record counts.
class SettingsFile
{
public:
    // What reading found: the first record, no file at all, or a file that is there but cannot be
    // read as settings (not a database, damaged, no data_link table or no record, a folder).
    enum class State { Read, Missing, Unreadable };

    static QString fileName();                        // "data_link.mdb"
    static QString pathIn(const QString &folder);      // folder + "/data_link.mdb"

    // Reads the first record; every value is trimmed, and a missing column or a NULL reads as
    // empty. A missing or unreadable file gives empty values, *state says which and *error
    // (optional) why nothing was read. Only a missing file means "the embedded default".
    static ConnectionSettings read(const QString &path, QString *error = nullptr, State *state = nullptr);

    // Writes the values into the first record (creating the file, table and record as needed).
    // A file that cannot be read as settings is replaced by a new one. The file is readable and
    // writable by its owner only. Returns false with *error on failure.
    static bool write(const QString &path, const ConnectionSettings &settings, QString *error = nullptr);
};
