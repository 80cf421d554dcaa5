/*
 * Holds two process-wide folder settings in file-scope statics. Each falls back to a place derived
 * from the executable's folder while it is unset or set empty.
 */
#include "platform/report/ui/reportsettings.h"

#include <QCoreApplication>
#include <QDir>

using namespace Qt::StringLiterals;

namespace {
QStringList s_layoutFolders;
QString s_programFolder;
} // namespace

void ReportSettings::setLayoutFolders(const QStringList &folders)
{
    s_layoutFolders = folders;
}

QStringList ReportSettings::layoutFolders()
{
    // Setting an empty list brings back the default.
    if (s_layoutFolders.isEmpty())
        return { QDir(QCoreApplication::applicationDirPath()).filePath(u"layouts"_s) };
    return s_layoutFolders;
}

void ReportSettings::setProgramFolder(const QString &folder)
{
    s_programFolder = folder;
}

QString ReportSettings::programFolder()
{
    return s_programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : s_programFolder;
}
