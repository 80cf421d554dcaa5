#pragma once

#include "platform/db/connectionsettings.h"
#include "platform/db/database.h"

#include <QString>
#include <QStringList>

// What a restore on the PostgreSQL server leaves on this machine while its pg_restore runs, so that
// a tool killed meanwhile (kill -9, a power cut) is followed by word of how it ended. pg_restore
// ends with the tool and restores in one transaction, so the database is then the one from before
// the restore or the restored one, whole; which of the two it is only the server can tell, and the
// note keeps what tells them apart: the identity (object id) of this system's schema table, which
// the restore drops and creates anew.
//
// The note, "<pid>.pgrestore" in the tool's data folder (LeftoverFiles::notesFolder()), holds the
// server, database and login (never the password), that identity and the backup file's name. The
// next start of the tool, and the next connection to that database in it, tell the operator which
// database is there and remove the note.
namespace ServerRestoreNote {

// The identity of this system's schema table in the database on the server: 0 when there is none;
// -1 with *error when it cannot be read.
qint64 schemaTableId(const Database &database, QString *error = nullptr);

// Notes the restore this process is about to run: tableId is the schema table's identity now (0:
// there is none).
void write(const ConnectionSettings &settings, const QString &backupFile, qint64 tableId);
// Removes this process's note (the restore ended and the operator was told how).
void remove();

// Settles the notes of processes that have ended: connects to each noted database (with
// connected's password where it names the same server and database, else with none, as the
// server's own rules for this machine allow) and says what became of the restore. A note whose
// database cannot be reached, or where a pg_restore is still ending on the server, is kept and
// the operator told so. Returns what the operator is to be told, one message per note.
QStringList settle(const ConnectionSettings *connected = nullptr);

} // namespace ServerRestoreNote
