#pragma once

// Small pieces the window benchmarks share: a prompter that never waits for a click, the elapsed
// time in milliseconds, the median of a series of times and a numbered-rows select for filling tables inside the database.

#include "platform/db/database.h"
#include "platform/ui/prompt.h"

#include <algorithm>

#include <QElapsedTimer>
#include <QList>
#include <QString>

namespace BenchSupport {

// Answers every prompt with OK and keeps the last message, so that a failure shows in the output
// instead of waiting for a click.
class QuietPrompter : public PromptResponder
{
public:
    PromptReply respond(const PromptRequest &request) override
    {
        last = request.text;
        return {};
    }
    QString last;
};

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

} // namespace BenchSupport
