#pragma once

#include <QStringList>

// The schema files of every subsystem, in installation order (as resource paths).
QStringList corvaneSchemaFiles();
