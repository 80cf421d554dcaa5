#pragma once

#include "platform/db/database.h"

#include <QHash>
#include <QStringList>

// Installs the tables, views and indexes that a database lacks, from schema files written once in
// a portable subset of SQL:
//
//   -- module: settings
//   -- version: 3
//   create table sys_jldw (
//       row_id ID,
//       jlbh TEXT,
//       ...
//   );
//   create view v as select ...;
//   create index i on t (c);
//   create unique index u on t (c);   -- a unique key: the database refuses a second row with c
//
//   -- upgrade: 4
//   update t set c = ... where ...;     -- an upgrade step
//   -- end upgrade
//
// Statements end with ";" at the end of a line. Upper-case type words (ID, TEXT, MONEY, NUMBER,
// INT, DATETIME, BOOL) are mapped by the dialect; identifiers are lower case. A missing table is
// created, a missing column of an existing table is added, views are recreated when the module's
// version changes, indexes (unique keys included) are created when missing; the statements between "-- upgrade: N" and
// "-- end upgrade" run, in their place in the file, on a database whose module was installed with a
// version below N (never on a new one), so that the data follows a changed schema; a unique key added to
// a table whose rows already break it fails the install, which then changes nothing. Everything of one install runs in one
// transaction: a failure leaves the database as it was.
class SchemaInstaller
{
public:
    explicit SchemaInstaller(const Database &database);

    // Installs the given schema files (resource or file paths). Returns false with *error on failure.
    bool install(const QStringList &files, QString *error = nullptr);

    // The installed version of a module, or 0.
    int installedVersion(const QString &module) const;

    // The module and version that each schema file declares (files that cannot be read are left
    // out).
    static QHash<QString, int> fileVersions(const QStringList &files);

private:
    Database m_database;
};
