/*
 * Sets up a disposable database for each test and tears it down. SQLite gets a file in a uniquely
 * named temporary folder; PostgreSQL gets a database created through an admin connection to the
 * server's postgres database. The schema is installed unless turned off, and a failure at any step
 * leaves the connection closed with the reason in m_error. The destructor waits for background
 * reads, unsets the shared connection if it is this one, then removes the folder or drops the
 * database.
 */
#include "tests/support/testdatabase.h"

#include "platform/db/backgroundread.h"
#include "platform/db/recordset.h"
#include "platform/db/schemainstaller.h"
#include "platform/db/sql.h"
#include "schema/schemafiles.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

// This counter is per process; combined with the process id, it keeps database names apart between
// tests and between test processes running at once.
QAtomicInt s_sequence;

} // namespace

ConnectionSettings TestDatabase::postgresSettings(const QString &database)
{
    ConnectionSettings settings;
    const QString server = qEnvironmentVariable("CORVANE_TEST_PG");
    QString host = u"127.0.0.1"_s;
    QString port;
    for (const QString &part : server.split(u' ', Qt::SkipEmptyParts)) {
        const QString key = part.section(u'=', 0, 0);
        // Everything after the first '=' is kept, so a value may contain '=', and unknown keys are
        // ignored. Example: "host=db port=5433 user=t" gives dataSource db:5433.
        const QString value = part.section(u'=', 1);
        if (key == u"host")
            host = value;
        else if (key == u"port")
            port = value;
        else if (key == u"user")
            settings.userId = value;
        else if (key == u"password")
            settings.password = value;
    }
    settings.dataSource = port.isEmpty() ? host : host + u':' + port;
    settings.database = database;
    return settings;
}

bool TestDatabase::postgresAvailable()
{
    return !qEnvironmentVariableIsEmpty("CORVANE_TEST_PG");
}

void TestDatabase::addBackendRows()
{
    QTest::addColumn<TestDatabase::Backend>("backend");
    QTest::newRow("sqlite") << Backend::Sqlite;
    if (postgresAvailable())
        QTest::newRow("postgres") << Backend::Postgres;
}

TestDatabase::TestDatabase(Backend backend, bool installSchema)
    : m_backend(backend)
{
    // CORVANE_TEST_PAGE_SIZE runs a suite with lists read page by page from a few rows on.
    if (const int rows = qEnvironmentVariableIntValue("CORVANE_TEST_PAGE_SIZE"); rows > 0)
        Recordset::setDefaultPageSize(rows);
    if (backend == Backend::Sqlite) {
        m_folder = QDir::tempPath() + u"/corvane-test-"_s + QUuid::createUuid().toString(QUuid::Id128);
        QDir().mkpath(m_folder);
        m_database = Database::openSqlite(m_folder + u"/test.db"_s, &m_error);
    } else {
        // Example: the third database made by process 4711 is corvane_t4711_2.
        m_pgName = u"corvane_t%1_%2"_s.arg(QCoreApplication::applicationPid()).arg(s_sequence.fetchAndAddRelaxed(1));
        Database admin = Database::open(postgresSettings(u"postgres"_s), QString(), &m_error);
        if (!admin.isValid())
            return;
        // The database is dropped first in case one of the same name was left by an earlier run,
        // and a failure of this drop is ignored.
        Sql::execute(admin, u"drop database if exists "_s + m_pgName);
        const bool created = Sql::execute(admin, u"create database "_s + m_pgName, {}, &m_error);
        admin.close();
        if (!created)
            return;
        m_database = Database::open(postgresSettings(m_pgName), QString(), &m_error);
    }
    if (m_database.isValid() && installSchema) {
        SchemaInstaller installer(m_database);
        if (!installer.install(corvaneSchemaFiles(), &m_error))
            m_database.close();
    }
}

TestDatabase::~TestDatabase()
{
    BackgroundRead::waitForAll(); // no read left on a connection of its own to the database
    // The shared connection is unset before closing so that windows do not go on using a closed
    // database.
    if (Database::shared() == m_database)
        Database::setShared({});
    m_database.close();
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
    if (!m_pgName.isEmpty()) {
        Database admin = Database::open(postgresSettings(u"postgres"_s), QString());
        if (admin.isValid()) {
            // With (force), PostgreSQL ends any other sessions still connected, such as those
            // opened through openAnother.
            Sql::execute(admin, u"drop database if exists "_s + m_pgName + u" with (force)"_s);
            admin.close();
        }
    }
}

void TestDatabase::makeShared() const
{
    Database::setShared(m_database);
}

Database TestDatabase::openAnother(QString *error) const
{
    // For SQLite, the connection's database name is the file path, so openSqlite reaches the same
    // file.
    const QString name = m_database.sql().databaseName();
    return m_backend == Backend::Postgres ? Database::open(postgresSettings(name), QString(), error)
                                          : Database::openSqlite(name, error);
}

bool TestDatabase::exec(const QString &statement, const QVariantList &values) const
{
    QString error;
    const bool ok = Sql::execute(m_database, statement, values, &error);
    if (!ok)
        qWarning("statement failed: %s", qPrintable(error));
    return ok;
}
