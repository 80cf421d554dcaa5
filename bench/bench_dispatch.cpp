// Times the dispatch query: 查询 over one year of orders spread over two years, its figures, the
// freight statistics (first page, all pages, .xls) and the invoice list of the dispatch-order
// window, each beside the same statement read bare through the driver in the same run.
//
//   bench_dispatch [--orders N] [--sheets N] [--runs N] [--postgres]
//
// The data are generated into a throwaway database: SQLite by default, the PostgreSQL test server
// (CORVANE_TEST_PG) with --postgres.

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/report/listreportdatasource.h"
#include "platform/report/recordsetreportdatasource.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportlayoutloader.h"
#include "platform/report/reportxlsexporter.h"
#include "platform/report/ui/reportsettings.h"
#include "shipping/cy_pcd_cxtj.h"
#include "tests/support/testdatabase.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include "bench/benchsupport.h"

using namespace Qt::StringLiterals;

namespace {

// No check for an empty list is needed here: each list gets one entry per run, and runs is at
// least 1.
void print(const char *what, const QList<double> &milliseconds)
{
    std::printf("%-34s median %9.1f ms   (min %.1f, max %.1f)\n", what, BenchSupport::median(milliseconds),
        *std::min_element(milliseconds.cbegin(), milliseconds.cend()),
        *std::max_element(milliseconds.cbegin(), milliseconds.cend()));
}

bool generate(const Database &db, int orders, int sheets)
{
    QString error;
    // All inserts run in one transaction, with each prepared statement bound again for every row.
    if (!db.sql().transaction())
        return false;
    QSqlQuery insert(db.sql());
    insert.prepare(u"insert into cy_pcd_rpt (pcdh, djrq, pcgs, tcgs, fpbh, zhdz, escg, sscg, sscgg, sswcg, pcfy) "
                   "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    const QDate first(2025, 1, 1);
    for (int i = 0; i < orders; ++i) {
        // Order numbers are zero-padded to six digits: i = 0 gives PC000001.
        insert.addBindValue(u"PC%1"_s.arg(i + 1, 6, 10, QChar(u'0')));
        // Dates cycle over 730 days from 1 January 2025, covering 2025 and 2026. i = 730 wraps
        // back to 2025-01-01, so one calendar year holds about half the orders.
        insert.addBindValue(first.addDays(i % 730));
        // There are 12 dispatch companies and 40 towing companies, in turn.
        insert.addBindValue(u"派车公司%1"_s.arg(i % 12));
        insert.addBindValue(u"拖车公司%1"_s.arg(i % 40));
        // Invoice numbers follow the same pattern as the sheets' numbers below, so sheet i and
        // order i share a number.
        insert.addBindValue(u"F%1"_s.arg(i + 1, 7, 10, QChar(u'0')));
        insert.addBindValue(u"仓库 %1 号"_s.arg(i % 300));
        insert.addBindValue(i % 3);
        insert.addBindValue(i % 2);
        insert.addBindValue(i % 5 == 0 ? 1 : 0);
        insert.addBindValue(0);
        // The fee is 800 plus 12.5 per step of i % 97: i = 10 gives 925.
        insert.addBindValue(800 + (i % 97) * 12.5);
        if (!insert.exec())
            return false;
    }
    QSqlQuery sheet(db.sql());
    sheet.prepare(u"insert into yy_mxb_h (fpbh, gsmc) values (?, ?)"_s);
    // With the defaults, every sheet number from F0000001 to F0020000 is also an order's number,
    // so the invoice query returns no rows. Sheets beyond the order count are listed.
    for (int i = 0; i < sheets; ++i) {
        sheet.addBindValue(u"F%1"_s.arg(i + 1, 7, 10, QChar(u'0')));
        sheet.addBindValue(u"派车公司%1"_s.arg(i % 12));
        if (!sheet.exec())
            return false;
    }
    return db.sql().commit();
}

// Reads every row of a statement as the bare driver does.
int readAll(const Database &db, const QString &statement, const QVariantList &values)
{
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

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({ u"orders"_s, u"orders over two years (default 20000)"_s, u"N"_s, u"20000"_s });
    parser.addOption({ u"sheets"_s, u"document sheets (default 20000)"_s, u"N"_s, u"20000"_s });
    parser.addOption({ u"runs"_s, u"runs to take the median of (default 5)"_s, u"N"_s, u"5"_s });
    parser.addOption({ u"postgres"_s, u"use the PostgreSQL test server (CORVANE_TEST_PG)"_s });
    parser.process(app);
    const int orders = std::max(1, parser.value(u"orders"_s).toInt());
    // The sheet count may be 0, unlike the other options, which leaves the invoice query nothing
    // to list.
    const int sheets = std::max(0, parser.value(u"sheets"_s).toInt());
    const int runs = std::max(1, parser.value(u"runs"_s).toInt());

    TestDatabase test(parser.isSet(u"postgres"_s) ? TestDatabase::Backend::Postgres : TestDatabase::Backend::Sqlite);
    if (!test.isValid() || !test.error().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(test.error()));
        return 1;
    }
    test.makeShared();
    const Database db = test.database();
    if (!generate(db, orders, sheets)) {
        std::fprintf(stderr, "could not generate the data\n");
        return 1;
    }
    // The same layout folder is given to ReportSettings, which the window reads its layouts from,
    // and to the loader used for the statistics layout.
    const QStringList layouts { QStringLiteral(CORVANE_SOURCE_DIR) + u"/layouts"_s };
    ReportSettings::setLayoutFolders(layouts);
    ReportLayoutLoader loader(layouts);
    const std::optional<ReportLayout> layout = loader.load(u"Cy_Pcd_Cxtj_rptB"_s);
    if (!layout) {
        std::fprintf(stderr, "%s\n", qPrintable(loader.error().toString()));
        return 1;
    }

    CY_Pcd_CxTj window;
    window.load();
    const QDate from(2025, 1, 1);
    const QDate to(2025, 12, 31);
    // The range is half-open: djrq >= from and djrq < to + 1 day. A time of day on 31 December
    // still falls inside it.
    const QString bare = u"select * from cy_pcd_rpt where pcdh <> '' and djrq >= ? and djrq < ? order by pcgs, djrq, pcdh"_s;
    const QString invoices = u"select distinct fpbh from yy_mxb_h where fpbh not in (select fpbh from cy_pcd_rpt) order by fpbh"_s;
    QTemporaryDir folder;
    QList<double> find, bareFind, firstPage, allPages, xls, invoiceList;
    int listed = 0;
    qsizetype pages = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        // The period is set again on every run, outside the timing.
        window.setPeriod(from, to);
        timer.start();
        window.find();
        find.append(timer.nsecsElapsed() / 1e6);
        listed = window.list()->recordCount();

        timer.start();
        // The bare figure is the list read plus one sums query, matching the list and figures that
        // 查询 produces.
        readAll(db, bare, { from, to.addDays(1) });
        readAll(db, u"select count(*), sum(coalesce(pcfy, 0)), sum(coalesce(escg, 0)), sum(coalesce(sscg, 0)), "
                    "sum(coalesce(sscgg, 0)), sum(coalesce(sswcg, 0)) from cy_pcd_rpt where pcdh <> '' and djrq >= ? "
                    "and djrq < ?"_s,
            { from, to.addDays(1) });
        bareFind.append(timer.nsecsElapsed() / 1e6);

        ReportEngine engine;
        double firstPageAt = -1;
        // Page 1's time is taken from the timer restarted just before the statistics rows are
        // read. firstPage therefore includes the query and the row copy.
        engine.setPageFinishedCallback([&](int page) {
            if (page == 1)
                firstPageAt = timer.nsecsElapsed() / 1e6;
        });
        timer.start();
        // The rows are opened, copied into a ListReportDataSource, and laid out with labels made
        // from those rows. All of this counts toward allPages.
        const std::unique_ptr<RecordsetReportDataSource> source = window.statisticsRows(true);
        source->open();
        ListReportDataSource rows(source->columnNames(), source->rows());
        const ReportDocument document = engine.run(*layout, &rows, window.statisticsLabels(source->rows()));
        allPages.append(timer.nsecsElapsed() / 1e6);
        firstPage.append(firstPageAt);
        pages = document.pages.size();
        timer.start();
        QString error;
        // The same file is overwritten on every run, and the error text is not read.
        ReportXlsExporter::write(document, folder.filePath(u"statistics.xls"_s), &error);
        xls.append(timer.nsecsElapsed() / 1e6);

        timer.start();
        Sql::column(db, invoices);
        invoiceList.append(timer.nsecsElapsed() / 1e6);
    }
    // The listed count and the page count come from the last run.
    std::printf("%s: %d orders over two years, %d sheets; one year listed: %d orders, %lld pages; %d runs\n",
        parser.isSet(u"postgres"_s) ? "PostgreSQL" : "SQLite", orders, sheets, listed,
        static_cast<long long>(pages), runs);
    print("查询 (list and figures)", find);
    print("same SQL, bare driver", bareFind);
    print("statistics: first page", firstPage);
    print("statistics: all pages", allPages);
    print("statistics: .xls written", xls);
    print("invoice list (com_Fp)", invoiceList);
    return 0;
}
