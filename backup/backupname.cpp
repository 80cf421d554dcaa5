/*
 * Turns a typed backup name into its bare form, and builds that name's ".dat" file path inside a
 * folder.
 */
#include "backup/backupname.h"

#include "platform/ui/folderlist.h"

using namespace Qt::StringLiterals;

QString BackupName::fromTyped(const QString &typed)
{
    QString name = typed.trimmed();
    if (name.size() > 4 && name.endsWith(u".dat"_s, Qt::CaseSensitive))
        name.chop(4);
    return name;
}

QString BackupName::filePath(const QString &folder, const QString &name)
{
    return FolderList::childPath(folder, name + u".dat"_s);
}
