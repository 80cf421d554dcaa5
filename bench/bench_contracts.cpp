// Opening the export contract window on a large database and moving through its contracts: each
// move reads the contract's lines anew. SQLite always, PostgreSQL when CORVANE_TEST_PG is set.
#include "contracts/yy_wxht.h"
#include "frame/workarea.h"
#include "platform/db/schemainstaller.h"
#include "platform/db/sql.h"
#include "platform/ui/prompt.h"
#include "schema/schemafiles.h"
#include "tests/support/testdatabase.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Lines per contract. Both fill's line count and main's printed total depend on it.
constexpr int s_linesPerContract = 10;

bool fill(const Database &database, int contracts)
{
    QString error;
    SchemaInstaller installer(database);
    if (!installer.install(corvaneSchemaFiles(), &error)) {
        std::fprintf(stderr, "schema: %s\n", qPrintable(error));
        return false;
    }
    const bool sqlite = database.kind() == Database::Kind::Sqlite;
    // SQLite has no generate_series here, so a recursive CTE that counts 1 to ? is put before the
    // insert. PostgreSQL calls generate_series in the from clause. This is why the count's
    // placeholder moves from first to last.
    const QString series = sqlite
        ? u"with recursive s(i) as (select 1 union all select i + 1 from s where i < ?) "_s
        : QString();
    const QString from = sqlite ? u" from s"_s : u" from generate_series(1, ?) as s(i)"_s;
    // Contracts are numbered 'B1' to 'BN' and all signed on one date. Customers cycle over 500
    // codes by i % 500, so i = 501 again gives K1.
    const QString headers = series
        + u"insert into yy_gw_wxht_h (htbh, djrq, khbh, khmc, gsmc, bizh, hl) select 'B' || i, ?, 'K' || (i "
          u"% 500), "
          "'CUSTOMER ' || (i % 500), '东方公司', 'USD', 7.1"_s
        + from;
    const QString lines = series
        + u"insert into yy_gw_wxht_b (htbh, xc, cpbh, cpmc, gg, dw, sl, jkdj, jmdj, dj, je) select "
          "'B' || (i / 10 + 1), i % 10 + 1, 'A' || (i % 2000), '画框 frame ' || (i % 2000), '30x40', 'PC', "
          "i % 97, 12.5, 7.5, 20, (i % 97) * 20"_s
        + from;
    const QDateTime signedOn(QDate(2024, 3, 1), QTime(0, 0));
    // The count's placeholder comes first in SQLite's series, last in PostgreSQL's.
    const QVariantList headerValues
        = sqlite ? QVariantList { contracts, signedOn } : QVariantList { signedOn, contracts };
    if (!Sql::execute(database, headers, headerValues, &error)
        || !Sql::execute(database, lines, { contracts * s_linesPerContract - 1 }, &error)) {
        std::fprintf(stderr, "fill: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

void run(const char *name, const Database &database, int moves)
{
    // The shared database is set before the window is built, so the window reads from it.
    Database::setShared(database);
    QElapsedTimer timer;
    timer.start();
    YY_WXHT window;
    window.load();
    const double opened = double(timer.nsecsElapsed()) / 1e6;
    QList<double> steps;
    // The loop stops after moves steps or when the recordset reaches its end, whichever comes
    // first. Only moveNext is timed.
    for (int i = 0; i < moves && !window.recordset()->isEof(); ++i) {
        timer.restart();
        window.moveNext();
        steps.append(double(timer.nsecsElapsed()) / 1e6);
    }
    // After sorting, the median is the upper middle element: 4 steps give index 2. An empty list,
    // e.g. with --moves 0, prints 0 for both median and max.
    std::sort(steps.begin(), steps.end());
    const double median = steps.isEmpty() ? 0 : steps.at(steps.size() / 2);
    const double worst = steps.isEmpty() ? 0 : steps.last();
    std::printf(
        "%-10s open %8.0f ms (%d contracts)   next contract with its lines: median %6.2f ms, max %6.2f ms, "
        "%lld moves, %d lines shown last\n",
        name, opened, window.recordset()->recordCount(), median, worst, qlonglong(steps.size()),
        window.lineRecordset()->recordCount());
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({ u"contracts"_s, u"contracts in the database, 10 lines each (default 10000)"_s, u"N"_s,
        u"10000"_s });
    parser.addOption({ u"moves"_s, u"contracts to move through (default 1000)"_s, u"N"_s, u"1000"_s });
    parser.addOption({ u"no-postgres"_s, u"leave PostgreSQL out even when CORVANE_TEST_PG is set"_s });
    parser.process(app);
    const int contracts = parser.value(u"contracts"_s).toInt();
    const int moves = parser.value(u"moves"_s).toInt();
    WorkArea::setCurrent(WorkArea {});
    std::printf("%d contracts, %d lines\n", contracts, contracts * s_linesPerContract);

    QTemporaryDir folder;
    QString error;
    Database sqlite = Database::openSqlite(folder.path() + u"/bench.db"_s, &error);
    if (!sqlite.isValid() || !fill(sqlite, contracts))
        return 1;
    run("SQLite", sqlite, moves);

    if (qEnvironmentVariableIsEmpty("CORVANE_TEST_PG") || parser.isSet(u"no-postgres"_s)) {
        std::printf("PostgreSQL left out (CORVANE_TEST_PG is not set)\n");
        return 0;
    }
    // The bench database is dropped if left over and then created anew through the postgres
    // maintenance database. If the create fails, the program exits with 1.
    ConnectionSettings settings = TestDatabase::postgresSettings(u"postgres"_s);
    Database admin = Database::open(settings, QString());
    Sql::execute(admin, u"drop database if exists bench_contracts"_s);
    if (!Sql::execute(admin, u"create database bench_contracts"_s))
        return 1;
    settings.database = u"bench_contracts"_s;
    {
        Database postgres = Database::open(settings, QString(), &error);
        if (!postgres.isValid() || !fill(postgres, contracts))
            return 1;
        run("PostgreSQL", postgres, moves);
        // The connection is closed before the forced drop below removes the database.
        postgres.close();
    }
    Sql::execute(admin, u"drop database if exists bench_contracts with (force)"_s);
    admin.close();
    return 0;
}
