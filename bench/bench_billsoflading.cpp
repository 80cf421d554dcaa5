// The bill-of-lading window on a large database: moving through its bills (each move reads the
// bill's lines anew), the note list beside the same statement in the sqlite3 and psql clients, a
// large note picked and saved, and a large bill printed in CY_HYTD_RPT (first page, all pages, PDF,
// .xls). SQLite always, PostgreSQL when CORVANE_TEST_PG is set.
//
//   bench_billsoflading [--bills N] [--notes N] [--moves N] [--big N] [--no-postgres]
#include "frame/workarea.h"
#include "platform/db/schemainstaller.h"
#include "platform/db/sql.h"
#include "platform/report/reportengine.h"
#include "platform/report/reporthandlerregistry.h"
#include "platform/report/reportlayoutloader.h"
#include "platform/report/reportpdfwriter.h"
#include "platform/report/reportxlsexporter.h"
#include "platform/report/sqlreportdatasource.h"
#include "schema/schemafiles.h"
#include "shipping/billofladingprint.h"
#include "shipping/cy_hytd_djb.h"
#include "tests/support/testdatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int s_linesPerBill = 5;

// Row counts for one run. The defaults match the command-line defaults, and main clamps each value
// to at least 1 (notes to at least 2).
struct Sizes
{
    int bills = 100000;
    int notes = 100000;
    int moves = 1000;
    int big = 2000;
};

