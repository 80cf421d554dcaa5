/*
 * Reads schema files (SQL text with "-- module:", "-- version:", "-- upgrade:" and "-- only:"
 * header lines) into statements and brings a database to each file's version in one transaction.
 * install() parses every file first, then, module by module, compares the version recorded in
 * corvane_schema with the file's. It creates missing tables or adds their missing columns,
 * recreates views and functions when the version differs, and adds indexes and triggers only where
 * they are missing. Upgrade statements and steps registered with addUpgrade() run only when the
 * recorded version is below theirs, seed rows run only on a first install, and the new version is
 * recorded last. A unique index that existing rows break is kept as a Collision for reports()
 * instead of failing the install.
 */
#include "platform/db/schemainstaller.h"

#include "platform/db/sql.h"

#include <QFile>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

// How long a starting workstation waits for another one's upgrade of the embedded database.
constexpr int UpgradeWaitMs = 10 * 60 * 1000;

// statements, upgrades and only are parallel lists: readSchemaFile() appends to all three
// together, so index i of each describes the same statement.
struct SchemaFile
{
    QString module;
    int version = 0;
    QStringList statements;
    // Per statement: the version an upgrade step brings a database to (0: not an upgrade step).
    QList<int> upgrades;
    // Per statement: the only database it is for ("sqlite", "postgres"), or empty for both.
    QStringList only;
};

// Collects lines into the current statement until one ends with ';' (or is "end;" inside a trigger
// body). "-- upgrade:" and "-- only:" apply to every statement after them until "-- end upgrade" /
// "-- end only" or the next such header. On failure schema may already be partly filled.
bool readSchemaFile(const QString &path, SchemaFile *schema, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = path + u": "_s + file.errorString();
        return false;
    }
    const QString text = QString::fromUtf8(file.readAll());
    QString current;
    const QStringList lines = text.split(u'\n');
    // The value is one token without spaces, e.g. "-- version: 3" or "-- only: sqlite".
    static const QRegularExpression header(u"^--\\s*(module|version|upgrade|only):\\s*(\\S+)\\s*$"_s);
    int upgrade = 0;
    QString only;
    // A trigger's body ("begin" … "end;") and a function's ($$ … $$) hold statements of their own.
    bool inBody = false;
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        // Counted before the line is added: an odd number of "$$" so far means the line is inside
        // a function body, where a "--" line is kept as text, not read as a header.
        const bool quoted = current.count(u"$$"_s) % 2 == 1;
        if (!quoted && !inBody && trimmed.startsWith(u"--"_s)) {
            const QRegularExpressionMatch m = header.match(trimmed);
            if (m.hasMatch()) {
                if (m.captured(1) == u"module")
                    schema->module = m.captured(2);
                else if (m.captured(1) == u"version")
                    schema->version = m.captured(2).toInt();
                else if (m.captured(1) == u"only")
                    only = m.captured(2);
                else
                    upgrade = m.captured(2).toInt();
            } else if (trimmed == u"-- end upgrade") {
                upgrade = 0;
            } else if (trimmed == u"-- end only") {
                only.clear();
            }
            continue;
        }
        // Blank lines are dropped, so stored statements contain none.
        if (trimmed.isEmpty())
            continue;
        current += line + u'\n';
        // An odd "$$" count after the line means the body is still open and a ';' in it does not
        // end the statement; e.g. "as $$" opens it and "$$ language plpgsql;" closes it and ends
        // the statement.
        if (current.count(u"$$"_s) % 2 == 1)
            continue;
        // Only a line that is exactly "begin" opens a body and only "end;" closes it, so the inner
        // statements' semicolons stay in the trigger text.
        if (trimmed.compare(u"begin"_s, Qt::CaseInsensitive) == 0)
            inBody = true;
        const bool ends
            = inBody ? trimmed.compare(u"end;"_s, Qt::CaseInsensitive) == 0 : trimmed.endsWith(u';');
        if (ends) {
            inBody = false;
            // Trimming first makes chop(1) remove the final ';': "create table t (a INT);\n" is
            // stored as "create table t (a INT)", and a trigger's "end;" as "end".
            current = current.trimmed();
            current.chop(1);
            schema->statements.append(current);
            schema->upgrades.append(upgrade);
            schema->only.append(only);
            current.clear();
        }
    }
    // Text left over means the last statement never reached its terminator.
    if (!current.trimmed().isEmpty()) {
        *error = path + u": the last statement does not end with \";\""_s;
        return false;
    }
    if (schema->module.isEmpty() || schema->version <= 0) {
        *error = path + u": missing \"-- module:\" or \"-- version:\" header"_s;
        return false;
    }
    return true;
}

