#pragma once

#include <QStringList>

class SchemaInstaller;

// The schema files of every subsystem, in installation order (as resource paths).
QStringList corvaneSchemaFiles();

// Adds the data upgrades of the schema files' modules to an installer: a database that an earlier
// version installed has the dates of every module rewritten into their one text form (sqldate.h).
void addCorvaneUpgrades(SchemaInstaller &installer);
