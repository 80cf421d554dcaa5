// Backup and restore of a database with many lines, through Tallisk's engines and through the
// underlying tools run directly in the same run (sqlite3 .backup / .restore; pg_dump -Fc and
// pg_restore), so that what the tool adds shows.
//
//   bench_backup                       100,000 lines, SQLite (and PostgreSQL when CORVANE_TEST_PG is set)
//   bench_backup --lines 1000000
//
// PostgreSQL runs on the server named by CORVANE_TEST_PG ("host=… port=… user=…", as the tests'
// server script prints it), in a database bench_tallisk that it creates and drops.

#include "backup/backupengine.h"
#include "backup/postgresbackupengine.h"
#include "platform/db/schemainstaller.h"
#include "platform/db/sql.h"
#include "schema/schemafiles.h"
#include "tests/support/testdatabase.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The type words INT, TEXT and NUMBER are placeholders that install swaps for the dialect's own
// column types.
const QString s_lines = u"create table bench_lines (id INT, contract TEXT, line_no INT, goods TEXT, "
                        "qty NUMBER, price NUMBER, amount NUMBER)"_s;

// Returns milliseconds (1,500,000,000 ns gives 1500 ms); any failed step ends the program with
// exit code 1, so no time is ever reported for a failed step.
double timed(const std::function<bool()> &step)
{
    QElapsedTimer timer;
    timer.start();
    if (!step()) {
        std::fprintf(stderr, "step failed\n");
        std::exit(1);
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

// Waits with no time limit; a crash or a non-zero exit counts as failure and prints the tool's
// standard error. PGPASSWORD is set only for a non-empty password.
bool runTool(const QString &program, const QStringList &arguments, const QString &password = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!password.isEmpty())
        environment.insert(u"PGPASSWORD"_s, password);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(program), process.readAllStandardError().constData());
        return false;
    }
    return true;
}

bool engineRun(BackupEngine &engine, bool backup, const QString &file)
{
    QString error;
    const bool ok = backup ? engine.backup(file, &error) : engine.restore(file, &error);
    if (!ok)
        std::fprintf(stderr, "tallisk: %s\n", qPrintable(error));
    return ok;
}

// Ratio is tallisk over direct, so 1200 ms against 800 ms prints 1.50; bytes print in MiB, so
// 5,242,880 gives 5.0.
void report(const char *database, const char *step, double tallisk, double direct, qint64 bytes)
{
    std::printf("%-10s %-8s tallisk %9.0f ms   direct %9.0f ms   ratio %5.2f   file %6.1f MB\n", database, step,
                tallisk, direct, tallisk / direct, double(bytes) / (1024.0 * 1024.0));
}