// Only whole upper-case type words are replaced, since the pattern is case-sensitive: "amount
// MONEY not null" becomes "amount " + columnType("MONEY") + " not null", while "name text" is left
// as written.
QString mapTypes(const QString &statement, const SqlDialect &dialect)
{
    static const QRegularExpression typeWord(u"\\b(ID|TEXT|MONEY|NUMBER|INT|DATETIME|BOOL)\\b"_s);
    QString result;
    qsizetype last = 0;
    auto it = typeWord.globalMatch(statement);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        result += statement.mid(last, m.capturedStart() - last);
        result += dialect.columnType(m.captured(1));
        last = m.capturedEnd();
    }
    result += statement.mid(last);
    return result;
}

// Names are compared without regard to case.
bool hasTable(const QStringList &tables, const QString &name)
{
    return tables.contains(name, Qt::CaseInsensitive);
}

// The column definitions of a create-table statement: name and the rest of the definition.
QList<QPair<QString, QString>> columnDefinitions(const QString &statement)
{
    QList<QPair<QString, QString>> result;
    // The first '(' and the last ')' bound the column list; a statement without them yields no
    // columns.
    const qsizetype open = statement.indexOf(u'(');
    const qsizetype close = statement.lastIndexOf(u')');
    if (open < 0 || close < open)
        return result;
    // Split at commas outside parentheses.
    QStringList parts;
    int depth = 0;
    QString part;
    // Depth keeps commas inside parentheses in their part: "a NUMBER(10,2), b TEXT" gives two
    // parts, not three.
    for (const QChar c : statement.mid(open + 1, close - open - 1)) {
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        if (c == u',' && depth == 0) {
            parts.append(part);
            part.clear();
        } else {
            part.append(c);
        }
    }
    parts.append(part);
    for (const QString &p : std::as_const(parts)) {
        const QString def = p.simplified();
        const qsizetype space = def.indexOf(u' ');
        // A part with no space (a bare word) has no definition and is skipped.
        if (space < 0)
            continue;
        const QString name = def.left(space);
        // Table-level clauses starting with these words are not columns.
        if (name.compare(u"primary"_s, Qt::CaseInsensitive) == 0 || name.compare(u"unique"_s, Qt::CaseInsensitive) == 0
            || name.compare(u"constraint"_s, Qt::CaseInsensitive) == 0)
            continue;
        result.append({name, def.mid(space + 1)});
    }
    return result;
}

// The rows that stop a unique index from being created: for each value of its expression that more
// than one row holds, the values of the indexed column as they are stored. The statement is the
// schema file's own "create unique index name on table (expression) [where condition]". Empty
// when none is found.
SchemaInstaller::Collision collisionOf(
    const Database &database, const QString &index, const QString &statement)
{
    // Captures the table, the key expression in the outermost parentheses and the optional where
    // condition.
    static const QRegularExpression uniqueIndex(
        u"^create\\s+unique\\s+index\\s+\\w+\\s+on\\s+(\\w+)\\s*\\((.*)\\)\\s*(?:where\\s+(.*))?$"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // The last word before trailing ')': for the key "lower(trim(name))" the column is "name".
    static const QRegularExpression innermost(u"(\\w+)\\s*\\)*\\s*$"_s);
    const QRegularExpressionMatch m = uniqueIndex.match(statement.trimmed());
    SchemaInstaller::Collision collision;
    if (!m.hasMatch())
        return collision;
    collision.index = index;
    collision.table = m.captured(1);
    const QString key = m.captured(2);
    collision.column = innermost.match(key).captured(1);
    // Both queries start their condition with "where 1 = 1" or a key test, so the index's own
    // condition can always be joined with " and (…)".
    const QString where = m.captured(3).isEmpty() ? QString() : u" and ("_s + m.captured(3) + u')';
    // Lists each key value held by more than one row; if this query fails, the collision is
    // returned with no groups.
    QSqlQuery rows(database.sql());
    if (!Sql::exec(rows,
            u"select "_s + key + u" from "_s + collision.table + u" where 1 = 1"_s + where + u" group by "_s
                + key + u" having count(*) > 1 order by 1"_s))
        return collision;
    QVariantList shared;
    while (rows.next())
        shared.append(rows.value(0));
    // For each shared key value, the stored column values behind it; e.g. key lower(name) with
    // value 'acme' may give 'ACME' and 'Acme'.
    for (const QVariant &value : std::as_const(shared)) {
        const QStringList stored = Sql::column(database,
            u"select "_s + collision.column + u" from "_s + collision.table + u" where "_s + key + u" = ?"_s
                + where + u" order by "_s + collision.column,
            { value });
        // A value that now matches only one row is not reported.
        if (stored.size() > 1)
            collision.groups.append(stored);
    }
    return collision;
}

} // namespace

