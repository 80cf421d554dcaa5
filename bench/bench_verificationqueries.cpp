// Times the two verification queries on a large database: the tax statistics YY_ZsQk_TJB over
// the tax-refund register (100,000 registers, 1,000,000 goods lines) and the returned and issued
// verification forms (500,000 returns, 50,000 issued ranges), all over two years: opening the
// window, 查询 of one month and the prints (first page, all pages, .xls), each statement beside the
// same SQL read bare through the driver and run by the database's own client (sqlite3, psql) in
// the same run. SQLite always, PostgreSQL when CORVANE_TEST_PG names a server.
//
//   bench_verificationqueries [--registers N] [--lines N] [--returns N] [--ranges N] [--days N]
//                             [--runs N] [--no-postgres]

#include "bench/benchdata.h"
#include "bench/benchpreview.h"
#include "bench/benchsupport.h"
#include "frame/workarea.h"
#include "platform/db/backgroundread.h"
#include "platform/db/localtimezone.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/report/listreportdatasource.h"
#include "platform/report/recordsetreportdatasource.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportlayoutloader.h"
#include "platform/report/reportxlsexporter.h"
#include "platform/report/sqlreportdatasource.h"
#include "platform/report/ui/reportsettings.h"
#include "tests/support/testdatabase.h"
#include "verification/yy_hxd_lyhs_tjb.h"
#include "verification/yy_zsqk_tjb.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

using BenchSupport::inClient;
using BenchSupport::inDriver;
using BenchSupport::median;
using BenchSupport::ms;

struct Size
{
    int registers = 100000;
    int linesEach = 10;
    int returns = 500000;
    int ranges = 50000;
    int days = 31;
    int runs = 3;
};

const QDate s_from(2025, 3, 1); // the period asked for (the data run over two years from 2025-01-01)

bool generate(const Database &db, const Size &size)
{
    return BenchData::generateVerification(db, { size.registers, size.linesEach, size.returns, size.ranges });
}

// One statement or window step, with the same SQL read bare beside it.
struct Step
{
    QString what {};
    int rows = 0;
    QList<double> window {}; // the window's step
    QList<double> driver {}; // the statement read through the driver in the program
    QList<double> client {}; // the statement in sqlite3 or psql, the client's own time
};

// The text padded with blanks to width columns of a terminal, Chinese characters taking two.
QByteArray padded(const QString &text, int width)
{
    int used = 0;
    for (const QChar c : text)
        used += c.unicode() >= 0x2e80 ? 2 : 1;
    return (text + QString(std::max(0, width - used), u' ')).toUtf8();
}

void printStep(const Step &step)
{
    std::printf("  %s %7d rows", padded(step.what, 40).constData(), step.rows);
    const double w = median(step.window);
    const double d = median(step.driver);
    const double c = median(step.client);
    if (!step.window.isEmpty())
        std::printf("  window %8.1f (first %.1f)", w, step.window.first());
    if (!step.driver.isEmpty())
        std::printf("  driver %8.1f  client %8.1f", d, c);
    std::printf(" ms");
    if (!step.window.isEmpty() && !step.driver.isEmpty()) {
        if (d > 0)
            std::printf("  %.2fx driver", w / d);
        if (c > 0)
            std::printf("  %.2fx client", w / c);
    }
    std::printf("\n");
}

// The bare statement beside the window: the driver's and the client's time, once a run.
void bare(const Database &db, const QString &statement, const QVariantList &values, Step *step)
{
    step->driver << inDriver(db, statement, values, &step->rows);
    step->client << inClient(db, statement, values);
}

struct PrintTimes
{
    QString what {};
    QList<double> rowsMade {}; // making the rows (before the layout runs over them)
    QList<double> first {};
    QList<double> all {};
    QList<double> xls {};
    qsizetype pages = 0;
    int rows = 0;
};

