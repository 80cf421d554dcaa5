// The export document sheet and its query on a large database:
//   - YY_DZ_MXB opened and moved through M sheets (each move reads the sheet's lines);
//   - a contract pick that brings 2,000 open lines into a new sheet, its OK and its save-as;
//   - YY_mxd_CxTj's 查询 for one year of sheets spread over two years, and the company
//     statistics of that year (rows read, first page, all pages, .xls), each beside the same
//     statement read bare through the driver and run by the database's own command-line client
//     (sqlite3, psql) in the same run.
//
//   bench_docsheet [--sheets N] [--moves N] [--runs N] [--postgres]
//
// N sheets of 10 lines each over 2025 and 2026, in a throwaway database: SQLite by default, the
// PostgreSQL test server (CORVANE_TEST_PG) with --postgres.

#include "docsheet/yy_dz_mxb.h"
#include "docsheet/yy_mxd_cxtj.h"
#include "frame/workarea.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportlayoutloader.h"
#include "platform/report/reportxlsexporter.h"
#include "platform/report/ui/reportsettings.h"
#include "platform/ui/prompt.h"
#include "tests/support/testdatabase.h"

#include <QApplication>
#include <QComboBox>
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

// Lines generated for each sheet; main multiplies the sheet count by it for the summary line, so
// 10,000 sheets report 100,000 lines.
constexpr int s_linesPerSheet = 10;
// Lines of the contract BIG that generate inserts and that benchSheetWindow expects each pick to
// bring; any other count counts as a failed pick.
constexpr int s_contractLines = 2000;

// Answers every message with OK and every input box with its proposal: nothing waits for an operator.
class Unattended : public PromptResponder
{
public:
    // Returning the request's own default text means an input box is accepted with whatever it
    // proposed.
    PromptReply respond(const PromptRequest &request) override { return { PromptAnswer::Ok, request.defaultText }; }
};

// Prints one aligned line: the median, minimum and maximum of the runs.
void print(const char *what, const QList<double> &milliseconds)
{
    // An empty list prints nothing, so with --moves 0 the "next sheet" line is left out.
    if (milliseconds.isEmpty())
        return;
    std::printf("%-36s median %9.1f ms   (min %.1f, max %.1f)\n", what, BenchSupport::median(milliseconds),
        *std::min_element(milliseconds.cbegin(), milliseconds.cend()),
        *std::max_element(milliseconds.cbegin(), milliseconds.cend()));
}