// Converts the timer's nanoseconds to fractional milliseconds; for example, 1,234,567 ns gives
// 1.234567 ms.
double elapsed(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Runs a statement over the numbers 0 .. count - 1 (the placeholder ? - 1 in SQLite's series, the
// series' end in PostgreSQL's), with further values bound before the count.
bool overSeries(const Database &db, const QString &insert, const QString &select, int count, QVariantList values)
{
    const bool sqlite = db.kind() == Database::Kind::Sqlite;
    QString statement;
    if (sqlite) {
        statement = u"with recursive s(i) as (select 0 union all select i + 1 from s where i < ?) "_s + insert
            + u" select "_s + select + u" from s"_s;
        // SQLite's recursive series stops once i reaches the bound, so a bound of count - 1 yields
        // exactly count rows. With count 1 the bound is 0 and only row 0 is made. This placeholder
        // comes first in the text, so it is bound ahead of the select's values.
        values.prepend(count - 1);
    } else {
        // generate_series includes both ends, so 0 .. count - 1 again gives count rows.
        statement = insert + u" select "_s + select + u" from generate_series(0, ?) as s(i)"_s;
        // Here the bound's placeholder is last in the text, so it is bound after the select's
        // values.
        values.append(count - 1);
    }
    QString error;
    // A failing statement prints the driver's error, and the && chain in fill skips every later
    // insert.
    if (!Sql::execute(db, statement, values, &error)) {
        std::fprintf(stderr, "fill: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

// Notes N0.. (every other one named by a bill), bills TD0.. with five lines each, a note and a
// bill of `big` lines each.
bool fill(const Database &db, const Sizes &sizes)
{
    QString error;
    SchemaInstaller installer(db);
    // Every insert below needs the schema's tables, so a failed install stops the fill before any
    // data.
    if (!installer.install(corvaneSchemaFiles(), &error)) {
        std::fprintf(stderr, "schema: %s\n", qPrintable(error));
        return false;
    }
    const QDateTime day(QDate(2026, 3, 5), QTime(0, 0));
    // Worked example with the defaults: even bills name their own note (TD4 takes N4) and odd
    // bills take '', so every odd note stays unnamed. The big note DCBIG (NBIG) and the bill TDBIG
    // each get big lines numbered 1 .. big. TDBIG names NBIG-PRINTED, which is not NBIG, so NBIG
    // stays free to be picked in run.
    return overSeries(db,
               u"insert into cy_dcd_djb_h (dcdh, cw_dcdh, djrq, shr, tzr, tygs_emc, cygs, mdgk)"_s,
               u"'DC' || i, 'N' || i, ?, 'CONSIGNEE ' || (i % 500), 'NOTIFY', ' SHIPPER CO ', ' CARRIER ', 'HAMBURG'"_s,
               sizes.notes, { day })
        && overSeries(db, u"insert into cy_dcd_djb_h (dcdh, cw_dcdh, djrq, shr) "_s,
            u"'DCBIG', 'NBIG', ?, 'BIG CONSIGNEE'"_s, 1, { day })
        && overSeries(db,
            u"insert into cy_dcd_djb_b (dcdh, xh, fpbh, htbh, madol, cpmc, cpgg, jianshu, b_zdw, zmz, hjtj)"_s,
            u"'DCBIG', i + 1, 'FP1', 'HT1', 'MARK ' || i, 'GOODS ' || i, '30X40', i % 50, 'CTNS', i % 70 + 0.5, "
            "(i % 9) * 0.25"_s,
            sizes.big, {})
        && overSeries(db, u"insert into cy_hytd_djb_h (tdhm, cw_tdhm, djrq, dcdh, shr, tygs_emc, ship_name)"_s,
            u"'TD' || i, 'B' || i, ?, case when i % 2 = 0 then 'N' || i else '' end, 'CONSIGNEE ' || (i % 500), "
            "'SHIPPER CO', 'MV SEA'"_s,
            sizes.bills, { day })
        && overSeries(db,
            u"insert into cy_hytd_djb_b (tdhm, xh, dcdh, madol, gfh, cpmc, jianshu, b_zdw, zmz, hjtj)"_s,
            u"'TD' || (i / 5), i % 5 + 1, 'DC' || (i / 5), 'MARK', 'TGHU ' || i, 'GOODS ' || (i % 700), i % 40, "
            "'CTNS', i % 90 + 0.25, 1.5"_s,
            sizes.bills * s_linesPerBill, {})
        && overSeries(db, u"insert into cy_hytd_djb_h (tdhm, cw_tdhm, djrq, dcdh, shr)"_s,
            u"'TDBIG', 'BIG-BL', ?, 'NBIG-PRINTED', 'BIG CONSIGNEE'"_s, 1, { day })
        && overSeries(db,
            u"insert into cy_hytd_djb_b (tdhm, xh, dcdh, madol, gfh, cpmc, cpgg, xjh, jianshu, b_zdw, zmz, hjtj)"_s,
            u"'TDBIG', i + 1, 'DCBIG', 'MARK ' || i, 'TGHU ' || i, 'GOODS ' || i, '30X40', 'C' || i, i % 50, "
            "'CTNS', i % 70 + 0.5, (i % 9) * 0.25"_s,
            sizes.big, {});
}

// The wall time of a command-line client reading the statement's rows (output thrown away).
double clientTime(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // The client's rows go to the null device, so they are read but not kept, and printing them
    // costs nothing.
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    // Timing starts before the process starts, so the figure includes starting the client and
    // connecting, not only the statement.
    timer.start();
    process.start(program, arguments);
    // The client gets at most ten minutes. A timeout or a non-zero exit gives -1, which
    // printFigure prints as it is.
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        return -1;
    return elapsed(timer);
}

void printFigure(const char *what, double milliseconds)
{
    // The label is padded to 44 columns so that the millisecond figures line up under each other.
    std::printf("  %-44s %10.1f ms\n", what, milliseconds);
}

void run(const char *name, const Database &db, const Sizes &sizes, const QString &cli, const QStringList &cliArguments)
{
    // The database is made shared before the window is created and loaded.
    Database::setShared(db);
    std::printf("%s\n", name);
    QElapsedTimer timer;
    timer.start();
    // The open figure covers constructing the window as well as its load.
    cy_HYtD_DjB window;
    window.load();
    printFigure("open (list of all bills)", elapsed(timer));

    // Moving through the bills from the first on, each with its lines.
    window.recordset()->moveFirst();
    QList<double> steps;
    // The loop stops early when the recordset reaches its end, so fewer than moves steps are timed
    // when there are fewer bills.
    for (int i = 0; i < sizes.moves && !window.recordset()->isEof(); ++i) {
        timer.restart();
        window.moveNext();
        steps.append(elapsed(timer));
    }
    // After the sort, index size / 2 is the median (element 500 of 1000 steps) and the last
    // element is the slowest step.
    std::sort(steps.begin(), steps.end());
    if (!steps.isEmpty()) {
        printFigure("next bill with its lines: median", steps.at(steps.size() / 2));
        printFigure("next bill with its lines: slowest", steps.last());
    }

    // Selects the note names that no bill names. With the defaults this is the 50,000 odd-numbered
    // notes plus NBIG, 50,001 rows.
    const QString list = u"select distinct n.cw_dcdh from cy_dcd_djb_h n where n.cw_dcdh is not null and "
                         "n.cw_dcdh <> '' and not exists (select 1 from cy_hytd_djb_h b where b.dcdh = n.cw_dcdh) "
                         "order by n.cw_dcdh"_s;
    timer.restart();
    window.refreshNoteList();
    printFigure(qPrintable(u"note list in the window (%1 notes)"_s.arg(window.noteList().size())), elapsed(timer));
    // The statement is the client's last argument: after the file for sqlite3, after -c for psql.
    printFigure(qPrintable(u"same statement in %1"_s.arg(cli)), clientTime(cli, cliArguments + QStringList { list }));

    window.addRecord();
    // A new bill's note combo is given NBIG, the note of big lines. The line count printed is read
    // after the pick.
    window.combo(cy_HYtD_DjB::NoteCombo)->setEditText(u"NBIG"_s);
    timer.restart();
    window.pickNote();
    printFigure(qPrintable(u"pick of a %1-line note"_s.arg(window.lineRecordset()->recordCount())), elapsed(timer));
    timer.restart();
    const bool saved = window.saveRecord();
    printFigure(saved ? "OK: bill and lines saved" : "OK: save FAILED", elapsed(timer));

    // Layouts are read from the source tree's layouts folder.
    const QStringList folders { QStringLiteral(CORVANE_SOURCE_DIR) + u"/layouts"_s };
    ReportLayoutLoader loader(folders);
    const std::optional<ReportLayout> layout = loader.load(u"CY_HYTD_RPT"_s);
    if (!layout) {
        std::fprintf(stderr, "%s\n", qPrintable(loader.error().toString()));
        return;
    }
    // The handlers are registered before the registry is asked for CY_HYTD_RPT's handler.
    BillOfLading::registerReportHandlers();
    // The statement's placeholder is bound to TDBIG, the bill with big lines.
    SqlReportDataSource rows(db.sql(), BillOfLading::billRowsStatement(), { u"TDBIG"_s });
    ReportEngine engine;
    engine.setHandler(ReportHandlerRegistry::handler(u"CY_HYTD_RPT"_s));
    double firstPage = -1;
    // The callback captures timer by reference, so page 1's time is counted from the restart just
    // before engine.run. firstPage stays -1 if no page 1 is reported.
    engine.setPageFinishedCallback([&](int page) {
        if (page == 1)
            firstPage = elapsed(timer);
    });
    timer.restart();
    const ReportDocument document = engine.run(*layout, &rows);
    const double allPages = elapsed(timer);
    printFigure(qPrintable(u"CY_HYTD_RPT, %1 lines: first page"_s.arg(sizes.big)), firstPage);
    printFigure(qPrintable(u"CY_HYTD_RPT: all %1 pages"_s.arg(document.pages.size())), allPages);
    // The PDF and the .xls go into a temporary folder that is removed when run returns; only the
    // write times are printed.
    QTemporaryDir folder;
    QString error;
    timer.restart();
    ReportPdfWriter::write(document, folder.filePath(u"bill.pdf"_s), &error);
    printFigure("CY_HYTD_RPT: PDF written", elapsed(timer));
    timer.restart();
    ReportXlsExporter::write(document, folder.filePath(u"bill.xls"_s), &error);
    printFigure("CY_HYTD_RPT: .xls written", elapsed(timer));
    window.close();
}

} // namespace

int main(int argc, char *argv[])
{
    // The offscreen platform is used when none is set, so the window can be created without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({ u"bills"_s, u"bills in the database, 5 lines each (default 100000)"_s, u"N"_s, u"100000"_s });
    parser.addOption({ u"notes"_s, u"booking notes, every other one used (default 100000)"_s, u"N"_s, u"100000"_s });
    parser.addOption({ u"moves"_s, u"bills to move through (default 1000)"_s, u"N"_s, u"1000"_s });
    parser.addOption({ u"big"_s, u"lines of the picked note and the printed bill (default 2000)"_s, u"N"_s, u"2000"_s });
    parser.addOption({ u"no-postgres"_s, u"leave PostgreSQL out even when CORVANE_TEST_PG is set"_s });
    parser.process(app);
    Sizes sizes;
    // toInt gives 0 for text that is not a number, so an unusable value falls to the minimum.
    sizes.bills = std::max(1, parser.value(u"bills"_s).toInt());
    sizes.notes = std::max(2, parser.value(u"notes"_s).toInt());
    sizes.moves = std::max(1, parser.value(u"moves"_s).toInt());
    sizes.big = std::max(1, parser.value(u"big"_s).toInt());
    WorkArea::setCurrent(WorkArea {});
    std::printf("%d bills, %d lines; %d notes; %d moves; %d-line note and bill\n", sizes.bills,
        sizes.bills * s_linesPerBill, sizes.notes, sizes.moves, sizes.big);

    // The SQLite file lives in a temporary folder that is removed when main returns.
    QTemporaryDir folder;
    QString error;
    const QString file = folder.path() + u"/bench.db"_s;
    {
        Database sqlite = Database::openSqlite(file, &error);
        QElapsedTimer timer;
        timer.start();
        // An invalid connection or a failed fill ends with 1; fill has already printed its error.
        if (!sqlite.isValid() || !fill(sqlite, sizes))
            return 1;
        std::printf("(SQLite filled in %.0f ms)\n", elapsed(timer));
        run("SQLite", sqlite, sizes, u"sqlite3"_s, { file });
        sqlite.close();
    }

    const QString server = qEnvironmentVariable("CORVANE_TEST_PG");
    if (server.isEmpty() || parser.isSet(u"no-postgres"_s)) {
        std::printf("PostgreSQL left out (CORVANE_TEST_PG is not set)\n");
        return 0;
    }
    // The admin connection goes to the postgres database, so that the bench database can be
    // dropped and created from outside it.
    ConnectionSettings settings = TestDatabase::postgresSettings(u"postgres"_s);
    Database admin = Database::open(settings, QString());
    // A leftover bench database from an earlier run is dropped, and the result is ignored; only
    // the create must succeed.
    Sql::execute(admin, u"drop database if exists bench_billsoflading"_s);
    if (!Sql::execute(admin, u"create database bench_billsoflading"_s))
        return 1;
    settings.database = u"bench_billsoflading"_s;
    {
        Database postgres = Database::open(settings, QString(), &error);
        QElapsedTimer timer;
        timer.start();
        if (!postgres.isValid() || !fill(postgres, sizes))
            return 1;
        // analyze gathers planner statistics over the freshly filled tables before anything is
        // timed.
        Sql::execute(postgres, u"analyze"_s);
        std::printf("(PostgreSQL filled in %.0f ms)\n", elapsed(timer));
        // psql takes the server's conninfo with the bench database appended, -At for unaligned
        // rows without headers, and -c before the statement that run appends.
        run("PostgreSQL", postgres, sizes, u"psql"_s,
            { server + u" dbname=bench_billsoflading"_s, u"-At"_s, u"-c"_s });
        postgres.close();
    }
    // with (force) drops the database even while other sessions are still connected to it.
    Sql::execute(admin, u"drop database if exists bench_billsoflading with (force)"_s);
    admin.close();
    return 0;
}