// Lays out the rows rows() makes (the making counted in both times) and writes the .xls of every page.
void timePrint(const ReportLayout &layout, const std::function<std::unique_ptr<ReportDataSource>()> &rows,
    const QVariantHash &labels, const QString &xls, PrintTimes *times)
{
    QElapsedTimer timer;
    timer.start();
    const std::unique_ptr<ReportDataSource> source = rows();
    times->rowsMade << ms(timer);
    ReportEngine engine;
    double firstAt = -1;
    engine.setPageFinishedCallback([&](int page) {
        if (page == 1)
            firstAt = ms(timer);
    });
    const ReportDocument document = engine.run(layout, source.get(), labels);
    times->all << ms(timer);
    times->first << firstAt;
    times->pages = document.pages.size();
    if (engine.hasError())
        std::fprintf(stderr, "%s: %s\n", qPrintable(layout.name), qPrintable(engine.errorString()));
    timer.restart();
    QString error;
    ReportXlsExporter::write(document, xls, &error);
    times->xls << ms(timer);
    if (!error.isEmpty())
        std::fprintf(stderr, "%s: %s\n", qPrintable(layout.name), qPrintable(error));
}

void printPrint(const PrintTimes &times)
{
    std::printf("  %s %7d rows  %5lld pages  rows made %7.1f  first page %7.1f  all pages %8.1f  .xls %8.1f ms\n",
        padded(times.what, 40).constData(), times.rows, static_cast<long long>(times.pages), median(times.rowsMade),
        median(times.first), median(times.all), median(times.xls));
}

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

std::optional<ReportLayout> layoutNamed(const QString &name)
{
    ReportLayoutLoader loader(ReportSettings::layoutFolders());
    std::optional<ReportLayout> layout = loader.load(name);
    if (!layout)
        std::fprintf(stderr, "%s\n", qPrintable(loader.error().toString()));
    return layout;
}

// YY_ZsQk_TJB: opening (every line), 查询 of the period, and its rows printed in both layouts.
void benchTaxStatistics(
    const Database &db, const Size &size, const QString &folder, BenchSupport::QuietPrompter *prompter)
{
    const QDate to = s_from.addDays(size.days - 1);
    QElapsedTimer timer;
    timer.start();
    YY_ZsQk_TJB window;
    window.show();
    QApplication::processEvents();
    std::printf("  YY_ZsQk_TJB opened (every line listed, %d rows): %.0f ms, peak memory %.0f MB\n",
        window.list()->recordCount(), ms(timer), peakMegabytes());

    window.setPeriod(s_from, to);
    QVariantList values;
    const QString statement = u"select * from yy_sstjb_rpt"_s + window.whereClause(&values) + u" order by htbh, fpbh"_s;
    Step find { u"YY_ZsQk_TJB 查询"_s };
    Step counted { u"  its keys read apart (the list counted)"_s };
    Step recordset { u"  same SQL into a Recordset"_s };
    QString keys;
    for (int run = 0; run < size.runs; ++run) {
        timer.restart();
        window.find();
        QApplication::processEvents();
        find.window << ms(timer);
        while (!window.list()->isCounted() || !BackgroundRead::idle())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        counted.window << ms(timer);
        keys = window.list()->keysStatement();
        if (!keys.isEmpty())
            bare(db, keys, values, &counted);
        bare(db, statement, values, &find);
        Recordset copy;
        copy.setSource(statement, values);
        timer.restart();
        copy.open();
        recordset.window << ms(timer);
        recordset.rows = copy.recordCount();
    }
    if (find.rows != window.list()->recordCount())
        std::printf("  the window listed %d rows, the statement %d\n", window.list()->recordCount(), find.rows);
    printStep(find);
    if (!keys.isEmpty())
        std::printf("    keys read with: %s\n", qPrintable(keys));
    printStep(counted);
    printStep(recordset);

    for (const bool yes : { true, false }) {
        const QString name = yes ? u"YY_ZsQk_TjB_Rpt"_s : u"YY_ZsQk_TjB_RptB"_s;
        const std::optional<ReportLayout> layout = layoutNamed(name);
        if (!layout)
            continue;
        PrintTimes times { u"查询统计表 "_s + name };
        QVariantHash labels; // of the rows read, made with them
        for (int run = 0; run < size.runs; ++run) {
            timePrint(
                *layout,
                [&] {
                    // As the window reads them: apart, on a connection of their own, its events
                    // going on meanwhile.
                    const std::unique_ptr<RecordsetReportDataSource> rows = window.statisticsRows(yes);
                    rows->setProgress([](int, int) { return true; });
                    rows->open();
                    labels = window.statisticsLabels(rows->rows());
                    return std::make_unique<ListReportDataSource>(rows->columnNames(), rows->rows());
                },
                labels, folder + u"/"_s + name + u".xls"_s, &times);
        }
        times.rows = window.list()->recordCount();
        printPrint(times);
        const double client = median(find.client);
        if (client > 0)
            std::printf("    first page %.1fx the client's 查询 statement\n", median(times.first) / client);
        // 查询统计表 as the operator clicks it: from the click to its first page on screen, and to
        // the preview open (every page laid out, the preview closed at once).
        QList<double> clicked;
        QList<double> firstShown;
        qsizetype pages = 0;
        for (int run = 0; run < size.runs; ++run) {
            prompter->yes = yes;
            const BenchSupport::Preview shown
                = BenchSupport::clickToPreview(window.findChild<QPushButton *>(u"Cmdprint"_s));
            clicked << shown.ms;
            firstShown << shown.firstPageMs;
            pages = shown.pages;
            prompter->yes.reset();
        }
        std::printf("    from the click to its first page on screen: %.1f ms (%.1fx the client)\n",
            median(firstShown), client > 0 ? median(firstShown) / client : 0.0);
        std::printf("    from the click to the preview open: %.1f ms, %lld pages (%.1fx the client)\n",
            median(clicked), static_cast<long long>(pages), client > 0 ? median(clicked) / client : 0.0);
    }
}

