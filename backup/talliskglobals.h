#pragma once

#include "platform/db/connectionsettings.h"
#include "platform/db/database.h"

#include <QString>

// The values the tool's windows share for the run. The main window's buttons 试连, 备份 and 恢复
// store the four trimmed texts; the backup and restore windows read them when they act.
extern QString ServerName;
extern QString DatabaseName;
extern QString LoginName;
extern QString LoginPassword;
// "备份" or "恢复": which of the two work windows may act (the one whose button was clicked last).
extern QString BackupMode;
// The connection of the last connection test (PostgreSQL only: an open connection to the embedded
// file would count as a session using it). A backup or restore releases it.
extern Database ServerConnection;

// The four values as connection settings: an empty server means the embedded SQLite database.
ConnectionSettings talliskSettings();
// Replaces ServerConnection, closing the previous one.
void replaceServerConnection(const Database &connection);

// The tool's folder: where the embedded database lives and where the folder lists start (the
// folder the program runs from).
QString toolFolder();
// Tests point the tool at a folder of their own.
void setToolFolder(const QString &folder);
