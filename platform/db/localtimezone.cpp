/*
 * Points TZ at /etc/localtime and applies it with tzset(), unless TZ is already set or that file
 * is missing.
 */
#include "platform/db/localtimezone.h"

#include <QFileInfo>
#include <QtGlobal>

#include <ctime>

namespace LocalTimeZone {

bool nameZoneFile()
{
    if (!qEnvironmentVariableIsEmpty("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime")))
        return false;
    qputenv("TZ", ":/etc/localtime");
    tzset();
    return true;
}

} // namespace LocalTimeZone
