// Times the document prints of one large sheet: "单价格发票" (yy_DjFp_Rpt, grouped by category) and
// "出口专用发票" (YY_Sp_CkZy_Rpt), each from the click's steps (totals, captions, source) to the
// first page, all pages, the PDF and the .xls, as the preview and its export tool would make them.
//
//   bench_docprint [--lines N] [--runs N] [--postgres]
//
// The sheet is generated into a throwaway database: SQLite by default, the PostgreSQL test server
// (CORVANE_TEST_PG) with --postgres.

#include "docprint/sheetdocument.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportlayoutloader.h"
#include "platform/report/reportpdfwriter.h"
#include "platform/report/reportxlsexporter.h"
#include "platform/report/sqlreportdatasource.h"
#include "platform/report/ui/reportsettings.h"
#include "platform/report/ui/showreport.h"
#include "tests/support/testdatabase.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include "bench/benchsupport.h"

using namespace Qt::StringLiterals;

namespace {

// One sheet number ties together the header, every line and NumberContext's invoiceNumber.
const QString s_number = u"FP2612000001"_s;

void print(const QString &what, const QList<double> &milliseconds)
{
    std::printf("%-40s median %9.1f ms   (min %.1f, max %.1f)\n", qPrintable(what), BenchSupport::median(milliseconds),
        *std::min_element(milliseconds.cbegin(), milliseconds.cend()),
        *std::max_element(milliseconds.cbegin(), milliseconds.cend()));
}

// One sheet with its header and lines in 20 categories, inserted out of category order.
bool generate(const Database &db, int lines)
{
    // The header and all lines go in within one transaction, committed at the end.
    if (!db.sql().transaction())
        return false;
    QSqlQuery header(db.sql());
    header.prepare(u"insert into yy_mxb_h (fpbh, djrq, khmc, khdz, bizh, yjl, dw, b_zdw, tstk, xsfp, gsmc, e_gsmc, "
                   "e_gsdz, gsdz, zygk, mdgk, jgtk) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    // The values are bound in the column order of the insert: seventeen values for seventeen
    // placeholders.
    for (const QVariant &value : QVariantList { s_number, QDateTime(QDate(2026, 12, 1), QTime(0, 0)),
             u"ACME TRADING LTD"_s, u"12 HARBOUR ROAD, ROTTERDAM"_s, u"USD"_s, 3, u"PCS"_s, u"CTNS"_s,
             u"ALL GOODS PACKED IN EXPORT CARTONS"_s, true, u"东方进出口公司"_s, u"EAST IMPORT & EXPORT CO"_s,
             u"88 RIVER ROAD, NINGBO"_s, u"宁波市江北区"_s, u"NINGBO"_s, u"ROTTERDAM"_s, u"FOB NINGBO"_s })
        header.addBindValue(value);
    if (!header.exec())
        return false;
    QSqlQuery line(db.sql());
    line.prepare(u"insert into yy_mxb_b (fpbh, xh, cplb, cpbh, cpmc, gg, sl, dw, dj, je, jianshu, zjz, zmz, jkdj, "
                 "jmdj) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    for (int i = 0; i < lines; ++i) {
        // The figures cycle with i. For example, i = 14 gives quantity 114, price 1.75 and amount
        // 199.5.
        const double quantity = 100 + i % 37;
        const double price = 1.25 + (i % 13) * 0.5;
        // The category number is i % 20, zero-padded to two digits, so consecutive lines move to
        // the next category: i = 21 gives 类别 01. This is what leaves the lines out of category
        // order.
        for (const QVariant &value : QVariantList { s_number, i + 1, u"类别 %1"_s.arg(i % 20, 2, 10, QChar(u'0')),
                 u"P%1"_s.arg(i + 1, 5, 10, QChar(u'0')), u"画框 FRAME %1"_s.arg(i % 97), u"%1X%2CM"_s.arg(20 + i % 9).arg(30 + i % 7),
                 quantity, u"PCS"_s, price, quantity * price, 5 + i % 4, 40.5 + i % 9, 45.5 + i % 9, price - 0.25, 0.25 })
            line.addBindValue(value);
        if (!line.exec())
            return false;
    }
    return db.sql().commit();
}

// Supplies the values that prepareSheetDocument reads from the window: the sheet number, the
// special clause, the ticked clause box, some header fields and the database.
class NumberContext : public PrintContext
{
public:
    explicit NumberContext(const Database &db)
        : m_db(db)
    {
    }
    QString invoiceNumber() const override { return s_number; }
    QString specialClause() const override { return u"ALL GOODS PACKED IN EXPORT CARTONS"_s; }
    // Only the Invoices box counts as ticked.
    bool isClauseTicked(ClauseBox box) const override { return box == ClauseBox::Invoices; }
    // Column names are compared in lower case. The four known columns return the same values the
    // generated header holds; any other column returns an invalid QVariant.
    QVariant headerValue(const QString &column) const override
    {
        const QString name = column.toLower();
        if (name == u"yjl")
            return 3;
        if (name == u"dw")
            return u"PCS"_s;
        if (name == u"b_zdw")
            return u"CTNS"_s;
        if (name == u"bizh")
            return u"USD"_s;
        return {};
    }
    Database printDatabase() const override { return m_db; }

private:
    Database m_db;
};

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({ u"lines"_s, u"goods lines of the sheet (default 2000)"_s, u"N"_s, u"2000"_s });
    parser.addOption({ u"runs"_s, u"runs to take the median of (default 5)"_s, u"N"_s, u"5"_s });
    parser.addOption({ u"postgres"_s, u"use the PostgreSQL test server (CORVANE_TEST_PG)"_s });
    parser.process(app);
    const int lines = std::max(1, parser.value(u"lines"_s).toInt());
    const int runs = std::max(1, parser.value(u"runs"_s).toInt());

    TestDatabase test(parser.isSet(u"postgres"_s) ? TestDatabase::Backend::Postgres : TestDatabase::Backend::Sqlite);
    if (!test.isValid() || !test.error().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(test.error()));
        return 1;
    }
    test.makeShared();
    const Database db = test.database();
    if (!generate(db, lines)) {
        std::fprintf(stderr, "could not generate the sheet\n");
        return 1;
    }
    const QStringList folders { QStringLiteral(CORVANE_SOURCE_DIR) + u"/layouts"_s };
    ReportSettings::setLayoutFolders(folders);
    ReportLayoutLoader loader(folders);
    const NumberContext context(db);
    QTemporaryDir folder;

