// The verification-form window on a large ledger: opening it, issuing one range of 20,000 forms
// over several batches and saving returns, each save with its recount, on SQLite and (when
// CORVANE_TEST_PG names a server) PostgreSQL. Prints the figures; asserts nothing.

#include "bench/benchsupport.h"
#include "platform/db/sql.h"
#include "platform/ui/prompt.h"
#include "tests/support/testdatabase.h"
#include "verification/cy_hxd_djb.h"
#include "verification/formledger.h"
#include "verification/verificationtab.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

using BenchSupport::ms;
using BenchSupport::QuietPrompter;
using BenchSupport::series;

struct Size
{
    // With the defaults this gives 20 prefixes of ten batches each, 25 issued ranges and 250
    // returned forms a batch.
    int batches = 200;
    int ranges = 5000;
    int returns = 50000;
};

// The last message shown, if any, to print beside a figure.
QString note(const QString &last)
{
    // Empty when no message was shown; otherwise two spaces and the message in brackets, so it can
    // follow a figure on the same line.
    return last.isEmpty() ? QString() : u"  ["_s + last + u']';
}

// Numbers "ppp" + 6-digit serial as an SQL expression of the dialect.
QString number(const Database &db, const QString &prefix, const QString &serial)
{
    // Both branches give the same text: prefix 5 and serial 1001 become "005001001". Numbers wider
    // than the pad are not truncated by either.
    if (db.kind() == Database::Kind::Postgres)
        return u"lpad(("_s + prefix + u")::text, 3, '0') || lpad(("_s + serial + u")::text, 6, '0')"_s;
    return u"printf('%03d', "_s + prefix + u") || printf('%06d', "_s + serial + u')';
}

// Batch i: prefix i % P, serials (i / P) * 1000 + 1 .. + 1000, ten batches a prefix. Range j: 20
// forms of batch j % B; return n: one form of batch n % B. Plus five free batches of prefix ZZZ.
bool fill(const Database &db, const Size &size, QString *error)
{
    // Ten batches a prefix when batches is a multiple of ten. Example with 200 batches, P = 20:
    // batch 25 gets prefix 5, serials 1001..2000.
    const int prefixes = std::max(1, size.batches / 10);
    const QString p = QString::number(prefixes);
    const QString b = QString::number(size.batches);
    const QString batch = number(db, u"i % "_s + p, u"(i / "_s + p + u") * 1000 + 1"_s);
    const QString batchEnd = number(db, u"i % "_s + p, u"(i / "_s + p + u") * 1000 + 1000"_s);
    if (!Sql::execute(db,
            u"insert into cy_hxd_wgj_ld (start, endh, gsmc) "_s
                + series(db, u"select "_s + batch + u", "_s + batchEnd + u", 'C'"_s),
            { size.batches }, error))
        return false;
    // A range or return i falls in batch i % B and reuses that batch's prefix and 1000-serial
    // block as base. Range 230 with B = 200 lands in batch 30, slot 1, so serials base + 21..40
    // under prefix 10.
    const QString inBatch = u"(i % "_s + b + u")"_s;
    const QString base = u"(("_s + inBatch + u" / "_s + p + u") * 1000)"_s;
    const QString rangeStart = number(db, inBatch + u" % "_s + p, base + u" + (i / "_s + b + u") * 20 + 1"_s);
    const QString rangeEnd = number(db, inBatch + u" % "_s + p, base + u" + (i / "_s + b + u") * 20 + 20"_s);
    if (!Sql::execute(db,
            u"insert into cy_hxd_gshs (hxdh_st, hxdh_en, htbh) "_s
                + series(db, u"select "_s + rangeStart + u", "_s + rangeEnd + u", 'HT'"_s),
            { size.ranges }, error))
        return false;
    // Return i takes serial base + i / B + 1, so each batch's returns fill its block from the
    // bottom up.
    const QString returned = number(db, inBatch + u" % "_s + p, base + u" + (i / "_s + b + u") + 1"_s);
    const QString invoice = u"'F' || i"_s;
    if (!Sql::execute(db,
            u"insert into cy_hxd_gsly (hxdh, fpbh) "_s
                + series(db, u"select "_s + returned + u", "_s + invoice),
            { size.returns }, error))
        return false;
    // Five batches ZZZ000001..ZZZ025000 with no company, outside the numeric prefixes; the window
    // later issues four of them.
    for (int k = 0; k < 5; ++k) {
        if (!Sql::execute(db, u"insert into cy_hxd_wgj_ld (start, endh) values (?, ?)"_s,
                { u"ZZZ"_s + QStringLiteral("%1").arg(k * 5000 + 1, 6, 10, QLatin1Char('0')),
                    u"ZZZ"_s + QStringLiteral("%1").arg(k * 5000 + 5000, 6, 10, QLatin1Char('0')) },
                error))
            return false;
    }
    // Every prefix, ZZZ included, so the recount below starts from a counted ledger.
    QStringList all = Sql::column(db, u"select distinct substr(start, 1, 3) from cy_hxd_wgj_ld"_s, {}, error);
    // Failure is read from the error text, so the caller must pass an empty one.
    if (!error->isEmpty())
        return false;
    // Its result is not checked. The statistics it gathers apply to the timings that follow.
    Sql::execute(db, u"analyze"_s);
    return FormLedger::recount(db, all, error);
}

