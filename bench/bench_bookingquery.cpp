// Times the booking-note query: 查询 with each filter over one year of notes spread over two years,
// and both booking-cost statistics (first page, all pages, .xls), each beside the same statement
// run by the database's own client (sqlite3 or psql) in the same run.
//
//   bench_bookingquery [--notes N] [--lines N] [--runs N] [--postgres]
//
// The data are generated into a throwaway database: SQLite by default, the PostgreSQL test server
// (CORVANE_TEST_PG) with --postgres.

#include "booking/yy_dcd_cxtj.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportlayoutloader.h"
#include "platform/report/reportxlsexporter.h"
#include "platform/report/sqlreportdatasource.h"
#include "platform/report/ui/reportsettings.h"
#include "tests/support/testdatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include "bench/benchsupport.h"

using namespace Qt::StringLiterals;

namespace {

using BenchSupport::inClient;
using BenchSupport::inDriver;
using BenchSupport::insertRows;

// Six shippers and eight carriers are picked by i % 6 and i % 8, so every entry is used once there
// are at least eight notes.
const QStringList s_shippers { u"东方进出口公司"_s, u"西方贸易公司"_s, u"南方实业公司"_s, u"北方工艺品公司"_s,
    u"O'Brien Trading"_s, u"中山分公司"_s };
const QStringList s_carriers { u"中远"_s, u"APL"_s, u"马士基"_s, u"韩进"_s, u"以星"_s, u"MSC"_s, u"OOCL"_s,
    u"长荣"_s };

// Notes spread evenly over 2025 and 2026; each has lines / notes lines, each line from one of
// 20,000 invoices.
bool generate(const Database &db, int notes, qint64 lines)
{
    if (!db.sql().transaction())
        return false;
    const QDate first(2025, 1, 1);
    // DC followed by i + 1 in nine digits, for example DC000000001 for i = 0. The lines use it
    // too, to name their note.
    const auto number = [](qint64 i) { return u"DC%1"_s.arg(i + 1, 9, 10, QChar(u'0')); };
    // Ten values per header. djrq is the start day plus i % 730 days, so the dates cycle over the
    // two years. The contract is X2501 followed by i % 3000 in five digits; i = 42 gives
    // X250100042, the contract filter's value.
    const bool ok = insertRows(db,
                        u"insert into cy_dcd_djb_h (dcdh, cw_dcdh, djrq, tygs, cygs, htbh, shr, ship_name, mdgk, "
                        "fyzj) values "_s,
                        10, notes,
                        [&](qint64 i, QVariantList *v) {
                            *v << number(i) << number(i) << first.addDays(int(i % 730)) << s_shippers.at(i % 6)
                               << s_carriers.at(i % 8) << u"X2501%1"_s.arg(i % 3000, 5, 10, QChar(u'0'))
                               << u"CUSTOMER %1 LTD"_s.arg(i % 400) << u"MV SEA STAR V.%1"_s.arg(i % 90)
                               << u"HAMBURG"_s << 1200 + (i % 97) * 13.25;
                        })
        && insertRows(db,
            u"insert into cy_dcd_djb_b (dcdh, xh, fpbh, htbh, madol, cpmc, cpgg, jianshu, b_zdw, zmz, hjtj) values "_s,
            11, lines, [&](qint64 k, QVariantList *v) {
                const qint64 note = k % notes;
                *v << number(note) << k / notes + 1 << u"FP%1"_s.arg((note * 7 + k / notes) % 20000, 6, 10, QChar(u'0'))
                   << QString() << u"N/M"_s << u"画框"_s << u"30X40"_s << 10 << u"CTNS"_s << 120.5 << 1.75;
            });
    // The commit comes before analyze, so the statistics see the committed rows.
    if (!ok || !db.sql().commit())
        return false;
    // The result is ignored; a failed analyze does not stop the bench.
    Sql::execute(db, u"analyze"_s);
    return true;
}

// One printed line: the medians of three timings of the same step, and its row count.
struct Row
{
    QString what {};
    QList<double> window {}; // the window's step (or the statement read by the program)
    QList<double> driver {}; // the same statement read through the driver
    QList<double> client {}; // the same statement in sqlite3 or psql
    // The row count from the last run.
    int rows = 0;
};

void printRow(const Row &row)
{
    const double w = BenchSupport::median(row.window);
    const double d = BenchSupport::median(row.driver);
    const double c = BenchSupport::median(row.client);
    // The last figure is window time over client time, printed as 0 when the client median is not
    // above zero.
    std::printf("%-40s %6d rows  window %8.1f ms  driver %8.1f ms  client %8.1f ms  %5.2fx client\n",
        qPrintable(row.what), row.rows, w, d, c, c > 0 ? w / c : 0.0);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({ u"notes"_s, u"booking notes over two years (default 100000)"_s, u"N"_s, u"100000"_s });
    parser.addOption({ u"lines"_s, u"booking lines (default 500000)"_s, u"N"_s, u"500000"_s });
    parser.addOption({ u"runs"_s, u"runs to take the median of (default 3)"_s, u"N"_s, u"3"_s });
    parser.addOption({ u"postgres"_s, u"use the PostgreSQL test server (CORVANE_TEST_PG)"_s });
    parser.process(app);
    // notes is at least 1, which keeps k % notes in generate defined.
    const int notes = std::max(1, parser.value(u"notes"_s).toInt());
    const qint64 lines = std::max<qint64>(0, parser.value(u"lines"_s).toLongLong());
    const int runs = std::max(1, parser.value(u"runs"_s).toInt());

    TestDatabase test(parser.isSet(u"postgres"_s) ? TestDatabase::Backend::Postgres : TestDatabase::Backend::Sqlite);
    if (!test.isValid() || !test.error().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(test.error()));
        return 1;
    }
    // The database is made shared before the window is created.
    test.makeShared();
    const Database db = test.database();
    QElapsedTimer timer;
    timer.start();
    if (!generate(db, notes, lines)) {
        std::fprintf(stderr, "could not generate the data\n");
        return 1;
    }
    std::printf("%s: %d notes, %lld lines over two years (generated in %.1f s); 查询 and statistics over 2025; "
                "%d runs, medians\n",
        parser.isSet(u"postgres"_s) ? "PostgreSQL" : "SQLite", notes, static_cast<long long>(lines),
        timer.elapsed() / 1000.0, runs);

