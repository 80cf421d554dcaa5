// The tax-refund register on a large database: opening the window, moving from register to
// register (each move reads the register's lines), importing an invoice of many lines and saving
// it with OK, on SQLite and (when CORVANE_TEST_PG names a server) PostgreSQL. Prints the figures;
// asserts nothing.

#include "bench/benchsupport.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/ui/prompt.h"
#include "tests/support/testdatabase.h"
#include "verification/yy_sspj_djb.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

using BenchSupport::ms;
using BenchSupport::series;

// The defaults match the defaults of the command-line options in main.
struct Size
{
    int registers = 100000;
    int linesEach = 10;
    int moves = 1000;
    int importLines = 2000;
};

bool fill(const Database &db, const Size &size, QString *error)
{
    const QString lines = QString::number(size.linesEach);
    return Sql::execute(db,
               u"insert into yy_ssdj_h (djid, fpbh, zzsfph, hxdh, gsmc, csmc, jshj_xx, sj_sjjexx) "_s
                   + series(db, u"select 'R' || i, 'R' || i, 'V' || i, 'HX' || i, 'C', 'S', 1170, 130"_s),
               { size.registers }, error)
        && Sql::execute(db,
            u"insert into yy_ssdj_b (djid, fpbh, xh, cpmc, sl, dj, je, zzs, zsl, suie, sjje, sjze) "_s
                + series(db,
                    u"select 'R' || (i / "_s + lines + u"), 'R' || (i / "_s + lines + u"), i % "_s + lines
                        + u" + 1, 'GOODS', 10, 10, 100, 17, 13, 17, 13, 117"_s),
            { size.registers * size.linesEach }, error)
        && Sql::execute(db, u"insert into yy_mxb_h (fpbh, htbh, hl, gsmc) values ('IMP', 'H', 7.1, 'C')"_s, {}, error)
        && Sql::execute(db,
            u"insert into yy_mxb_b (fpbh, xh, cpmc, sl, dj, je, zzs, zsl, jianshu) "_s
                + series(db, u"select 'IMP', i + 1, 'GOODS ' || i, 3, 1.25, 3.75, 17, 13, 1"_s),
            { size.importLines }, error)
        && Sql::execute(db, u"analyze"_s, {}, error);
}

void run(TestDatabase::Backend backend, const Size &size)
{
    const char *name = BenchSupport::backendName(backend);
    // Without a test database for this backend, the run is skipped and prints nothing more here.
    const std::unique_ptr<TestDatabase> test = BenchSupport::sharedTestDatabase(backend);
    if (!test)
        return;
    const Database db = test->database();
    QString error;
    QElapsedTimer timer;
    timer.start();
    if (!fill(db, size, &error)) {
        std::printf("%s: filling failed: %s\n", name, qPrintable(error));
        return;
    }
    std::printf("%s: %d registers, %d lines (filled in %.0f ms)\n", name, size.registers,
        size.registers * size.linesEach, ms(timer));

    BenchSupport::QuietPrompter prompter;
    // No prompt can block a timing. Its last message is appended to the printed figures.
    Prompt::setResponder(&prompter);
    timer.restart();
    auto *window = new YY_SsPj_DJB;
    window->show();
    // Lets pending events run so that showing the window is part of the measured time.
    QApplication::processEvents();
    std::printf("  opening the window: %.0f ms\n", ms(timer));

    // Starts from the first register. main caps the number of moves at registers minus one, so
    // moveNext never runs past the last register.
    window->moveFirst();
    QList<double> moves;
    for (int k = 0; k < size.moves; ++k) {
        timer.restart();
        window->moveNext();
        QApplication::processEvents();
        moves.append(ms(timer));
    }
    // After sorting, the median sits at index size/2 and the 99th percentile at size*99/100. For
    // 1000 moves these are indices 500 and 990.
    std::sort(moves.begin(), moves.end());
    std::printf("  moving to the next register with its %d lines, %d moves: median %.2f ms, 99th %.2f, max %.2f "
                "(%d lines shown)%s\n",
        size.linesEach, size.moves, moves.at(moves.size() / 2), moves.at(moves.size() * 99 / 100), moves.last(),
        window->lineRecordset()->recordCount(), qPrintable(prompter.last));

    // The invoice is imported into a newly added register.
    window->addRecord();
    timer.restart();
    window->importInvoice(u"IMP"_s);
    QApplication::processEvents();
    std::printf("  importing an invoice of %d lines: %.0f ms (%d lines held)\n", size.importLines, ms(timer),
        window->lineRecordset()->recordCount());
    window->setFieldText(0, u"VAT-IMP"_s);
    timer.restart();
    const bool saved = window->saveRecord();
    // Reports how many of the imported lines actually reached the lines table.
    std::printf("  OK (lines, totals and header in one transaction): %.0f ms, %s, %d lines stored%s\n",
        ms(timer), saved ? "saved" : "refused",
        Sql::scalar(db, u"select count(*) from yy_ssdj_b where fpbh = 'IMP'"_s).toInt(), qPrintable(prompter.last));
    // The window is deleted before its prompt responder is removed.
    delete window;
    Prompt::setResponder(nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption registers(u"registers"_s, u"Registers."_s, u"n"_s, u"100000"_s);
    const QCommandLineOption lines(u"lines"_s, u"Lines a register."_s, u"n"_s, u"10"_s);
    const QCommandLineOption moves(u"moves"_s, u"Moves to time."_s, u"n"_s, u"1000"_s);
    const QCommandLineOption imported(u"import"_s, u"Lines of the imported invoice."_s, u"n"_s, u"2000"_s);
    const QCommandLineOption noPostgres(u"no-postgres"_s, u"SQLite only."_s);
    parser.addOptions({ registers, lines, moves, imported, noPostgres });
    parser.process(app);
    Size size;
    // At least 2 registers keeps the clamp range for moves, 1 to registers minus one, non-empty.
    size.registers = std::max(2, parser.value(registers).toInt());
    size.linesEach = std::max(1, parser.value(lines).toInt());
    size.moves = std::clamp(parser.value(moves).toInt(), 1, size.registers - 1);
    size.importLines = std::max(1, parser.value(imported).toInt());
    // SQLite always runs; PostgreSQL runs only when a server is available and not turned off.
    run(TestDatabase::Backend::Sqlite, size);
    if (!parser.isSet(noPostgres) && TestDatabase::postgresAvailable())
        run(TestDatabase::Backend::Postgres, size);
    return 0;
}
