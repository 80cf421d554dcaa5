#pragma once

#include "platform/db/connectionsettings.h"
#include "tests/support/testdatabase.h"

#include <QList>
#include <QMap>
#include <QStringList>

// A test database for the backup tool: a TestDatabase with rows in several tables, whose own
// connection is closed (an open connection would count as a session using it), with the settings
// and folder by which the tool reaches it and a snapshot of every table.
class BackupTestDatabase
{
public:
    explicit BackupTestDatabase(TestDatabase::Backend backend);

    bool isValid() const { return m_valid; }
    // Settings for the tool: empty server and "test" for the SQLite file, the server otherwise.
    ConnectionSettings settings() const { return m_settings; }
    // The folder of the SQLite file (the tool's folder in the tests); empty on PostgreSQL.
    QString folder() const { return m_folder; }

    // Opens a connection of the test's own (close it before the tool works).
    Database open() const;
    // Runs statements on a connection of its own, closed afterwards.
    bool exec(const QStringList &statements) const;
    // Every row of every table, as text, sorted: table name -> rows.
    QMap<QString, QList<QStringList>> snapshot() const;

private:
    TestDatabase m_database;
    ConnectionSettings m_settings;
    QString m_folder;
    bool m_valid = false;
};
