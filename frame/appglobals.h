#pragma once

#include <QString>

// The values the whole program shares for the run. The shared connection itself is
// Database::shared() (platform/db/database.h).

// The connection string built from the settings file at start-up. Never shown or logged.
extern QString DbConnectionString;
// The first company's name, shown in the status band; the document print routines overwrite it.
extern QString CompanyName;
// The logged-in operator's name.
extern QString OperatorName;

// The program's folder: where the settings file and the embedded database live.
QString programFolder();
// Tests point the program at a folder of their own.
void setProgramFolder(const QString &folder);