// The recount of one prefix timed by the database's own client (sqlite3 or psql), the prefix
// written into the statements (our own generated data); the sum of the client's times, or -1.
double recountInClient(const Database &db, const QString &prefix)
{
    // Every '?' in the statements is replaced by the quoted prefix, since the clients get no bound
    // values.
    QStringList statements = FormLedger::recountStatements(db, 1);
    for (QString &statement : statements)
        statement.replace(u'?', u"'"_s + prefix + u"'"_s);
    QProcess process;
    QRegularExpression time;
    if (db.kind() == Database::Kind::Postgres) {
        // -X skips the user's psql startup file. Each -c runs in order in one session, after
        // "\timing on", so every statement prints a Time line in milliseconds.
        QStringList arguments { u"-X"_s, u"-q"_s,
            qEnvironmentVariable("CORVANE_TEST_PG") + u" dbname="_s + db.sql().databaseName(), u"-c"_s,
            u"\\timing on"_s };
        for (const QString &statement : std::as_const(statements))
            arguments << u"-c"_s << statement;
        process.start(u"psql"_s, arguments);
        time.setPattern(u"Time: ([0-9.]+) ms"_s);
    } else {
        // The sqlite3 ".timer on" lines report real time in seconds, hence the factor of 1000 at
        // the end.
        process.start(u"sqlite3"_s, { db.sql().databaseName() });
        process.write(QStringLiteral(".timer on\n%1;\n").arg(statements.join(u";\n"_s)).toUtf8());
        process.closeWriteChannel();
        time.setPattern(u"Run Time: real ([0-9.]+)"_s);
    }
    // Gives up after two minutes, or when the client fails to start or exits with an error.
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return -1;
    double total = 0;
    auto it = time.globalMatch(QString::fromUtf8(process.readAllStandardOutput()));
    while (it.hasNext())
        total += it.next().captured(1).toDouble();
    // The sum of all timed statements, in milliseconds for both clients.
    return db.kind() == Database::Kind::Postgres ? total : total * 1000;
}

