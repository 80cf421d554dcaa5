/*
 * Stores handlers in one function-local hash keyed by the lowercased layout name, so "Sales" and
 * "sales" share an entry; a single mutex guards every read and write, and a null handler erases
 * the entry.
 */
#include "platform/report/reporthandlerregistry.h"

#include <QHash>
#include <QMutex>

namespace {

QMutex s_mutex;

QHash<QString, std::shared_ptr<ReportFormatHandler>> &table()
{
    static QHash<QString, std::shared_ptr<ReportFormatHandler>> s_table;
    return s_table;
}

} // namespace

void ReportHandlerRegistry::setHandler(const QString &layoutName, std::shared_ptr<ReportFormatHandler> handler)
{
    const QMutexLocker locker(&s_mutex);
    if (handler)
        table().insert(layoutName.toLower(), std::move(handler));
    else
        table().remove(layoutName.toLower());
}

void ReportHandlerRegistry::removeHandler(const QString &layoutName)
{
    setHandler(layoutName, nullptr);
}

std::shared_ptr<ReportFormatHandler> ReportHandlerRegistry::handler(const QString &layoutName)
{
    const QMutexLocker locker(&s_mutex);
    // Returns a copy of the shared pointer, empty when none is set, so a handler replaced
    // meanwhile stays alive for its caller.
    return table().value(layoutName.toLower());
}