// YY_HxD_LyHs_TJB: opening (every returned form and issued range), 查询 of the period on each tab,
// both list prints (查询统计表) and the periodic report (上报统计表) of the period's first month.
void benchFormQuery(const Database &db, const Size &size, const QString &folder)
{
    const QDate to = s_from.addDays(size.days - 1);
    QElapsedTimer timer;
    timer.start();
    YY_HxD_LyHs_TJB window;
    window.setVisible(true); // its own show() previews a print
    QApplication::processEvents();
    const int returned = window.list()->recordCount();
    window.setCurrentTab(1);
    std::printf("  YY_HxD_LyHs_TJB opened (every row listed, %d returned forms, %d ranges): %.0f ms, peak memory "
                "%.0f MB\n",
        returned, window.list()->recordCount(), ms(timer), peakMegabytes());

    window.setPeriod(s_from, to);
    const QVariantList period { s_from, to.addDays(1) };
    const QList<std::pair<QString, QString>> finds {
        { u"YY_HxD_LyHs_TJB 查询, returned forms"_s,
            u"select * from cy_hxd_gsly where htbh <> '' and djrq >= ? and djrq < ? order by htbh, hxdh"_s },
        { u"YY_HxD_LyHs_TJB 查询, issued ranges"_s,
            u"select * from cy_hxd_gshs where htbh <> '' and djrq >= ? and djrq < ? "
            "order by htbh, hxdh_st, hxdh_en"_s },
    };
    for (int tab = 0; tab < finds.size(); ++tab) {
        window.setCurrentTab(tab);
        Step step { finds.at(tab).first };
        for (int run = 0; run < size.runs; ++run) {
            timer.restart();
            window.find();
            QApplication::processEvents();
            step.window << ms(timer);
            bare(db, finds.at(tab).second, period, &step);
        }
        if (step.rows != window.list()->recordCount())
            std::printf("  the window listed %d rows, the statement %d\n", window.list()->recordCount(), step.rows);
        printStep(step);
    }

    window.findChild<QLineEdit *>(u"Text1"_s)->setText(QString::number(s_from.year()));
    window.findChild<QLineEdit *>(u"Text2"_s)->setText(QString::number(s_from.month()));
    struct Kind
    {
        QString what;
        int tab;
        bool periodic;
    };
    const QList<Kind> prints { { u"查询统计表, returned forms"_s, 0, false }, { u"查询统计表, issued ranges"_s, 1, false },
        { u"上报统计表 (one month)"_s, 0, true } };
    for (const Kind &kind : prints) {
        window.setCurrentTab(kind.tab);
        Step statement { kind.what + u": count and rows"_s };
        Step count { u"  its count alone"_s };
        PrintTimes times;
        std::optional<ReportLayout> layout;
        for (int run = 0; run < size.runs; ++run) {
            timer.restart();
            const std::optional<YY_HxD_LyHs_TJB::Print> print
                = kind.periodic ? window.periodicPrint() : window.listPrint();
            const double prepared = ms(timer);
            if (!print) {
                std::printf("  %s: nothing to print\n", qPrintable(kind.what));
                break;
            }
            if (!layout && !(layout = layoutNamed(print->layout)))
                break;
            times.what = print->layout;
            timePrint(
                *layout,
                [&] { return std::make_unique<SqlReportDataSource>(db.sql(), print->statement, print->values); },
                print->labels, folder + u"/"_s + print->layout + u".xls"_s, &times);
            // What the print asks of the database: its count (in listPrint) and its rows, read as the
            // report reads them.
            SqlReportDataSource rows(db.sql(), print->statement, print->values);
            timer.restart();
            rows.open();
            QVariantList row;
            while (rows.next(&row)) { }
            statement.window << prepared + ms(timer);
            bare(db, print->statement, print->values, &statement);
            times.rows = statement.rows;
            // The count the print runs first for L_Fs: the statement's conditions without its order.
            const qsizetype from = print->statement.indexOf(u" from "_s);
            const qsizetype order = print->statement.lastIndexOf(u" order by "_s);
            bare(db, u"select count(*)"_s + print->statement.mid(from, order - from), print->values, &count);
        }
        printStep(statement);
        printStep(count);
        if (layout)
            printPrint(times);
    }
}