    const QStringList layouts { QStringLiteral(CORVANE_SOURCE_DIR) + u"/layouts"_s };
    ReportSettings::setLayoutFolders(layouts);
    ReportLayoutLoader loader(layouts);

    YY_DcD_CxTj window;
    window.load();
    // Only one of the two generated years is queried, so about half the notes fall in the period.
    const QDate from(2025, 1, 1);
    const QDate to(2025, 12, 31);
    // Each entry is a label, a control name and the text for it; an empty pair means no filter.
    const QList<std::pair<QString, std::pair<QString, QString>>> filters {
        { u"查询, no filter"_s, {} },
        { u"查询, shipper (Combo4)"_s, { u"Combo4"_s, s_shippers.at(1) } },
        { u"查询, carrier (Combo5)"_s, { u"Combo5"_s, s_carriers.at(2) } },
        { u"查询, contract (Combo2)"_s, { u"Combo2"_s, u"X250100042"_s } },
        { u"查询, invoice (Combo3)"_s, { u"Combo3"_s, u"FP004242"_s } },
        { u"查询, consignee (Combo6)"_s, { u"Combo6"_s, u"CUSTOMER 17 LTD"_s } },
    };
    for (const auto &[what, filter] : filters) {
        Row row { what };
        for (int run = 0; run < runs; ++run) {
            // The filters are cleared every run, so no earlier filter carries into the next run.
            window.clearFilters();
            if (!filter.first.isEmpty())
                qobject_cast<QComboBox *>(window.control(filter.first))->setEditText(filter.second);
            window.setPeriod(from, to);
            timer.start();
            window.find();
            row.window << timer.nsecsElapsed() / 1e6;
            row.rows = window.list()->recordCount();
            QVariantList values;
            // The list's statement is the statistics' with the list's order.
            QString statement = window.statisticsStatement(true, &values);
            // The text after the last " order by " is cut and replaced by the list's order.
            statement = statement.left(statement.lastIndexOf(u" order by "_s)) + u" order by tygs, djrq, dcdh"_s;
            int count = 0;
            // The row count from the driver read is not used; rows comes from the window's list.
            row.driver << inDriver(db, statement, values, &count);
            row.client << inClient(db, statement, values);
        }
        printRow(row);
    }

    window.clearFilters();
    window.setPeriod(from, to);
    QTemporaryDir folder;
    // true selects CY_Dcd_Cxtj_Rpt and false selects Cy_DCd_CXTJ_RptB. The same flag picks the
    // statement that statisticsStatement builds.
    for (const bool yes : { true, false }) {
        const QString name = yes ? u"CY_Dcd_Cxtj_Rpt"_s : u"Cy_DCd_CXTJ_RptB"_s;
        const std::optional<ReportLayout> layout = loader.load(name);
        if (!layout) {
            std::fprintf(stderr, "%s\n", qPrintable(loader.error().toString()));
            return 1;
        }
        Row statement { u"statistics statement ("_s + name + u")"_s };
        QList<double> firstPage, allPages, xls;
        qsizetype pages = 0;
        for (int run = 0; run < runs; ++run) {
            QVariantList values;
            const QString sql = window.statisticsStatement(yes, &values);
            SqlReportDataSource source(db.sql(), sql, values);
            ReportEngine engine;
            double firstPageAt = -1;
            engine.setPageFinishedCallback([&](int page) {
                if (page == 1)
                    firstPageAt = timer.nsecsElapsed() / 1e6;
            });
            timer.start();
            // The period is passed to the layout as L_QsRq and L_JzRq in yyyy-MM-dd form.
            const ReportDocument document = engine.run(*layout, &source,
                { { u"L_QsRq"_s, from.toString(u"yyyy-MM-dd"_s) }, { u"L_JzRq"_s, to.toString(u"yyyy-MM-dd"_s) } });
            allPages << timer.nsecsElapsed() / 1e6;
            firstPage << firstPageAt;
            pages = document.pages.size();
            timer.start();
            QString error;
            ReportXlsExporter::write(document, folder.filePath(u"statistics.xls"_s), &error);
            xls << timer.nsecsElapsed() / 1e6;

            // The driver read fills the window column and the row count. driver is a copy of it,
            // so both columns show the same figure.
            statement.window << inDriver(db, sql, values, &statement.rows);
            statement.driver = statement.window;
            statement.client << inClient(db, sql, values);
        }
        printRow(statement);
        std::printf("  %s: %lld pages; first page %.1f ms, all pages %.1f ms, .xls %.1f ms\n", qPrintable(name),
            static_cast<long long>(pages), BenchSupport::median(firstPage), BenchSupport::median(allPages), BenchSupport::median(xls));
    }
    return 0;
}
