// Operators adding export contracts with lines at the same moment, each in a process of its own
// through the export contract window (Add, lines typed, OK), on one database: how many saves, how
// many refused, and whether every contract holds exactly the lines its operator typed.
//
//   bench_numbering [--processes 4] [--contracts 200] [--lines 2] [--no-sqlite] [--no-postgres]
//
// The program starts itself once per operator (--worker); each prints one line per contract:
// "S <number> <line code>,<line code> <R or ->" when OK saved it (R: under another number than
// proposed, as the message said), "F <message>" when it did not.
#include "contracts/yy_wxht.h"
#include "platform/db/sql.h"
#include "platform/grid/linegrid.h"
#include "platform/ui/prompt.h"
#include "tests/support/testdatabase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Answers every prompt and keeps the last message box's text, so that nothing waits for a click.
class QuietPrompter : public PromptResponder
{
public:
    // Every request gets a default-constructed reply, and only message boxes are recorded, each
    // one overwriting the previous text. The worker clears last before each contract, so a
    // non-empty value after OK means a message appeared during that contract. On a save it becomes
    // the R flag; on a refusal it becomes the printed reason.
    PromptReply respond(const PromptRequest &request) override
    {
        if (request.kind == PromptRequest::Kind::Message)
            last = request.text;
        return {};
    }
    QString last;
};

// Looks the button up by object name and does nothing when it is missing or disabled. A missing or
// greyed-out Add or OK therefore turns into an F line instead of stalling the worker.
bool click(QWidget *window, const QString &name)
{
    auto *button = window->findChild<QAbstractButton *>(name);
    if (!button || !button->isEnabled())
        return false;
    button->click();
    return true;
}

// One operator: opens the window on its own connection, waits for the common start and adds the
// contracts one after the other.
int worker(int index, const QString &backend, const QString &database, qint64 startAt, int contracts, int lines)
{
    // The backend comes from the parent's --backend. For postgres the name is opened through the
    // test server settings; otherwise it is taken as a SQLite database file. If opening fails, the
    // F line is still read and counted by the parent as a failure.
    QString error;
    Database db = backend == u"postgres"
        ? Database::open(TestDatabase::postgresSettings(database), QString(), &error)
        : Database::openSqlite(database, &error);
    if (!db.isValid()) {
        std::printf("F %s\n", qPrintable(error));
        return 1;
    }
    // Set before the window is created and loaded, and only then is the prompt responder
    // installed.
    Database::setShared(db);
    QuietPrompter prompter;
    Prompt::setResponder(&prompter);
    YY_WXHT window;
    window.load();
    // Sleeps in 1 ms steps until the moment the parent chose. All operators then start adding
    // together rather than one after another as their processes happen to finish starting.
    while (QDateTime::currentMSecsSinceEpoch() < startAt)
        QThread::msleep(1);
    for (int k = 0; k < contracts; ++k) {
        prompter.last.clear();
        QStringList codes;
        // Each contract begins with Add. If Add cannot be clicked, typed stays false, no line is
        // typed and the contract is reported as refused.
        bool typed = click(&window, u"Cmdadd"_s);
        for (int line = 0; typed && line < lines; ++line) {
            const QString code = u"P%1-%2-%3"_s.arg(index).arg(k).arg(line);
            // Row index recordCount is one past the last row, so each code goes into a new row's
            // Cpbh column. Typing stops at the first refused commit.
            typed = window.lines()->commitText(window.lineRecordset()->recordCount(), YY_WXHT::Cpbh, code);
            codes << code;
        }
        // Counted as saved only when OK was enabled, was clicked and the window left editing. A
        // click that leaves the window still editing counts as refused.
        if (typed && click(&window, u"CmdOK"_s) && !window.isEditing()) {
            std::printf("S %s %s %s\n", qPrintable(window.number()), qPrintable(codes.join(u',')),
                prompter.last.isEmpty() ? "-" : "R");
        } else {
            // Newlines become spaces because the parent splits the output on newlines and treats
            // every line as one result.
            std::printf("F %s\n", qPrintable(QString(prompter.last).replace(u'\n', u' ')));
            // Cancels a half-entered contract so the next Add starts from a window that is not
            // editing.
            if (window.isEditing())
                click(&window, u"Cmdcancel"_s);
        }
    }
    // Pushes the buffered result lines into the pipe the parent reads after the process ends.
    std::fflush(stdout);
    Prompt::setResponder(nullptr);
    return 0;
}