// Elapsed time in milliseconds with the sub-millisecond part kept, e.g. 1,234,567 ns gives
// 1.234567 ms.
double since(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Adds the sheets, then one contract header BIG and its lines.
bool generate(const Database &db, int sheets)
{
    if (!BenchData::generateSheets(db, sheets, s_linesPerSheet))
        return false;
    const bool sqlite = db.kind() == Database::Kind::Sqlite;
    // SQLite counts i with a recursive CTE, PostgreSQL with generate_series; either way the
    // statement holds exactly one placeholder, the last i.
    const QString series = sqlite ? u"with recursive s(i) as (select 0 union all select i + 1 from s where i < ?) "_s
                                  : QString();
    const QString from = sqlite ? u" from s"_s : u" from generate_series(0, ?) as s(i)"_s;
    // With the bound value 1999, i runs 0..1999: 2,000 lines numbered 1..2000; i = 49 gives sl 50
    // and je 175, i = 50 wraps back to sl 1 and je 3.5.
    const QString contract = series
        + u"insert into yy_gw_wxht_b (htbh, xc, cpbh, cpmc, gg, dw, sl, dj, je, bacp) select 'BIG', i + 1, "
          "'A' || i, 'PRODUCT ' || i, '30x40', 'PCS', i % 50 + 1, 3.5, (i % 50 + 1) * 3.5, '4414'"_s
        + from;
    QString error;
    if (!Sql::execute(db,
            u"insert into yy_gw_wxht_h (htbh, khmc, gsmc, bizh, hl) values ('BIG', 'ACME', '销售公司1', 'USD', 7.1)"_s,
            {}, &error)
        || !Sql::execute(db, contract, { s_contractLines - 1 }, &error)) {
        std::fprintf(stderr, "generate: %s\n", qPrintable(error));
        return false;
    }
    // Refreshes the planner's statistics after the bulk inserts; SQLite is left as it is.
    if (!sqlite)
        Sql::execute(db, u"analyze"_s);
    return true;
}

// Reads every row of a statement as the bare driver does; the number of rows.
int readAll(const Database &db, const QString &statement, const QVariantList &values)
{
    // Reads through the same connection the windows use.
    QSqlQuery query(db.sql());
    // A forward-only query does not keep the rows already passed, which is how a plain driver read
    // goes.
    query.setForwardOnly(true);
    Sql::exec(query, statement, values);
    int rows = 0;
    const int columns = query.record().count();
    // Every column of every row is fetched, so the time includes converting the values, not only
    // stepping the cursor.
    while (query.next()) {
        for (int c = 0; c < columns; ++c)
            query.value(c);
        ++rows;
    }
    return rows;
}

// The statement run by the database's own client, its output thrown away; -1 when it fails.
double runClient(const Database &db, const QString &statement)
{
    const QSqlDatabase sql = db.sql();
    QProcess process;
    // Output is discarded, so the time does not include writing the rows to a terminal.
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    // The timer starts before the process does, so the client's startup and connection are inside
    // the figure.
    timer.start();
    if (db.kind() == Database::Kind::Sqlite) {
        process.start(u"sqlite3"_s, { sql.databaseName(), statement });
    } else {
        // The last arg call fills %3 and %4 together.
        const QString conninfo = u"host=%1 port=%2 user=%3 dbname=%4"_s.arg(sql.hostName())
                                     .arg(sql.port())
                                     .arg(sql.userName(), sql.databaseName());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // PGPASSWORD is only set when the connection has a password.
        if (!sql.password().isEmpty())
            environment.insert(u"PGPASSWORD"_s, sql.password());
        process.setProcessEnvironment(environment);
        // -X skips the user's psqlrc and -q silences psql's own messages.
        process.start(u"psql"_s, { u"-X"_s, u"-q"_s, conninfo, u"-c"_s, statement });
    }
    // Waits at most ten minutes; a timeout or a nonzero exit gives -1.
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        return -1;
    return since(timer);
}

void benchSheetWindow(const Database &db, int moves, int runs)
{
    QElapsedTimer timer;
    timer.start();
    YY_DZ_MXB window;
    // The opening time covers both constructing the window and its load.
    window.load();
    const double opened = since(timer);
    QList<double> steps;
    // Stops after moves steps or at the last sheet, whichever comes first.
    for (int i = 0; i < moves && !window.recordset()->isEof(); ++i) {
        timer.restart();
        window.moveNext();
        steps.append(since(timer));
    }
    // The sheet count is read after the moves.
    std::printf("YY_DZ_MXB open (%d sheets)                 %9.1f ms\n", window.recordset()->recordCount(), opened);
    print("next sheet with its lines", steps);

    QList<double> pick, ok, saveAs;
    for (int run = 0; run < runs; ++run) {
        // Each run starts a fresh sheet before picking the contract.
        window.addRecord();
        window.combo(YY_DZ_MXB::ContractCombo)->setEditText(u"BIG"_s);
        timer.restart();
        // The pick time covers only the fill; the count of its lines is read outside the timer.
        const bool filled = window.fillFromContract();
        pick.append(since(timer));
        const int lines = window.lineRecordset()->recordCount();
        timer.restart();
        const bool saved = window.saveRecord();
        ok.append(since(timer));
        const QString number = window.number();
        QString error;
        timer.restart();
        // The save-as copies the just-saved sheet under its number with C appended.
        const bool copied = YY_DZ_MXB::copySheet(db, number, number + u"C"_s, &error);
        saveAs.append(since(timer));
        // The first failure stops the benchmark for this window, and none of its three figures are
        // printed.
        if (!filled || !saved || !copied || lines != s_contractLines) {
            std::fprintf(stderr, "contract pick failed: %d lines, %s\n", lines, qPrintable(error));
            return;
        }
    }
    print("contract pick, 2,000 lines", pick);
    print("its OK (header and lines)", ok);
    print("its save-as (copy)", saveAs);
}

void benchQueryWindow(const Database &db, int runs)
{
    // The same layout folders serve the window's settings and the loader that reads the statistics
    // layout.
    const QStringList folders { QStringLiteral(CORVANE_SOURCE_DIR) + u"/layouts"_s };
    ReportSettings::setLayoutFolders(folders);
    ReportLayoutLoader loader(folders);
    const std::optional<ReportLayout> layout = loader.load(u"YY_Mxb_CxTj_RpT"_s);
    if (!layout) {
        std::fprintf(stderr, "%s\n", qPrintable(loader.error().toString()));
        return;
    }
    YY_mxd_CxTj window;
    window.load();
    const QDate from(2025, 1, 1);
    const QDate to(2025, 12, 31);
    // A half-open range, 2025-01-01 up to but not including 2026-01-01, so every time on 31
    // December is still inside it.
    const QVariantList period { from, to.addDays(1) };
    const QString find = u"select * from yy_mxb_h where fpbh <> '' and djrq >= ? and djrq < ? order by gsmc, fpbh"_s;
    const QString statistics = u"select fpbh, djrq, gsmc, khmc, htbh, cpmc, gg, sl, dw, bizh, je, bzje from "
                               "yy_mxb_rpt where fpbh <> '' and djrq >= ? and djrq < ? order by gsmc, htbh, fpbh, xh"_s;
    // Puts the same two dates, in the same order as period, into the statement for the
    // command-line client, which takes no bound values.
    auto literal = [](QString statement) {
        // Only the first ? is replaced each time, so the first call fills djrq >= and the second
        // fills djrq <.
        statement.replace(statement.indexOf(u'?'), 1, u"'2025-01-01'"_s);
        statement.replace(statement.indexOf(u'?'), 1, u"'2026-01-01'"_s);
        return statement;
    };
    // The .xls files are written into this folder, which is removed when it goes out of scope.
    QTemporaryDir folder;
    QList<double> found, bareFind, clientFind, rowsRead, bareStatistics, clientStatistics, firstPage, allPages, xls;
    int listed = 0;
    qsizetype lines = 0;
    qsizetype pages = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        // The period is set again before every run, outside the timed part.
        window.setPeriod(from, to);
        timer.start();
        window.find();
        found.append(since(timer));
        listed = window.list()->recordCount();
        timer.restart();
        readAll(db, find, period);
        bareFind.append(since(timer));
        clientFind.append(runClient(db, literal(find)));

        timer.restart();
        ListReportDataSource rows;
        QString error;
        // The rows are read into this list, which the report engine below then lays out.
        window.statisticsSource(true, &rows, &error);
        rowsRead.append(since(timer));
        lines = rows.rowCount();
        timer.restart();
        readAll(db, statistics, period);
        bareStatistics.append(since(timer));
        clientStatistics.append(runClient(db, literal(statistics)));

        ReportEngine engine;
        // Remains -1 when the engine never finishes a first page.
        double firstPageAt = -1;
        // The callback reads the same timer that is restarted just before run, so the first-page
        // figure is measured from the start of the layout.
        engine.setPageFinishedCallback([&](int page) {
            if (page == 1)
                firstPageAt = since(timer);
        });
        timer.restart();
        const ReportDocument document = engine.run(*layout, &rows,
            { { u"L_QsRq"_s, from.toString(u"yyyy-MM-dd"_s) }, { u"L_JzRq"_s, to.toString(u"yyyy-MM-dd"_s) } });
        allPages.append(since(timer));
        firstPage.append(firstPageAt);
        pages = document.pages.size();
        timer.restart();
        // Each run overwrites the same file.
        ReportXlsExporter::write(document, folder.filePath(u"statistics.xls"_s), &error);
        xls.append(since(timer));
    }
    std::printf("one year: %d sheets listed, %lld lines in the statistics, %lld pages; %d runs\n", listed,
        static_cast<long long>(lines), static_cast<long long>(pages), runs);
    print("查询 (YY_mxd_CxTj::find)", found);
    print("same SQL, bare driver", bareFind);
    print("same SQL, command-line client", clientFind);
    print("statistics rows (with subtotals)", rowsRead);
    print("same SQL, bare driver", bareStatistics);
    print("same SQL, command-line client", clientStatistics);
    print("statistics: first page", firstPage);
    print("statistics: all pages", allPages);
    print("statistics: .xls written", xls);
}

} // namespace

