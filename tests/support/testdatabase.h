#pragma once

#include "platform/db/database.h"

#include <QList>
#include <QMetaType>

// A throwaway database for one test: an SQLite file in a temporary folder, or a fresh database on
// the PostgreSQL test server named by CORVANE_TEST_PG ("host=… port=… user=…"), with every
// schema file installed. Dropped when it goes out of scope.
//
// Tests that run on both: add TestDatabase::addBackendRows() to initTestCase_data() and create the
// database from QFETCH_GLOBAL(TestDatabase::Backend, backend).
class TestDatabase
{
public:
    enum class Backend { Sqlite, Postgres };

    explicit TestDatabase(Backend backend = Backend::Sqlite, bool installSchema = true);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    bool isValid() const { return m_database.isOpen(); }
    QString error() const { return m_error; }
    Database database() const { return m_database; }
    Backend backend() const { return m_backend; }
    // Makes it the shared connection for the windows under test.
    void makeShared() const;
    // Another connection to the same database, as a second operator's; on failure an invalid one
    // and the reason in error.
    Database openAnother(QString *error = nullptr) const;
    // Runs a statement; fails the test on error.
    bool exec(const QString &statement, const QVariantList &values = {}) const;

    static bool postgresAvailable();
    // Settings for a database on the PostgreSQL test server named by CORVANE_TEST_PG.
    static ConnectionSettings postgresSettings(const QString &database);
    static void addBackendRows(); // the "backend" column with a row per available backend

private:
    Backend m_backend;
    Database m_database;
    QString m_error;
    QString m_folder;
    QString m_pgName;
};

Q_DECLARE_METATYPE(TestDatabase::Backend)