void run(TestDatabase::Backend backend, const Size &size, int runs)
{
    const char *name = BenchSupport::backendName(backend);
    // No database for the backend means no figures for it.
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
    std::printf("%s: %d batches, %d ranges, %d returns (filled and recounted in %.0f ms)\n", name,
        size.batches, size.ranges, size.returns, ms(timer));

    // The order of distinct prefixes is not fixed, so the prefix picked by first() may differ
    // between backends.
    QStringList all = Sql::column(db, u"select distinct substr(start, 1, 3) from cy_hxd_wgj_ld"_s);
    timer.restart();
    FormLedger::recount(db, all, &error);
    std::printf("  recount of every batch (%lld prefixes): %.1f ms\n", qlonglong(all.size()), ms(timer));
    timer.restart();
    // Times one prefix in the program, so it can be set beside the same statements in the client.
    FormLedger::recount(db, { all.first() }, &error);
    const double oneInProgram = ms(timer);
    const double oneInClient = recountInClient(db, all.first());
    std::printf("  recount of one prefix: %.2f ms (%s: %.2f ms)\n", oneInProgram,
        backend == TestDatabase::Backend::Postgres ? "psql" : "sqlite3", oneInClient);

    // Messages go to the quiet prompter rather than waiting for an answer. The last one is kept
    // for note().
    QuietPrompter prompter;
    Prompt::setResponder(&prompter);
    timer.restart();
    auto *window = new CY_HXD_Djb;
    window->show();
    QApplication::processEvents();
    std::printf("  opening the window: %.0f ms\n", ms(timer));

    // ZZZ000001..ZZZ020000 covers the first four free ZZZ batches of 5000 forms each.
    VerificationTab *issues = window->tab(2);
    issues->add();
    issues->recordset()->setValue(u"hxdh_st"_s, u"ZZZ000001"_s);
    issues->recordset()->setValue(u"hxdh_en"_s, u"ZZZ020000"_s);
    timer.restart();
    issues->confirm();
    std::printf("  issuing 20,000 forms over 4 batches (OK with its recount): %.1f ms%s\n", ms(timer),
        qPrintable(note(prompter.last)));

    VerificationTab *returns = window->tab(1);
    QList<double> saves;
    for (int k = 0; k < runs; ++k) {
        returns->add();
        // A form of the first batch beyond the returned ones.
        const QString prefix = all.contains(u"000"_s) ? u"000"_s : all.first();
        returns->recordset()->setValue(
            u"hxdh"_s, prefix + QStringLiteral("%1").arg(900 + k, 6, 10, QLatin1Char('0')));
        timer.restart();
        returns->confirm();
        saves.append(ms(timer));
    }
    // The median is the element at size / 2, the upper middle when the count is even. main keeps
    // runs at one or more, so the list is never empty.
    std::sort(saves.begin(), saves.end());
    std::printf("  saving a return (OK with its recount), %d runs: median %.1f ms, min %.1f, max %.1f%s\n",
        runs, saves.at(saves.size() / 2), saves.first(), saves.last(), qPrintable(note(prompter.last)));
    // The window is deleted before the responder is cleared, so any message it shows while closing
    // still reaches the prompter.
    delete window;
    Prompt::setResponder(nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    // Without a display set, the window is drawn offscreen, so the program runs headless.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption batches(u"batches"_s, u"Batches (ten a prefix)."_s, u"n"_s, u"200"_s);
    const QCommandLineOption ranges(u"ranges"_s, u"Issued ranges (at most 50 a batch)."_s, u"n"_s, u"5000"_s);
    const QCommandLineOption returns(
        u"returns"_s, u"Returned forms (at most 500 a batch)."_s, u"n"_s, u"50000"_s);
    const QCommandLineOption runs(u"runs"_s, u"Return saves to time."_s, u"n"_s, u"5"_s);
    const QCommandLineOption noPostgres(u"no-postgres"_s, u"SQLite only."_s);
    parser.addOptions({ batches, ranges, returns, runs, noPostgres });
    parser.process(app);
    Size size;
    size.batches = std::max(10, parser.value(batches).toInt());
    // A range takes 20 of a batch's 1000 serials, so 50 a batch fill the block exactly.
    size.ranges = std::min(parser.value(ranges).toInt(), size.batches * 50);
    // Capping returns at 500 a batch leaves serials 501..1000 of each batch unreturned, for the
    // timed saves.
    size.returns = std::min(parser.value(returns).toInt(), size.batches * 500);
    const int count = std::max(1, parser.value(runs).toInt());
    run(TestDatabase::Backend::Sqlite, size, count);
    // PostgreSQL runs only when it is available and --no-postgres is not given.
    if (!parser.isSet(noPostgres) && TestDatabase::postgresAvailable())
        run(TestDatabase::Backend::Postgres, size, count);
    return 0;
}