int main(int argc, char *argv[])
{
    // A platform already chosen in the environment is kept; otherwise the windows are drawn
    // offscreen, with no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as soon as it is measured
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({ u"sheets"_s, u"sheets of 10 lines over two years (default 10000)"_s, u"N"_s, u"10000"_s });
    parser.addOption({ u"moves"_s, u"sheets to move through (default 1000)"_s, u"N"_s, u"1000"_s });
    parser.addOption({ u"runs"_s, u"runs to take the median of (default 3)"_s, u"N"_s, u"3"_s });
    parser.addOption({ u"postgres"_s, u"use the PostgreSQL test server (CORVANE_TEST_PG)"_s });
    parser.process(app);
    // Values that do not parse become 0 and are clamped, so --runs x gives 1 run and --moves x
    // gives 0.
    const int sheets = std::max(1, parser.value(u"sheets"_s).toInt());
    const int moves = std::max(0, parser.value(u"moves"_s).toInt());
    const int runs = std::max(1, parser.value(u"runs"_s).toInt());
    WorkArea::setCurrent(WorkArea {});
    // Installed before any window opens, so no message or input box waits for an operator.
    Unattended unattended;
    Prompt::setResponder(&unattended);

    TestDatabase test(parser.isSet(u"postgres"_s) ? TestDatabase::Backend::Postgres : TestDatabase::Backend::Sqlite);
    // A backend that cannot be reached (for example --postgres without its test server) ends the
    // program with exit code 1.
    if (!test.isValid() || !test.error().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(test.error()));
        return 1;
    }
    // Done before the data are made and before the windows are built, none of which are handed a
    // database.
    test.makeShared();
    const Database db = test.database();
    QElapsedTimer timer;
    timer.start();
    if (!generate(db, sheets))
        return 1;
    std::printf("%s: %d sheets, %d lines over 2025 and 2026 (generated in %.1f s)\n",
        parser.isSet(u"postgres"_s) ? "PostgreSQL" : "SQLite", sheets, sheets * s_linesPerSheet,
        double(timer.elapsed()) / 1000);
    benchSheetWindow(db, moves, runs);
    benchQueryWindow(db, runs);
    // Cleared before unattended goes out of scope, so the prompt no longer points to it.
    Prompt::setResponder(nullptr);
    return 0;
}
