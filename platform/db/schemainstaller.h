#pragma once

#include "platform/db/database.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>

#include <functional>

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
// version changes, indexes (unique keys included) are created when missing. The statements between
// "-- upgrade: N" and "-- end upgrade" run, in their place in the file, on a database whose module
// was installed with a version below N (never on a new one), so that the data follows a changed
// schema. A unique key added to a table whose rows already break it is left out and reported
// (collisions()): the install goes on, and the rows stay as they are until someone tidies them.
//
// Statements between "-- only: sqlite" (or "postgres") and "-- end only" are for that database
// alone. A trigger ("create trigger name …", a body between a line "begin" and a line "end;" on
// SQLite) is created when it is missing; a server function ("create or replace function name …
// $$ … $$ language plpgsql;") when it is missing or the module's version changed. A module whose
// recorded version is below its file's, also because an older program wrote its own version back,
// is upgraded again: its views are recreated and its upgrade steps run, so steps must be safe to
// run twice.
// Everything of one install runs in one
// transaction: a failure leaves the database as it was.
//
// Data upgrades: a module whose stored rows must change with a new version (a value rewritten into
// a new form) raises its version and adds an upgrade step for it; the step runs once, on a database
// that an earlier version installed.
class SchemaInstaller
{
public:
    explicit SchemaInstaller(const Database &database);

    // A data upgrade: runs when the module's installed version is below `version` (and above 0: a
    // new install has no old rows), inside the install's transaction, once the module's tables and
    // columns are in place and before its new version is recorded; steps of one module run in the
    // order they were added. A step that returns false (with *error, e.g. rows it cannot convert)
    // fails the install, which then changes nothing. The step runs only once the module's schema
    // file declares `version` or more, and so only once.
    using UpgradeStep = std::function<bool(const Database &database, QString *error)>;
    void addUpgrade(const QString &module, int version, UpgradeStep step);

    // Installs the given schema files (resource or file paths). Returns false with *error on failure.
    bool install(const QStringList &files, QString *error = nullptr);

    // A unique key left out because stored rows already break it: its index, table and column, and
    // per shared key the column's values as they are stored ({"S001", "s001 "}).
    struct Collision
    {
        QString index;
        QString table;
        QString column;
        QList<QStringList> groups;
    };
    // After install(): the unique keys left out.
    QList<Collision> collisions() const;
    // The same, one line per key for a log ("yy_gyszl_gfbh_ci: 'S001' = 's001 '").
    QStringList reports() const;

    // Called before each module that is upgraded: done of total such modules, and the module's name.
    // For a progress window; it runs inside the install's transaction.
    using Progress = std::function<void(int done, int total, const QString &module)>;
    void setProgress(Progress progress);

    // The installed version of a module, or 0.
    int installedVersion(const QString &module) const;

    // The module and version that each schema file declares (files that cannot be read are left
    // out).
    static QHash<QString, int> fileVersions(const QStringList &files);

    // The tables that a schema file creates, each with its columns of the type word (e.g.
    // "DATETIME"); tables without such a column are left out.
    static QList<QPair<QString, QStringList>> columnsOfType(const QString &file, const QString &typeWord);

private:
    struct Upgrade
    {
        QString module;
        int version = 0;
        UpgradeStep step;
    };

    Database m_database;
    QList<Upgrade> m_upgrades;
    QList<Collision> m_collisions;
    Progress m_progress;
};
