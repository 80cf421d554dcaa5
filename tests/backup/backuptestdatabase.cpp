/*
 * Builds the fixture the backup tool's tests run against. The constructor derives connection
 * settings from the test database's own connection, seeds three tables and then closes that
 * connection. Every other method opens and closes its own connection through those settings, so it
 * reaches the database the way the tool does.
 */
#include "tests/backup/backuptestdatabase.h"

#include "platform/db/sql.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

using namespace Qt::StringLiterals;

BackupTestDatabase::BackupTestDatabase(TestDatabase::Backend backend)
    : m_database(backend)
{
    if (!m_database.isValid())
        return;
    // For SQLite, the file /tmp/x/test.db gives the folder /tmp/x and the database name "test".
    if (const QSqlDatabase sql = m_database.database().sql(); backend == TestDatabase::Backend::Sqlite) {
        const QFileInfo file(sql.databaseName());
        m_folder = file.absolutePath();
        m_settings.database = file.completeBaseName();
    } else {
        // The port is appended only when one is set: host db with port 5432 gives "db:5432", while
        // port 0 or -1 leaves just "db".
        m_settings.dataSource = sql.port() > 0 ? sql.hostName() + u':' + QString::number(sql.port()) : sql.hostName();
        m_settings.database = sql.databaseName();
        m_settings.userId = sql.userName();
        m_settings.password = sql.password();
    }
    // The inserts run in order and stop at the first failure. Their rows include a doubled quote
    // and a null, values that every later snapshot must carry through.
    m_valid = m_database.exec(u"insert into sys_jldw (jlbh, jldw, beizhu) values ('01', '件', '按件计'), "
                              "('02', 'KGS', null), ('03', '箱', 'it''s boxed')"_s)
        && m_database.exec(u"insert into sys_bzsz (bzbh, bizh, bzcode, hl) values ('01', '美元', 'USD', 6.8125), "
                           "('02', '欧元', 'EUR', 7.5)"_s)
        && m_database.exec(u"insert into sys_gksz (gkbh, gkmc, gkmc_en) values ('SH', '上海', 'SHANGHAI')"_s);
    // Closed even when seeding failed.
    Database connection = m_database.database();
    connection.close();
}

Database BackupTestDatabase::open() const
{
    return Database::open(m_settings, m_folder);
}

bool BackupTestDatabase::exec(const QStringList &statements) const
{
    Database connection = open();
    bool ok = connection.isValid();
    for (const QString &statement : statements) {
        QString error;
        // After the first failure the remaining statements are skipped, and false is returned.
        if (ok && !Sql::execute(connection, statement, {}, &error)) {
            qWarning("statement failed: %s", qPrintable(error));
            ok = false;
        }
    }
    connection.close();
    return ok;
}

QMap<QString, QList<QStringList>> BackupTestDatabase::snapshot() const
{
    QMap<QString, QList<QStringList>> tables;
    Database connection = open();
    if (!connection.isValid())
        return tables;
    const QStringList names = Sql::column(connection,
        connection.kind() == Database::Kind::Sqlite
            ? u"select name from sqlite_master where type = 'table' and name not like 'sqlite_%'"_s
            : u"select tablename from pg_tables where schemaname = 'public'"_s);
    for (const QString &name : names) {
        QList<QStringList> rows;
        QSqlQuery query(connection.sql());
        // A table that cannot be selected is recorded as one "unreadable" row; next() then yields
        // nothing.
        if (!query.exec(u"select * from "_s + name))
            rows.append({ u"unreadable"_s });
        while (query.next()) {
            QStringList row;
            for (int i = 0; i < query.record().count(); ++i)
                row << (query.isNull(i) ? u"<null>"_s : query.value(i).toString());
            rows.append(row);
        }
        // Sorting removes any dependence on the order in which the backend returns rows.
        std::sort(rows.begin(), rows.end());
        tables.insert(name, rows);
    }
    connection.close();
    return tables;
}