SchemaInstaller::SchemaInstaller(const Database &database)
    : m_database(database)
{
}

// Files that cannot be read are skipped without an error; when two files name the same module, the
// later one's version wins.
QHash<QString, int> SchemaInstaller::fileVersions(const QStringList &files)
{
    QHash<QString, int> versions;
    for (const QString &path : files) {
        SchemaFile schema;
        QString error;
        if (readSchemaFile(path, &schema, &error))
            versions.insert(schema.module, schema.version);
    }
    return versions;
}

// Steps are kept in the order added and run in that order by install(), after the module's
// statements.
void SchemaInstaller::addUpgrade(const QString &module, int version, UpgradeStep step)
{
    m_upgrades.append({ module, version, std::move(step) });
}

// Reads the unmapped create-table statements and keeps, per table, the columns whose definition
// starts with exactly typeWord (case-sensitive), e.g. "amount MONEY not null" for "MONEY". Tables
// without such columns, and unreadable files, give nothing.
QList<QPair<QString, QStringList>> SchemaInstaller::columnsOfType(const QString &file, const QString &typeWord)
{
    QList<QPair<QString, QStringList>> result;
    SchemaFile schema;
    QString error;
    if (!readSchemaFile(file, &schema, &error))
        return result;
    static const QRegularExpression createTable(u"^create\\s+table\\s+(\\w+)"_s,
                                                QRegularExpression::CaseInsensitiveOption);
    for (const QString &statement : std::as_const(schema.statements)) {
        const QRegularExpressionMatch m = createTable.match(statement);
        if (!m.hasMatch())
            continue;
        QStringList columns;
        for (const auto &[column, definition] : columnDefinitions(statement)) {
            if (definition.section(u' ', 0, 0) == typeWord)
                columns.append(column);
        }
        if (!columns.isEmpty())
            result.append({ m.captured(1), columns });
    }
    return result;
}

// 0 when the version table does not exist yet.
int SchemaInstaller::installedVersion(const QString &module) const
{
    if (!hasTable(m_database.sql().tables(), u"corvane_schema"_s))
        return 0;
    return Sql::scalar(m_database, u"select version from corvane_schema where module = ?"_s, {module}).toInt();
}

// One line per collision, e.g. "ix_name: 'ACME' = 'Acme', 'Bolt' = 'bolt'".
QStringList SchemaInstaller::reports() const
{
    QStringList lines;
    for (const Collision &collision : m_collisions) {
        QStringList groups;
        for (const QStringList &group : collision.groups) {
            QStringList quoted;
            for (const QString &value : group)
                quoted.append(u'\'' + value + u'\'');
            groups.append(quoted.join(u" = "_s));
        }
        lines.append(collision.index + u": "_s + groups.join(u", "_s));
    }
    return lines;
}

QList<SchemaInstaller::Collision> SchemaInstaller::collisions() const
{
    return m_collisions;
}

void SchemaInstaller::setProgress(Progress progress)
{
    m_progress = std::move(progress);
}

