#pragma once

// Small pieces the window benchmarks share: a prompter that never waits for a click, the elapsed
// time in milliseconds, the backend's throwaway database, the median of a series of times, a
// numbered-rows select for filling tables inside the database, bulk inserts from the program, and a
// statement read bare through the driver or run by the database's own client.

#include "platform/db/database.h"
#include "platform/db/sql.h"
#include "platform/ui/prompt.h"
#include "tests/support/testdatabase.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include <QDate>
#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace BenchSupport {

// Answers every prompt with OK (a Yes/No question as yes says, when set) and keeps the last
// message, so that a failure shows in the output instead of waiting for a click.
class QuietPrompter : public PromptResponder
{
public:
    PromptReply respond(const PromptRequest &request) override
    {
        last = request.text;
        PromptReply reply;
        if (yes && request.kind == PromptRequest::Kind::Message && (request.style & 7) == 4)
            reply.answer = *yes ? PromptAnswer::Yes : PromptAnswer::No;
        return reply;
    }
    QString last;
    std::optional<bool> yes;
};

inline const char *backendName(TestDatabase::Backend backend)
{
    return backend == TestDatabase::Backend::Postgres ? "PostgreSQL" : "SQLite";
}

// The backend's throwaway database with the schema, made the windows' shared connection; null
// when it cannot be made (the reason printed).
inline std::unique_ptr<TestDatabase> sharedTestDatabase(TestDatabase::Backend backend)
{
    auto test = std::make_unique<TestDatabase>(backend);
    if (!test->isValid()) {
        std::printf("%s: %s\n", backendName(backend), qPrintable(test->error()));
        return nullptr;
    }
    test->makeShared();
    return test;
}

// The median of a series of times (0 for none).
inline double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

inline double ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// select (a "select <columns>" over i) run for i = 0 .. count - 1, count bound to the one
// placeholder, in the dialect of db.
inline QString series(const Database &db, const QString &select)
{
    if (db.kind() == Database::Kind::Postgres)
        return select + QStringLiteral(" from generate_series(0, ? - 1) as s(i)");
    return QStringLiteral("with recursive s(i) as (select 0 union all select i + 1 from s where i < ? - 1) ")
        + select + QStringLiteral(" from s");
}

// Inserts total rows of columns values each (row(i, &values) appends the values of row i), 50
// rows to a statement; the caller holds the transaction.
inline bool insertRows(const Database &db, const QString &head, int columns, qint64 total,
    const std::function<void(qint64, QVariantList *)> &row)
{
    constexpr int perStatement = 50;
    const QString one = QStringLiteral("(") + QStringList(columns, QStringLiteral("?")).join(QStringLiteral(", "))
        + QStringLiteral(")");
    QSqlQuery insert(db.sql());
    QString prepared;
    for (qint64 first = 0; first < total; first += perStatement) {
        const qint64 count = std::min<qint64>(perStatement, total - first);
        const QString statement = head + QStringList(count, one).join(QStringLiteral(", "));
        if (statement != prepared) {
            insert.prepare(statement);
            prepared = statement;
        }
        QVariantList values;
        for (qint64 i = first; i < first + count; ++i)
            row(i, &values);
        for (const QVariant &value : std::as_const(values))
            insert.addBindValue(value);
        if (!insert.exec()) {
            std::fprintf(stderr, "%s\n", qPrintable(insert.lastError().text()));
            return false;
        }
    }
    return true;
}

// Every row of the statement read in the program through the driver (forward only), every value
// touched; ms, the rows counted into *count (-1 when the statement fails).
inline double inDriver(const Database &db, const QString &statement, const QVariantList &values, int *count)
{
    QElapsedTimer timer;
    timer.start();
    QSqlQuery query(db.sql());
    query.setForwardOnly(true);
    *count = 0;
    if (!Sql::exec(query, statement, values)) {
        *count = -1;
        return ms(timer);
    }
    const int columns = query.record().count();
    while (query.next()) {
        for (int c = 0; c < columns; ++c)
            query.value(c);
        ++*count;
    }
    return ms(timer);
}

// The statement run by the database's own client with the values written into it (our own
// generated data), its rows thrown away: sqlite3 (.timer on) or psql (\timing) on the database of
// db, the PostgreSQL server named by CORVANE_TEST_PG. The client's own time in ms, or -1.
inline double inClient(const Database &db, QString statement, const QVariantList &values)
{
    for (const QVariant &value : values) {
        const QString text
            = value.typeId() == QMetaType::QDate ? value.toDate().toString(Qt::ISODate) : value.toString();
        statement.replace(statement.indexOf(u'?'), 1,
            QStringLiteral("'") + QString(text).replace(QStringLiteral("'"), QStringLiteral("''"))
                + QStringLiteral("'"));
    }
    QProcess process;
    QRegularExpression time;
    const bool postgres = db.kind() == Database::Kind::Postgres;
    if (postgres) {
        process.start(QStringLiteral("psql"),
            { QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                qEnvironmentVariable("CORVANE_TEST_PG") + QStringLiteral(" dbname=") + db.sql().databaseName(),
                QStringLiteral("-c"), QStringLiteral("\\timing on"), QStringLiteral("-c"), statement });
        time.setPattern(QStringLiteral("Time: ([0-9.]+) ms"));
    } else {
        process.start(QStringLiteral("sqlite3"), { db.sql().databaseName() });
        process.write(QStringLiteral(".output /dev/null\n.timer on\n%1;\n").arg(statement).toUtf8());
        process.closeWriteChannel();
        time.setPattern(QStringLiteral("Run Time: real ([0-9.]+)"));
    }
    if (!process.waitForFinished(300000) || process.exitCode() != 0)
        return -1;
    const QString output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    const QRegularExpressionMatch match = time.match(output);
    if (!match.hasMatch())
        return -1;
    return postgres ? match.captured(1).toDouble() : match.captured(1).toDouble() * 1000;
}

} // namespace BenchSupport
