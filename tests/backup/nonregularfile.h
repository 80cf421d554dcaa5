#pragma once

#include <QString>

// Things at a path that are no regular file, for the tests of what a backup may be written over.
namespace NonRegularFile {

// Makes at path (which must be free) one of: "pipe" (a named pipe), "link to file" (a symbolic
// link to a regular file beside it that holds a few bytes), "link to nowhere", "device" (a twin
// of /dev/null; only the super-user can make one) or "folder". False with the reason in *why.
bool make(const QString &kind, const QString &path, QString *why);

// What is at path itself (its kind and identity) and, for a link, what it points to and what that
// holds: the same text before and after, when nothing was changed.
QString describe(const QString &path);

} // namespace NonRegularFile
