#pragma once

#include <QString>

// The naming rule of the backup and restore windows.
namespace BackupName {

// The typed name, trimmed, less a trailing ".dat" (exactly these lower-case letters) when the name
// is longer than those four characters: "sales.dat" gives "sales"; "sales.DAT" and ".dat" stay.
QString fromTyped(const QString &typed);

// The backup file of a name in a folder: the folder's path rule and name + ".dat".
QString filePath(const QString &folder, const QString &name);

} // namespace BackupName