void run(TestDatabase::Backend backend, const Size &size)
{
    const char *name = BenchSupport::backendName(backend);
    const std::unique_ptr<TestDatabase> test = BenchSupport::sharedTestDatabase(backend);
    if (!test)
        return;
    const Database db = test->database();
    QElapsedTimer timer;
    timer.start();
    if (!generate(db, size)) {
        std::printf("%s: could not generate the data\n", name);
        return;
    }
    std::printf("%s: %d registers, %lld lines, %d returned forms, %d issued ranges over two years (generated in "
                "%.1f s); period %s + %d days; %d runs, medians\n",
        name, size.registers, static_cast<long long>(qint64(size.registers) * size.linesEach), size.returns,
        size.ranges, timer.elapsed() / 1000.0, qPrintable(s_from.toString(Qt::ISODate)), size.days, size.runs);
    BenchSupport::QuietPrompter prompter;
    Prompt::setResponder(&prompter);
    QTemporaryDir folder;
    benchTaxStatistics(db, size, folder.path(), &prompter);
    benchFormQuery(db, size, folder.path());
    if (!prompter.last.isEmpty())
        std::printf("  last message: %s\n", qPrintable(prompter.last));
    Prompt::setResponder(nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    LocalTimeZone::nameZoneFile(); // as the program does
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as it comes, also into a file
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption registers(u"registers"_s, u"Tax-refund registers (default 100000)."_s, u"N"_s, u"100000"_s);
    const QCommandLineOption lines(u"lines"_s, u"Goods lines a register (default 10)."_s, u"N"_s, u"10"_s);
    const QCommandLineOption returns(u"returns"_s, u"Returned forms (default 500000)."_s, u"N"_s, u"500000"_s);
    const QCommandLineOption ranges(u"ranges"_s, u"Issued ranges (default 50000)."_s, u"N"_s, u"50000"_s);
    const QCommandLineOption days(u"days"_s, u"The period asked for, in days from 2025-03-01 (default 31)."_s,
        u"N"_s, u"31"_s);
    const QCommandLineOption runs(u"runs"_s, u"Runs to take the median of (default 3)."_s, u"N"_s, u"3"_s);
    const QCommandLineOption noPostgres(u"no-postgres"_s, u"SQLite only, even when CORVANE_TEST_PG is set."_s);
    parser.addOptions({ registers, lines, returns, ranges, days, runs, noPostgres });
    parser.process(app);
    Size size;
    size.registers = std::max(1, parser.value(registers).toInt());
    size.linesEach = std::max(1, parser.value(lines).toInt());
    size.returns = std::max(1, parser.value(returns).toInt());
    size.ranges = std::max(1, parser.value(ranges).toInt());
    size.days = std::max(1, parser.value(days).toInt());
    size.runs = std::max(1, parser.value(runs).toInt());
    WorkArea::setCurrent(WorkArea {});
    ReportSettings::setLayoutFolders({ QStringLiteral(CORVANE_SOURCE_DIR) + u"/layouts"_s });
    run(TestDatabase::Backend::Sqlite, size);
    if (!parser.isSet(noPostgres) && TestDatabase::postgresAvailable())
        run(TestDatabase::Backend::Postgres, size);
    return 0;
}