// error may be null. Collisions from an earlier call are cleared first.
bool SchemaInstaller::install(const QStringList &files, QString *error)
{
    m_collisions.clear();
    QString message;
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };

    // Every file is parsed before anything runs, so a broken file fails the install before the
    // database is touched.
    QList<SchemaFile> schemas;
    for (const QString &path : files) {
        SchemaFile schema;
        if (!readSchemaFile(path, &schema, &message))
            return fail(message);
        schemas.append(schema);
    }

    const SqlDialect &dialect = m_database.dialect();
    // On the embedded database a workstation that starts while another upgrades waits for that
    // upgrade, which can take minutes on years of data, not only the few seconds an ordinary write
    // is waited for; the usual wait comes back once the install is over.
    const bool embedded = m_database.kind() == Database::Kind::Sqlite;
    if (embedded)
        Sql::execute(m_database, u"pragma busy_timeout = %1"_s.arg(UpgradeWaitMs), {}, nullptr);
    // The guard puts the usual wait back on every return, failures included.
    const auto usualWait = qScopeGuard([&] {
        if (embedded)
            Sql::execute(m_database, u"pragma busy_timeout = %1"_s.arg(Database::BusyWaitMs), {}, nullptr);
    });
    // Every fail() return below comes before commit(), so nothing from a failed install is
    // committed here.
    Transaction transaction(m_database);
    if (!transaction.isActive())
        return fail(transaction.error());

    auto run = [&](const QString &statement) {
        return Sql::execute(m_database, statement, {}, &message);
    };
    // Read once and appended to as tables are created, so a later statement for the same table
    // takes the add-column path.
    QStringList tables = m_database.sql().tables(QSql::Tables);
    if (!hasTable(tables, u"corvane_schema"_s)
        && !run(u"create table corvane_schema (module text primary key, version integer not null)"_s))
        return fail(message);

    static const QRegularExpression createTable(u"^create\\s+table\\s+(\\w+)"_s,
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression createView(u"^create\\s+view\\s+(\\w+)"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression createIndex(u"^create\\s+(unique\\s+)?index\\s+(\\w+)"_s,
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression createTrigger(
        u"^create\\s+trigger\\s+(\\w+)"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression createFunction(
        u"^create\\s+or\\s+replace\\s+function\\s+(\\w+)"_s, QRegularExpression::CaseInsensitiveOption);
    // Compared with each statement's "-- only:" value.
    const QString dialectName = m_database.kind() == Database::Kind::Sqlite ? u"sqlite"_s : u"postgres"_s;
    // A module whose recorded version is below its file's (an older program's start writes its own
    // version back) is brought up again: its views, its upgrade steps, the lot.
    int upgrading = 0;
    // First pass: counts the modules that will be upgraded, as the total passed to the progress
    // callback.
    for (const SchemaFile &schema : std::as_const(schemas)) {
        const int installed = Sql::scalar(
            m_database, u"select version from corvane_schema where module = ?"_s, { schema.module })
                                  .toInt();
        if (installed > 0 && installed < schema.version)
            ++upgrading;
    }
    int upgradedSoFar = 0;

    for (const SchemaFile &schema : std::as_const(schemas)) {
        bool known = false;
        const int installed
            = Sql::scalar(m_database, u"select version from corvane_schema where module = ?"_s, {schema.module}, &message, &known)
                  .toInt();
        // A version that cannot be read stops the install with the query's message.
        if (!known)
            return fail(message);
        // Differs also on a first install (0) and when the recorded version is above the file's:
        // installed 6 with file 5 recreates views and functions and writes 5 back, but is no
        // upgrade.
        const bool versionChanged = installed != schema.version;
        const bool upgrade = installed > 0 && installed < schema.version;
        // Read once per module, so a view created in this module is not in the list.
        const QStringList views = m_database.sql().tables(QSql::Views);
        // Called before each upgrading module with the count done so far: for two modules, (0, 2,
        // "a") then (1, 2, "b").
        if (upgrade && m_progress)
            m_progress(upgradedSoFar, upgrading, schema.module);

        for (qsizetype i = 0; i < schema.statements.size(); ++i) {
            const QString &statement = schema.statements.at(i);
            // Statements for the other database are skipped.
            if (const QString &only = schema.only.at(i); !only.isEmpty() && only != dialectName)
                continue;
            const QString mapped = mapTypes(statement, dialect);
            // An upgrade step changes the data of a database installed before its version, once.
            if (const int upgrade = schema.upgrades.at(i); upgrade > 0) {
                // Runs only on a database installed at a lower version: installed 3 runs steps
                // marked 4 and 5, not 3; a fresh install skips them all.
                if (installed > 0 && installed < upgrade && !run(mapped))
                    return fail(schema.module + u" upgrade to "_s + QString::number(upgrade) + u": "_s + message);
                continue;
            }
            QRegularExpressionMatch m = createTable.match(statement);
            if (m.hasMatch()) {
                const QString table = m.captured(1);
                // A new table is created whole; an existing one only gains the columns it lacks,
                // through alter table with the mapped definition, and no column is changed or
                // dropped.
                if (!hasTable(tables, table)) {
                    if (!run(mapped))
                        return fail(table + u": "_s + message);
                    tables.append(table);
                    continue;
                }
                const QSqlRecord existing = m_database.sql().record(table);
                for (const auto &[column, definition] : columnDefinitions(mapped)) {
                    if (existing.indexOf(column) >= 0)
                        continue;
                    if (!run(u"alter table "_s + table + u" add column "_s + column + u' ' + definition))
                        return fail(table + u"."_s + column + u": "_s + message);
                }
                continue;
            }
            m = createView.match(statement);
            if (m.hasMatch()) {
                const QString view = m.captured(1);
                // An existing view is kept while the version is unchanged; otherwise it is dropped
                // and made again from the file.
                const bool exists = hasTable(views, view);
                if (exists && !versionChanged)
                    continue;
                if (exists && !run(u"drop view "_s + view))
                    return fail(view + u": "_s + message);
                if (!run(mapped))
                    return fail(view + u": "_s + message);
                continue;
            }
            m = createIndex.match(statement);
            if (m.hasMatch()) {
                QString withGuard = mapped;
                // "create unique index ix on t (a)" becomes "create unique index if not exists ix
                // on t (a)", so an index already there is no failure.
                withGuard.replace(createIndex, u"create \\1index if not exists \\2"_s);
                if (m.captured(1).isEmpty()) {
                    if (!run(withGuard))
                        return fail(m.captured(2) + u": "_s + message);
                    continue;
                }
                // A unique key that rows already break is reported and left out, so that the
                // program still starts and nothing is merged or lost; the rest of the install goes
                // on (a savepoint keeps the server's transaction usable after the refusal).
                if (!run(u"savepoint corvane_unique_index"_s))
                    return fail(m.captured(2) + u": "_s + message);
                if (run(withGuard)) {
                    if (!run(u"release savepoint corvane_unique_index"_s))
                        return fail(m.captured(2) + u": "_s + message);
                    continue;
                }
                // Kept because the savepoint statements below overwrite message.
                const QString refusal = message;
                if (!run(u"rollback to savepoint corvane_unique_index"_s)
                    || !run(u"release savepoint corvane_unique_index"_s))
                    return fail(m.captured(2) + u": "_s + message);
                const Collision collision = collisionOf(m_database, m.captured(2), mapped);
                // No duplicate rows found means the refusal had another cause, and the install
                // fails with it.
                if (collision.groups.isEmpty())
                    return fail(m.captured(2) + u": "_s + refusal);
                m_collisions.append(collision);
                continue;
            }
            // Triggers repair what an older program still writes: each is made when it is missing, so
            // that it is there whatever ran on the database meanwhile.
            m = createTrigger.match(statement);
            if (m.hasMatch()) {
                // The embedded database checks for the trigger itself through "if not exists".
                if (m_database.kind() == Database::Kind::Sqlite) {
                    QString withGuard = mapped;
                    withGuard.replace(createTrigger, u"create trigger if not exists \\1"_s);
                    if (!run(withGuard))
                        return fail(m.captured(1) + u": "_s + message);
                    continue;
                }
                // The server is asked whether a trigger of that name exists; it is created only
                // when none does.
                bool read = false;
                const int found = Sql::scalar(m_database,
                    u"select count(*) from pg_trigger where tgname = ?"_s, { m.captured(1) }, &message, &read)
                                      .toInt();
                if (!read || (found == 0 && !run(mapped)))
                    return fail(m.captured(1) + u": "_s + message);
                continue;
            }
            m = createFunction.match(statement);
            if (m.hasMatch()) {
                bool read = false;
                const int found = Sql::scalar(m_database, u"select count(*) from pg_proc where proname = ?"_s,
                    { m.captured(1) }, &message, &read)
                                      .toInt();
                // A function is made when missing and remade whenever the version changed, through
                // its own "create or replace".
                if (!read || ((found == 0 || versionChanged) && !run(mapped)))
                    return fail(m.captured(1) + u": "_s + message);
                continue;
            }
            // Anything else (seed rows) belongs to the module's first install only.
            if (installed == 0 && !run(mapped))
                return fail(message);
        }

        // Registered steps run after the module's statements; installed 3, step 4, file 5 runs it,
        // while file 3 (not yet declaring 4) or installed 4 skips it.
        for (const Upgrade &upgrade : std::as_const(m_upgrades)) {
            // Only on the way from below the step's version to it or beyond: a step whose version
            // the file does not declare yet never runs, so it cannot run at every start.
            if (upgrade.module != schema.module || installed <= 0 || installed >= upgrade.version
                || schema.version < upgrade.version)
                continue;
            // Cleared so that a step failing without a message does not report an earlier
            // statement's text.
            message.clear();
            if (!upgrade.step(m_database, &message))
                return fail(schema.module + u": "_s + message);
        }

        if (upgrade)
            ++upgradedSoFar;
        // A first install inserts the module's row; any other version change, lower or higher,
        // overwrites it with the file's version.
        if (installed == 0) {
            if (!Sql::execute(m_database, u"insert into corvane_schema (module, version) values (?, ?)"_s,
                              {schema.module, schema.version}, &message))
                return fail(message);
        } else if (versionChanged
                   && !Sql::execute(m_database, u"update corvane_schema set version = ? where module = ?"_s,
                                    {schema.version, schema.module}, &message)) {
            return fail(message);
        }
    }
    // Only here do all modules' changes and version rows take effect together.
    if (!transaction.commit())
        return fail(transaction.error());
    return true;
}
