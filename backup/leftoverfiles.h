#pragma once

#include <QString>
#include <QStringList>

// The temporary files of a backup or restore ("<file>.<pid>.part", "<live>.<pid>.restore" and the
// journals SQLite writes beside them), which a process that is killed half-way leaves behind. A job
// notes each one in the tool's data folder while it exists and removes it when it fails; at start
// the tool removes those of processes that have ended.
namespace LeftoverFiles {

// Notes a temporary file of this process; its name must end in ".<pid>.part" or ".<pid>.restore".
void note(const QString &path);
// Removes the file, SQLite's journals beside it and its note.
void remove(const QString &path);
// Forgets the note of a file that a job has put in its place (the file itself stays).
void forget(const QString &path);

// Removes the noted files of processes that have ended, and the files in folders whose names follow
// the rule of a process that has ended. Only files named by the rule are touched. Returns the files
// removed.
QStringList removeStale(const QStringList &folders = {});

// What the tool does at start: settles the restores that were killed in their swap beside the
// databases in folders (RestoreSwap::settleFolder), then removes the stale files, and tells how
// the restores on a server that were killed while their pg_restore ran ended
// (ServerRestoreNote::settle). Returns what the operator is to be told, one message per database.
QStringList settleAtStart(const QStringList &folders);

// The folder of the notes: the tool's data folder; tests point it elsewhere.
QString notesFolder();
void setNotesFolder(const QString &folder);

} // namespace LeftoverFiles
