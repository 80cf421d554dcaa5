#pragma once

#include <QString>
#include <QStringList>

// Process-wide places the report windows need, set once at start-up by the program (the
// platform layer does not know where the program keeps its files).
class ReportSettings
{
public:
    // Folders searched for layout files by name (each folder and its direct sub-folders).
    // Default: "layouts" beside the executable.
    static void setLayoutFolders(const QStringList &folders);
    static QStringList layoutFolders();

    // The program's folder: where every export dialog starts. Default: the executable's folder.
    static void setProgramFolder(const QString &folder);
    static QString programFolder();
};
