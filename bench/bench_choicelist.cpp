// The sheet window's contract box at a very large number of open contracts: how long the window
// stops answering while its choice lists are filled (the longest step of its event loop from the
// start of its load until every list read apart has arrived and been put into its boxes), when
// the lists are in place, the longest keystroke of a contract number typed into the full box, and
// how long the former fill (an item per entry) took for the same list.
//
//   bench_choicelist [--contracts N] [--runs N] [--postgres]
//
// N open contract lines (default 1,150,000), one per contract, in a throwaway database: SQLite by
// default, the PostgreSQL test server (CORVANE_TEST_PG) with --postgres.

#include "docsheet/yy_dz_mxb.h"
#include "frame/workarea.h"
#include "platform/db/backgroundread.h"
#include "platform/db/database.h"
#include "platform/db/sql.h"
#include "platform/ui/prompt.h"
#include "tests/support/testdatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <cstdio>

#include "bench/benchsupport.h"

using namespace Qt::StringLiterals;

namespace {

bool generate(const Database &db, int contracts)
{
    Transaction transaction(db);
    QString error;
    if (!Sql::execute(db,
            u"insert into yy_gw_wxht_b (htbh, cpbh, sl, je, wanch) "_s
                + BenchSupport::series(db, u"select 'X' || substr('0000000' || i, -7), 'A100', 1, 1.0, '未完成'"_s),
            { contracts }, &error)
        || !transaction.commit()) {
        std::fprintf(stderr, "%s %s\n", qPrintable(error), qPrintable(transaction.error()));
        return false;
    }
    return true;
}

struct Figures
{
    double stall = 0;
    double lists = 0;
    int entries = 0;
    double keystroke = 0; // the longest keystroke of a contract number typed into the box
};

Figures openWindow()
{
    Figures f;
    QElapsedTimer timer;
    timer.start();
    YY_DZ_MXB window;
    window.load();
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 500 || !BackgroundRead::idle()) {
        const double before = BenchSupport::ms(timer);
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        const double after = BenchSupport::ms(timer);
        f.stall = std::max(f.stall, after - before);
        if (!BackgroundRead::idle())
            quiet.restart();
        else if (f.lists == 0)
            f.lists = after;
        QThread::msleep(1);
    }
    QComboBox *box = window.combo(YY_DZ_MXB::ContractCombo);
    f.entries = box->count();
    window.addRecord();
    for (const QChar c : u"x1149999"_s) {
        QElapsedTimer key;
        key.start();
        QTest::keyClick(box, c.toLatin1());
        QApplication::processEvents();
        f.keystroke = std::max(f.keystroke, BenchSupport::ms(key));
    }
    window.cancelEdit();
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({ u"contracts"_s, u"open contracts (default 1150000)"_s, u"N"_s, u"1150000"_s });
    parser.addOption({ u"runs"_s, u"runs to take the median of (default 3)"_s, u"N"_s, u"3"_s });
    parser.addOption({ u"postgres"_s, u"use the PostgreSQL test server (CORVANE_TEST_PG)"_s });
    parser.process(app);
    const int contracts = std::max(1, parser.value(u"contracts"_s).toInt());
    const int runs = std::max(1, parser.value(u"runs"_s).toInt());
    WorkArea::setCurrent(WorkArea {});
    BenchSupport::QuietPrompter prompter;
    Prompt::setResponder(&prompter);

    TestDatabase test(parser.isSet(u"postgres"_s) ? TestDatabase::Backend::Postgres : TestDatabase::Backend::Sqlite);
    if (!test.isValid() || !test.error().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(test.error()));
        return 1;
    }
    test.makeShared();
    const Database db = test.database();
    QElapsedTimer timer;
    timer.start();
    if (!generate(db, contracts))
        return 1;
    std::printf("%s: %d open contracts (generated in %.1f s)\n", parser.isSet(u"postgres"_s) ? "PostgreSQL" : "SQLite",
        contracts, double(timer.elapsed()) / 1000);

    QList<double> stalls, lists, itemFill, keystrokes;
    int entries = 0;
    for (int run = 0; run < runs; ++run) {
        const Figures f = openWindow();
        stalls << f.stall;
        lists << f.lists;
        entries = f.entries;
        keystrokes << f.keystroke;
    }
    // The former fill, an item per entry, of the same list into a box, for comparison.
    const QStringList numbers = Sql::column(db,
        u"select distinct htbh from yy_gw_wxht_b where htbh is not null and (wanch is null or wanch = '未完成') "
        "order by htbh"_s);
    for (int run = 0; run < runs; ++run) {
        QComboBox box;
        box.setEditable(true);
        QElapsedTimer fill;
        fill.start();
        box.addItems(numbers);
        itemFill << BenchSupport::ms(fill);
    }
    std::printf("contract box entries                 %d\n", entries);
    std::printf("longest pause from load to lists in  median %9.1f ms\n", BenchSupport::median(stalls));
    std::printf("longest keystroke in the contract box median %9.1f ms\n", BenchSupport::median(keystrokes));
    std::printf("lists in place after                 median %9.1f ms\n", BenchSupport::median(lists));
    std::printf("former fill, an item per entry       median %9.1f ms\n", BenchSupport::median(itemFill));
    Prompt::setResponder(nullptr);
    return 0;
}