void run(TestDatabase::Backend backend, int processes, int contracts, int lines)
{
    const char *name = backend == TestDatabase::Backend::Postgres ? "PostgreSQL" : "SQLite";
    TestDatabase test(backend);
    if (!test.isValid()) {
        std::printf("%s: %s\n", name, qPrintable(test.error()));
        return;
    }
    const QString database = test.database().sql().databaseName();
    // Gives the processes 3 s to start and load their windows. A worker that arrives later than
    // this begins at once.
    const qint64 startAt = QDateTime::currentMSecsSinceEpoch() + 3000;
    QList<QProcess *> workers;
    for (int i = 0; i < processes; ++i) {
        auto *process = new QProcess;
        // Only stdout is captured for parsing; worker error output goes straight to this process's
        // error output.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QCoreApplication::applicationFilePath(),
            { u"--worker"_s, QString::number(i), u"--backend"_s,
                backend == TestDatabase::Backend::Postgres ? u"postgres"_s : u"sqlite"_s, u"--database"_s, database,
                u"--start"_s, QString::number(startAt), u"--contracts"_s, QString::number(contracts), u"--lines"_s,
                QString::number(lines) });
        workers << process;
    }
    QMap<QString, QStringList> given; // number -> the line codes its operator typed
    int saves = 0;
    int renumbered = 0;
    int duplicates = 0;
    QMap<QString, int> failures;
    for (QProcess *process : std::as_const(workers)) {
        process->waitForFinished(-1);
        const QStringList output = QString::fromUtf8(process->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        for (const QString &line : output) {
            // A save line splits on spaces into number, codes and flag, e.g. "S 17 P0-3-0,P0-3-1
            // -" gives number 17, two codes and no renumbering.
            if (line.startsWith(u"S "_s)) {
                ++saves;
                const QString number = line.section(u' ', 1, 1);
                // A number already reported by another save counts as a duplicate. The insert then
                // keeps only the latest codes, so only those are compared with the database.
                if (given.contains(number))
                    ++duplicates;
                given.insert(number, line.section(u' ', 2, 2).split(u','));
                if (line.section(u' ', 3, 3) == u"R")
                    ++renumbered;
            } else {
                // Every other line is an F line. Dropping "F " and cutting to 80 characters groups
                // identical reasons together for the summary.
                ++failures[line.mid(2).left(80)];
            }
        }
        delete process;
    }
    // Measured from the common start to the moment every worker has ended and been read.
    const double seconds = double(QDateTime::currentMSecsSinceEpoch() - startAt) / 1000;
    const Database db = test.database();
    int wrong = 0;
    // The stored lines, in row_id order, must equal the typed codes in count and order, or the
    // contract counts as wrong.
    for (auto it = given.cbegin(); it != given.cend(); ++it) {
        QStringList stored = Sql::column(
            db, u"select cpbh from yy_gw_wxht_b where htbh = ? order by row_id"_s, { it.key() });
        if (stored != it.value())
            ++wrong;
    }
    // More headers than distinct numbers means a number was stored twice.
    const int headers = Sql::scalar(db, u"select count(*) from yy_gw_wxht_h"_s).toInt();
    const int distinct = Sql::scalar(db, u"select count(distinct htbh) from yy_gw_wxht_h"_s).toInt();
    const int storedLines = Sql::scalar(db, u"select count(*) from yy_gw_wxht_b"_s).toInt();
    int failed = 0;
    for (const int count : std::as_const(failures))
        failed += count;
    std::printf("%-10s %d processes x %d contracts of %d lines in %.1f s: %d saved (%d under the next number), "
                "%d refused, %d contracts whose lines differ from those typed, %d numbers reported twice; %d "
                "headers (%d distinct numbers), %d lines stored\n",
        name, processes, contracts, lines, seconds, saves, renumbered, failed, wrong, duplicates, headers, distinct,
        storedLines);
    for (auto it = failures.cbegin(); it != failures.cend(); ++it)
        std::printf("           %5d x %s\n", it.value(), qPrintable(it.key()));
}

} // namespace

int main(int argc, char *argv[])
{
    // Set before QApplication exists, and also in every worker since they run this same main, so
    // windows need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption processes(u"processes"_s, u"operators, one process each"_s, u"n"_s, u"4"_s);
    const QCommandLineOption contracts(u"contracts"_s, u"contracts each operator adds"_s, u"n"_s, u"200"_s);
    const QCommandLineOption lines(u"lines"_s, u"lines of each contract"_s, u"n"_s, u"2"_s);
    const QCommandLineOption noSqlite(u"no-sqlite"_s, u"skip the embedded database"_s);
    const QCommandLineOption noPostgres(u"no-postgres"_s, u"skip PostgreSQL"_s);
    const QCommandLineOption workerIndex(u"worker"_s, u"run as operator n (internal)"_s, u"n"_s);
    const QCommandLineOption backend(u"backend"_s, u"internal"_s, u"kind"_s);
    const QCommandLineOption database(u"database"_s, u"internal"_s, u"name"_s);
    const QCommandLineOption start(u"start"_s, u"internal"_s, u"ms"_s);
    parser.addOptions({ processes, contracts, lines, noSqlite, noPostgres, workerIndex, backend, database, start });
    parser.addHelpOption();
    parser.process(app);
    // Worker mode is how run starts this program; the worker's return value becomes the process
    // exit code.
    if (parser.isSet(workerIndex))
        return worker(parser.value(workerIndex).toInt(), parser.value(backend), parser.value(database),
            parser.value(start).toLongLong(), parser.value(contracts).toInt(), parser.value(lines).toInt());
    if (!parser.isSet(noSqlite))
        run(TestDatabase::Backend::Sqlite, parser.value(processes).toInt(), parser.value(contracts).toInt(),
            parser.value(lines).toInt());
    if (!parser.isSet(noPostgres) && TestDatabase::postgresAvailable())
        run(TestDatabase::Backend::Postgres, parser.value(processes).toInt(), parser.value(contracts).toInt(),
            parser.value(lines).toInt());
    return 0;
}
