/*
 * Keeps and settles the notes of running server restores, one per process. write puts the server,
 * database, login, the schema table's identity and the backup file's name as JSON in a file named
 * by this process's pid; remove deletes that file. settle scans every note whose writing process
 * has ended and hands each to settleOne. settleOne reconnects to the noted database, waits out any
 * pg_restore still connected, and compares the schema table's identity now with the noted one. A
 * note is deleted only once that comparison, or its own emptiness, has settled it.
 */
#include "backup/serverrestorenote.h"

#include "backup/leftoverfiles.h"
#include "platform/db/restoreswap.h"
#include "platform/db/sql.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

QString notePath(qint64 pid)
{
    // The pid in the name gives each process one note, and lets settle tell from the name alone
    // whether its writer still runs: pid 4242 gives "<notes>/4242.pgrestore".
    return LeftoverFiles::notesFolder() + u'/' + QString::number(pid) + u".pgrestore"_s;
}

QString label(const ConnectionSettings &settings)
{
    return u"%1（服务器 %2）"_s.arg(settings.database, settings.dataSource);
}

bool sameDatabase(const ConnectionSettings &a, const ConnectionSettings &b)
{
    // A port of zero or less counts as 5432, so settings that leave the port out match ones that
    // name 5432.
    const auto port
        = [](const ConnectionSettings &settings) { return settings.port() > 0 ? settings.port() : 5432; };
    return a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b)
        && a.database == b.database;
}

// What became of one noted restore; empty when the note is to be kept without a word (never).
QString settleOne(const QString &path, const ConnectionSettings *connected, bool *settled)
{
    *settled = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A file that is not JSON gives an empty object, so its server and database are empty and it
    // is settled silently just below.
    const QJsonObject note = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    ConnectionSettings settings;
    settings.dataSource = note.value(u"server"_s).toString();
    settings.database = note.value(u"database"_s).toString();
    settings.userId = note.value(u"login"_s).toString();
    const qint64 noted = note.value(u"schemaTable"_s).toString().toLongLong();
    const QString backupFile = note.value(u"file"_s).toString();
    if (settings.dataSource.isEmpty() || settings.database.isEmpty()) {
        // Not a note of ours, or one cut short: nothing can be told from it.
        *settled = true;
        return {};
    }
    // Only the same host, port and database take the connected settings (and their password); any
    // other server is reached with the note's settings alone.
    if (connected && sameDatabase(*connected, settings))
        settings = *connected;

    const QString interrupted = u"上次对数据库 %1 的恢复在 Tallisk 意外结束时被中断"_s.arg(label(settings));
    Database database = Database::open(settings, QString());
    if (!database.isValid())
        return interrupted
            + u"。现在连接不上这个数据库，还不知道它是恢复前的还是恢复后的数据库："
              "填好登录信息后点 试连，就会知道。"_s;
    bool ok = false;
    // Counts the other sessions on this database that call themselves pg_restore; ok stays false
    // when the query itself fails.
    const qint64 ending = Sql::scalar(database,
        u"select count(*) from pg_stat_activity "
        "where datname = current_database() and pid <> pg_backend_pid() and application_name = 'pg_restore'"_s,
        {}, nullptr, &ok)
                              .toLongLong();
    // The identity is read only when the count worked and found no pg_restore; otherwise -1 keeps
    // the note below.
    const qint64 now = ok && ending == 0 ? ServerRestoreNote::schemaTableId(database) : -1;
    database.close();
    // Settled stays false in this branch and the next, so the note survives to be checked again
    // later.
    if (ok && ending > 0)
        return interrupted + u"，服务器还在结束那次恢复（pg_restore），还不知道结果：请稍后点 试连 再看。"_s;
    if (now < 0)
        return interrupted
            + u"。现在读不出这个数据库的情况，还不知道它是恢复前的还是恢复后的数据库："
              "请稍后点 试连 再看。"_s;
    *settled = true;
    // The restore drops and recreates the schema table, so an unchanged identity (noted 16384, now
    // 16384) means it never committed; any other value, 0 included, means it did.
    if (now == noted)
        return interrupted + u"，没有完成：它仍是恢复前的数据库，未被改动。"_s;
    return u"上次对数据库 %1 的恢复在 Tallisk 意外结束前已经完成：它是用备份文件 %2 恢复后的数据库。"_s.arg(
        label(settings), backupFile);
}

} // namespace

namespace ServerRestoreNote {

qint64 schemaTableId(const Database &database, QString *error)
{
    bool ok = false;
    const QVariant id = Sql::scalar(
        database, u"select coalesce(to_regclass('corvane_schema')::oid::bigint, 0)"_s, {}, error, &ok);
    return ok ? id.toLongLong() : -1;
}

void write(const ConnectionSettings &settings, const QString &backupFile, qint64 tableId)
{
    // A note that cannot be written only means the operator hears nothing after a kill; the
    // restore itself goes on (and is whole or not done at all either way).
    if (!QDir().mkpath(LeftoverFiles::notesFolder()))
        return;
    const QJsonObject note { { u"server"_s, settings.dataSource }, { u"database"_s, settings.database },
        { u"login"_s, settings.userId }, { u"schemaTable"_s, QString::number(tableId) },
        { u"file"_s, backupFile } };
    // Truncate means a later restore in the same process overwrites its earlier note instead of
    // adding a second one.
    QFile file(notePath(QCoreApplication::applicationPid()));
    // A newly created note is readable and writable by its owner only; a failed open is ignored
    // like a failed mkpath.
    if (file.open(
            QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        file.write(QJsonDocument(note).toJson(QJsonDocument::Compact));
}

void remove()
{
    QFile::remove(notePath(QCoreApplication::applicationPid()));
}

QStringList settle(const ConnectionSettings *connected)
{
    QStringList messages;
    const QFileInfoList notes
        = QDir(LeftoverFiles::notesFolder()).entryInfoList({ u"*.pgrestore"_s }, QDir::Files, QDir::Name);
    for (const QFileInfo &note : notes) {
        // The file's base name is the writer's pid; while that process runs its restore may still
        // be going, so the note is left alone.
        if (!RestoreSwap::processEnded(note.completeBaseName().toLongLong()))
            continue;
        bool settled = false;
        const QString message = settleOne(note.absoluteFilePath(), connected, &settled);
        if (!message.isEmpty())
            messages << message;
        // Notes left unsettled are kept, because their database could not be reached or read, or a
        // pg_restore was still ending.
        if (settled)
            QFile::remove(note.absoluteFilePath());
    }
    return messages;
}

} // namespace ServerRestoreNote