    std::printf("%s: one sheet of %d lines; %d runs\n", parser.isSet(u"postgres"_s) ? "PostgreSQL" : "SQLite",
        lines, runs);
    // Each choice is looked up by its caption, then timed runs times.
    for (const QString &choice : { u"单价格发票"_s, u"出口专用发票"_s }) {
        const SheetDocument *document = findSheetDocument(choice);
        QList<double> firstPage, allPages, pdf, xls;
        qsizetype pages = 0;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            // The click: the document's steps (totals query, captions), then the layout over its rows.
            const std::optional<ReportRequest> request = prepareSheetDocument(*document, context, 0);
            const std::optional<ReportLayout> layout = request ? loader.load(request->layout) : std::nullopt;
            if (!layout) {
                std::fprintf(stderr, "%s cannot be printed\n", qPrintable(choice));
                return 1;
            }
            // The rows come from the statement and parameters in the request, read from the
            // benchmark database.
            SqlReportDataSource rows(db.sql(), request->statement, request->parameters);
            ReportEngine engine;
            double firstPageAt = -1;
            engine.setPageFinishedCallback([&](int page) {
                if (page == 1)
                    firstPageAt = timer.nsecsElapsed() / 1e6;
            });
            // The page callback reads the timer started at the click, so firstPage is the time
            // from click to page 1.
            const ReportDocument pagesDone = engine.run(*layout, &rows, request->labels);
            allPages.append(timer.nsecsElapsed() / 1e6);
            firstPage.append(firstPageAt);
            pages = pagesDone.pages.size();
            QString error;
            // The PDF and the .xls are each timed on their own after the pages are made, and each
            // overwrites its file on every run.
            timer.start();
            ReportPdfWriter::write(pagesDone, folder.filePath(u"sheet.pdf"_s), &error);
            pdf.append(timer.nsecsElapsed() / 1e6);
            timer.start();
            ReportXlsExporter::write(pagesDone, folder.filePath(u"sheet.xls"_s), &error);
            xls.append(timer.nsecsElapsed() / 1e6);
        }
        // The page count printed is the last run's.
        std::printf("%s (%lld pages)\n", qPrintable(choice), static_cast<long long>(pages));
        print(u"  click to first page"_s, firstPage);
        print(u"  click to all pages"_s, allPages);
        print(u"  PDF written"_s, pdf);
        print(u"  .xls written"_s, xls);
    }
    return 0;
}
