// Times the export contract query on a large database: 查询 (Find) over one period and the contract
// statistics grouped by company (first page, all pages), each beside the same statement read bare
// through the driver and run by the database's own command-line client (sqlite3, psql) in the
// same run. SQLite always, PostgreSQL when CORVANE_TEST_PG is set.
//
//   bench_contractqueries [--contracts N] [--days N] [--runs N] [--layouts DIR] [--no-postgres]

#include "contracts/currencyunitsums.h"
#include "contracts/yy_wxht_cxtjb.h"
#include "frame/workarea.h"
#include "platform/db/recordset.h"
#include "platform/db/schemainstaller.h"
#include "platform/db/sql.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportlayoutloader.h"
#include "platform/report/sqlreportdatasource.h"
#include "schema/schemafiles.h"
#include "tests/support/testdatabase.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include "bench/benchdata.h"
#include "bench/benchsupport.h"

using namespace Qt::StringLiterals;

namespace {

// Each generated contract gets ten lines, so the default 100,000 contracts give the 1,000,000
// lines that main prints.
constexpr int s_linesPerContract = 10;

// Prints one row of timings as median, min and max in milliseconds. An empty list prints nothing,
// because min_element and max_element would then return an end iterator that the format arguments
// dereference.
void print(const char *what, const QList<double> &milliseconds)
{
    if (milliseconds.isEmpty())
        return;
    std::printf("  %-38s median %9.1f ms   (min %.1f, max %.1f)\n", what, BenchSupport::median(milliseconds),
        *std::min_element(milliseconds.cbegin(), milliseconds.cend()),
        *std::max_element(milliseconds.cbegin(), milliseconds.cend()));
}

// Contracts signed over two years (one a day, the same every run), 10 companies, 500 customers,
// two currencies in turn; 10 lines each in two units.
bool fill(const Database &database, int contracts)
{
    QString error;
    // The schema is installed before any data are generated, since BenchData writes into its
    // tables. A failure prints the installer's error and ends the run.
    SchemaInstaller installer(database);
    if (!installer.install(corvaneSchemaFiles(), &error)) {
        std::fprintf(stderr, "schema: %s\n", qPrintable(error));
        return false;
    }
    if (!BenchData::generateContracts(database, contracts, s_linesPerContract))
        return false;
    // Only PostgreSQL is given an explicit analyze after the bulk fill, so its planner has
    // statistics on the new rows before anything is timed. SQLite is timed as filled.
    const bool sqlite = database.kind() == Database::Kind::Sqlite;
    if (!sqlite)
        Sql::execute(database, u"analyze"_s);
    return true;
}

// Reads every value of a statement as the bare driver does.
int readAll(const Database &db, const QString &statement, const QVariantList &values)
{
    // The query is forward-only, so the driver need not keep rows already read. Every column of
    // every row is fetched through value(c) and dropped, so the time covers reading all the
    // values, not just stepping over the rows. The function returns the row count.
    QSqlQuery query(db.sql());
    query.setForwardOnly(true);
    Sql::exec(query, statement, values);
    int rows = 0;
    const int columns = query.record().count();
    while (query.next()) {
        for (int c = 0; c < columns; ++c)
            query.value(c);
        ++rows;
    }
    return rows;
}

// Runs a statement (values written into it) through the command-line client, its output thrown
// away; the time of a trivial statement through the same client is taken off, so that what
// remains is the statement's, not the client's start.
struct Client
{
    // The client's program, started by name through QProcess, e.g. sqlite3 or psql.
    QString program;
    QStringList arguments; // before the statement
    // A copy of this process's environment. main adds the PG variables for psql; sqlite3 runs with
    // it as it is.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    // Times one start-to-exit of the client. Standard output goes to the null device, so the
    // printed result costs no reading here. It waits at most 600,000 ms (ten minutes). A timeout
    // or a nonzero exit prints the client's standard error and returns -1.
    double run(const QString &statement) const
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        process.start(program, arguments + QStringList { statement });
        if (!process.waitForFinished(600000) || process.exitCode() != 0) {
            std::fprintf(
                stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
            return -1;
        }
        return timer.nsecsElapsed() / 1e6;
    }
    double statement(const QString &text) const
    {
        // A fresh "select 1" run is timed on every call and taken off the full run: 180 ms full
        // and 30 ms empty give 150 ms. A negative difference caused by noise becomes 0, and a -1
        // from either run gives -1.
        const double empty = run(u"select 1"_s);
        const double full = run(text);
        return full < 0 || empty < 0 ? -1 : std::max(0.0, full - empty);
    }
};

void bench(const char *name, const Database &database, const Client &client, const ReportLayout &layout,
    int days, int runs)
{
    // The window is built after this line, so it reads from the database being timed.
    Database::setShared(database);
    YY_WXHt_cxTjB window;
    QElapsedTimer timer;
    timer.start();
    // Opening time is the load alone. recordCount right after load gives the contracts listed
    // before any period is set.
    window.load();
    const double opened = timer.nsecsElapsed() / 1e6;
    const int all = window.list()->recordCount();
    // The period runs over days days from 1 March 2025, both ends included: 31 days give 1 March
    // to 31 March.
    const QDate from(2025, 3, 1);
    const QDate to = from.addDays(days - 1);
    window.setPeriod(from, to);
    QVariantList values;
    // whereClause fills values in placeholder order. The find and the statistics statements reuse
    // the same clause and values, so every row printed below covers the same contracts.
    const QString where = window.whereClause(&values);
    const QString find = u"select * from yy_gw_wxht_h"_s + where + u" order by gsmc, htbh"_s;
    const QString statistics = u"select * from yy_wxht_rpt"_s + where + u" order by gsmc, htbh"_s;
    // The same statements with their values written in, for the client.
    auto literal = [&](QString text) {
        // Each value in turn replaces the first remaining '?', as a quoted literal. Dates are
        // written in ISO form, e.g. '2025-03-01'; any other value goes through toString.
        for (const QVariant &value : std::as_const(values))
            text.replace(text.indexOf(u'?'), 1,
                u"'"_s
                    + (value.typeId() == QMetaType::QDate ? value.toDate().toString(Qt::ISODate)
                                                          : value.toString())
                    + u"'"_s);
        return text;
    };

    QList<double> windowFind, recordsetFind, bareFind, clientFind, firstPage, allPages, bareStatistics,
        clientStatistics;
    int listed = 0;
    int rows = 0;
    qsizetype pages = 0;
    for (int run = 0; run < runs; ++run) {
        timer.start();
        window.find();
        windowFind << timer.nsecsElapsed() / 1e6;
        listed = window.list()->recordCount();
        // The bare figure reads the find statement and then the lines of the first contract
        // listed, because Find reads both.
        timer.start();
        readAll(database, find, values);
        // Find also reads the lines of the first contract listed.
        readAll(database, u"select * from yy_gw_wxht_b where htbh = ? order by row_id"_s,
            { window.list()->value(u"htbh"_s) });
        bareFind << timer.nsecsElapsed() / 1e6;
        // The same rows into a recordset of their own, without the window's grid.
        Recordset copy;
        // The source is set before the timer starts, so only open() is timed.
        copy.setSource(find, values);
        timer.start();
        copy.open();
        recordsetFind << timer.nsecsElapsed() / 1e6;
        clientFind << client.statement(literal(find));

        SqlReportDataSource source(database.sql(), statistics, values);
        ReportEngine engine;
        double firstPageAt = -1;
        // The callback reads the same timer that is started just before engine.run. firstPage is
        // therefore the time to page 1 and allPages the time to the last page. If page 1 is never
        // reported, -1 is kept.
        engine.setPageFinishedCallback([&](int page) {
            if (page == 1)
                firstPageAt = timer.nsecsElapsed() / 1e6;
        });
        timer.start();
        const ReportDocument document = engine.run(layout, &source);
        allPages << timer.nsecsElapsed() / 1e6;
        firstPage << firstPageAt;
        pages = document.pages.size();
        timer.start();
        rows = readAll(database, statistics, values);
        bareStatistics << timer.nsecsElapsed() / 1e6;
        clientStatistics << client.statement(literal(statistics));
    }
    // listed, rows and pages come from the last run only.
    std::printf(
        "%s: window opened in %.0f ms (%d contracts); %d days: %d contracts listed, %d statistics rows, "
        "%lld pages; %d runs\n",
        name, opened, all, days, listed, rows, static_cast<long long>(pages), runs);
    print("查询 (Find, with the first lines)", windowFind);
    print("same SQL, bare driver", bareFind);
    print("same SQL, into a Recordset", recordsetFind);
    // The client's program name labels the row, e.g. "same SQL, sqlite3".
    print(qPrintable(u"same SQL, "_s + client.program), clientFind);
    print("company statistics: first page", firstPage);
    print("company statistics: all pages", allPages);
    print("statistics SQL, bare driver", bareStatistics);
    print(qPrintable(u"statistics SQL, "_s + client.program), clientStatistics);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({ u"contracts"_s, u"contracts, 10 lines each (default 100000)"_s, u"N"_s, u"100000"_s });
    parser.addOption({ u"days"_s, u"the signing period, in days (default 31)"_s, u"N"_s, u"31"_s });
    parser.addOption({ u"runs"_s, u"runs to take the median of (default 3)"_s, u"N"_s, u"3"_s });
    parser.addOption({ u"layouts"_s, u"the folder the layout is read from (default: the source's layouts)"_s,
        u"DIR"_s, QStringLiteral(CORVANE_SOURCE_DIR) + u"/layouts"_s });
    parser.addOption({ u"no-postgres"_s, u"leave PostgreSQL out even when CORVANE_TEST_PG is set"_s });
    parser.process(app);
    const int contracts = std::max(1, parser.value(u"contracts"_s).toInt());
    const int days = std::max(1, parser.value(u"days"_s).toInt());
    const int runs = std::max(1, parser.value(u"runs"_s).toInt());
    WorkArea::setCurrent(WorkArea {});
    CurrencyUnitSumsHandler::registerLayouts();
    const QStringList folders { parser.value(u"layouts"_s) };
    ReportLayoutLoader loader(folders);
    // The layout is loaded once and used for both databases. If it is missing, the loader's error
    // is printed and the program exits with 1.
    const std::optional<ReportLayout> layout = loader.load(u"YY_WxHt_TjB_rPT"_s);
    if (!layout) {
        std::fprintf(stderr, "%s\n", qPrintable(loader.error().toString()));
        return 1;
    }
    std::printf("%d contracts, %d lines\n", contracts, contracts * s_linesPerContract);

    QTemporaryDir folder;
    QString error;
    // The database file sits in a temporary folder that is removed when folder is destroyed at the
    // end of main. The same path is given to sqlite3, so the client reads the very database filled
    // here.
    const QString file = folder.path() + u"/bench.db"_s;
    {
        // The inner block closes this connection before PostgreSQL is set up.
        Database sqlite = Database::openSqlite(file, &error);
        if (!sqlite.isValid() || !fill(sqlite, contracts))
            return 1;
        bench("SQLite", sqlite, Client { u"sqlite3"_s, { u"-batch"_s, file } }, *layout, days, runs);
    }

    if (qEnvironmentVariableIsEmpty("CORVANE_TEST_PG") || parser.isSet(u"no-postgres"_s)) {
        std::printf("PostgreSQL left out (CORVANE_TEST_PG is not set)\n");
        return 0;
    }
    // Connects to the postgres maintenance database to drop any bench_contractqueries left from an
    // earlier run and create it anew. If the create fails, the program exits with 1.
    ConnectionSettings settings = TestDatabase::postgresSettings(u"postgres"_s);
    Database admin = Database::open(settings, QString());
    Sql::execute(admin, u"drop database if exists bench_contractqueries"_s);
    if (!Sql::execute(admin, u"create database bench_contractqueries"_s))
        return 1;
    settings.database = u"bench_contractqueries"_s;
    {
        Database postgres = Database::open(settings, QString(), &error);
        if (!postgres.isValid() || !fill(postgres, contracts))
            return 1;
        // These are the standard psql flags: -X skips the startup file, -q is quiet, -A gives
        // unaligned output, -t prints tuples only, and -d names the database. -c takes the
        // statement that Client::run appends.
        Client psql { u"psql"_s,
            { u"-X"_s, u"-q"_s, u"-A"_s, u"-t"_s, u"-d"_s, settings.database, u"-c"_s } };
        // The connection settings reach psql through its environment variables, with the password
        // in PGPASSWORD, so it does not prompt.
        psql.environment.insert(u"PGHOST"_s, settings.host());
        psql.environment.insert(u"PGPORT"_s, QString::number(settings.port()));
        psql.environment.insert(u"PGUSER"_s, settings.userId);
        psql.environment.insert(u"PGPASSWORD"_s, settings.password);
        bench("PostgreSQL", postgres, psql, *layout, days, runs);
        postgres.close();
    }
    // "with (force)" drops the database even if connections to it remain.
    Sql::execute(admin, u"drop database if exists bench_contractqueries with (force)"_s);
    admin.close();
    return 0;
}
