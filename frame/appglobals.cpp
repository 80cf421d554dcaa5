/*
 * Holds the run-wide shared strings and the program folder, which falls back to the executable's
 * directory until setProgramFolder gives one.
 */
#include "frame/appglobals.h"

#include <QCoreApplication>

QString DbConnectionString;
QString CompanyName;
QString OperatorName;

namespace {
QString s_programFolder;
}

QString programFolder()
{
    if (!s_programFolder.isEmpty())
        return s_programFolder;
    return QCoreApplication::applicationDirPath();
}

void setProgramFolder(const QString &folder)
{
    s_programFolder = folder;
}