// Installs the full schema first, then adds the bench table and fills it with generated rows.
bool install(const Database &database, int lines)
{
    QString error;
    SchemaInstaller installer(database);
    if (!installer.install(corvaneSchemaFiles(), &error)) {
        std::fprintf(stderr, "schema: %s\n", qPrintable(error));
        return false;
    }
    QString create = s_lines;
    create.replace(u"INT"_s, database.dialect().columnType(u"INT"_s));
    create.replace(u"TEXT"_s, database.dialect().columnType(u"TEXT"_s));
    create.replace(u"NUMBER"_s, database.dialect().columnType(u"NUMBER"_s));
    const QString fill = database.kind() == Database::Kind::Sqlite
        ? u"with recursive s(i) as (select 1 union all select i + 1 from s where i < ?) "
          "insert into bench_lines select i, 'CV' || (i / 20), i % 20, '货物 goods ' || i, i % 97, "
          "(i % 1000) / 7.0, (i % 97) * (i % 1000) / 7.0 from s"_s
        : u"insert into bench_lines select i, 'CV' || (i / 20), i % 20, '货物 goods ' || i, i % 97, "
          "(i % 1000) / 7.0, (i % 97) * (i % 1000) / 7.0 from generate_series(1, ?) as s(i)"_s;
    if (!Sql::execute(database, create, {}, &error) || !Sql::execute(database, fill, { lines }, &error)) {
        std::fprintf(stderr, "fill: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

// The tool and sqlite3 each back up to a file of their own, then each restores its own file over
// the same live database.
void benchSqlite(int lines, const QString &folder)
{
    ConnectionSettings settings;
    settings.database = u"bench"_s;
    const QString live = Database::embeddedPath(settings, folder);
    {
        Database database = Database::openSqlite(live);
        if (!install(database, lines))
            std::exit(1);
        // Closed before the engine and sqlite3 touch the file, so the bench holds no connection to
        // it.
        database.close();
    }
    auto engine = BackupEngine::create(settings, folder);
    const QString viaTool = folder + u"/tool.dat"_s;
    const QString direct = folder + u"/direct.dat"_s;
    const double backupTool = timed([&] { return engineRun(*engine, true, viaTool); });
    const double backupDirect
        = timed([&] { return runTool(u"sqlite3"_s, { live, u".backup '%1'"_s.arg(direct) }); });
    // The size reported is the tool's backup file.
    report("SQLite", "backup", backupTool, backupDirect, QFileInfo(viaTool).size());
    const double restoreTool = timed([&] { return engineRun(*engine, false, viaTool); });
    const double restoreDirect
        = timed([&] { return runTool(u"sqlite3"_s, { live, u".restore '%1'"_s.arg(direct) }); });
    // After both restores the live database size is reported, not a backup's.
    report("SQLite", "restore", restoreTool, restoreDirect, QFileInfo(live).size());
}

// Works through an admin connection to the postgres database, which drops and recreates
// bench_tallisk so each run starts empty.
void benchPostgres(int lines, const QString &folder)
{
    ConnectionSettings settings = TestDatabase::postgresSettings(u"postgres"_s);
    Database admin = Database::open(settings, QString());
    // Failure here is ignored; only a failed create stops the run.
    Sql::execute(admin, u"drop database if exists bench_tallisk"_s);
    if (!Sql::execute(admin, u"create database bench_tallisk"_s))
        std::exit(1);
    settings.database = u"bench_tallisk"_s;
    {
        Database database = Database::open(settings, QString());
        if (!install(database, lines))
            std::exit(1);
        database.close();
    }
    // Arguments for running pg_dump and pg_restore directly; the port is passed only when it is
    // above zero.
    QStringList connection { u"--host="_s + settings.host(), u"--username="_s + settings.userId };
    if (settings.port() > 0)
        connection << u"--port="_s + QString::number(settings.port());
    auto engine = BackupEngine::create(settings, folder);
    const QString viaTool = folder + u"/tool.dump"_s;
    const QString direct = folder + u"/direct.dump"_s;
    const double backupTool = timed([&] { return engineRun(*engine, true, viaTool); });
    const double backupDirect = timed([&] {
        // -Fc writes the custom format, so pg_restore can read the file back.
        return runTool(PostgresBackupEngine::toolPath(u"pg_dump"_s),
            connection + QStringList { u"-Fc"_s, u"-f"_s, direct, u"bench_tallisk"_s }, settings.password);
    });
    report("PostgreSQL", "backup", backupTool, backupDirect, QFileInfo(viaTool).size());
    const double restoreTool = timed([&] { return engineRun(*engine, false, viaTool); });
    const double restoreDirect = timed([&] {
        // Clean, if-exists and a single transaction let the restore replace the filled database in
        // one step.
        return runTool(PostgresBackupEngine::toolPath(u"pg_restore"_s),
            connection
                + QStringList { u"--clean"_s, u"--if-exists"_s, u"--single-transaction"_s, u"-d"_s,
                    u"bench_tallisk"_s, direct },
            settings.password);
    });
    // Unlike the SQLite restore line, this reports the size of the direct dump.
    report("PostgreSQL", "restore", restoreTool, restoreDirect, QFileInfo(direct).size());
    // With (force) ends any sessions still open on the bench database before dropping it.
    Sql::execute(admin, u"drop database if exists bench_tallisk with (force)"_s);
    admin.close();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({ u"lines"_s, u"lines in the database (default 100000)"_s, u"N"_s, u"100000"_s });
    parser.addOption({ u"no-postgres"_s, u"leave PostgreSQL out even when CORVANE_TEST_PG is set"_s });
    parser.process(app);
    const int lines = parser.value(u"lines"_s).toInt();

    // The temporary folder and every file in it are removed when main returns.
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    std::printf("%d lines\n", lines);
    benchSqlite(lines, folder.path());
    // PostgreSQL runs only when CORVANE_TEST_PG is non-empty and --no-postgres is not given.
    if (!qEnvironmentVariableIsEmpty("CORVANE_TEST_PG") && !parser.isSet(u"no-postgres"_s))
        benchPostgres(lines, folder.path());
    else
        std::printf("PostgreSQL left out (CORVANE_TEST_PG is not set)\n");
    return 0;
}
