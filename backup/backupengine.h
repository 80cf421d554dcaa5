#pragma once

#include "platform/db/connectionsettings.h"
#include "platform/db/database.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <thread>

// Backs one database up into a file and restores it from one, for one kind of database. The work
// runs off the window thread (a worker thread or a child process); start…() returns at once,
// progressed() reports how far it got and finished() says how it ended, with the reason of a
// failure in words the operator can read (never the password). One job at a time.
//
// finished() is always emitted from the engine's event loop, never from within start…() or a
// tool's own signal, so a receiver may destroy the engine there. Destroying an engine waits for
// its worker thread to have ended entirely.
class BackupEngine : public QObject
{
    Q_OBJECT

public:
    ~BackupEngine() override;

    // The engine for the settings: an empty data source is the embedded SQLite database in
    // toolFolder, anything else PostgreSQL.
    static std::unique_ptr<BackupEngine> create(const ConnectionSettings &settings, const QString &toolFolder);

    // The database as the operator knows it, for questions and messages.
    virtual QString databaseLabel() const = 0;

    // Checks that the database can be reached and is a database of this system. On PostgreSQL the
    // open connection is handed back in *connection; the embedded file is only read and closed.
    virtual bool testConnection(Database *connection, QString *error) = 0;

    // Writes a full backup into file, sealed with its checksum (backup/backupfile.h), owner-only. An
    // existing file is replaced in one step only when the backup succeeded; until then it is written
    // to a temporary file beside it, removed when the backup fails.
    virtual void startBackup(const QString &file) = 0;
    // Replaces the database with the backup in file, all or nothing, after checking the file's
    // checksum (a file without one is accepted with a notice) and validating its content. Refused
    // while other sessions use the database.
    virtual void startRestore(const QString &file) = 0;

    // A job has begun and finished() has not been emitted for it yet.
    bool isRunning() const { return m_running || m_announcing; }
    // What the operator should know about the last job that succeeded (where the replaced database
    // was kept, a backup that could not be verified), one line each; empty when nothing.
    QString notice() const { return m_notice; }

    // Runs a backup or restore to its end in a local event loop (for tests and benchmarks).
    bool backup(const QString &file, QString *error = nullptr);
    bool restore(const QString &file, QString *error = nullptr);

    // The module versions of the schema this program knows; a backup of a newer schema is refused.
    static QHash<QString, int> knownSchemaVersions();
    // Checks the module versions read from a backup: it must hold this system's schema table, and
    // no module may be newer than this program knows (no versions: only the table is checked).
    // Returns the reason of a refusal, or empty.
    static QString checkSchemaVersions(const QHash<QString, int> &versions, bool hasSchemaTable);

signals:
    // done of total units (pages, bytes or tables); total 0 means the amount is not known yet.
    void progressed(qint64 done, qint64 total);
    void finished(bool ok, const QString &error);

protected:
    BackupEngine() = default;

    // Marks a job as begun; false when one is running already (until its finished() is emitted).
    bool begin();
    // Ends the job; finished() follows from the event loop. Must be called on the engine's thread.
    void finish(bool ok, const QString &error);
    // Emits progressed() on the engine's thread; may be called from a worker thread.
    void reportProgress(qint64 done, qint64 total);
    // Calls finish() on the engine's thread, with notice added first; may be called from a worker
    // thread.
    void finishLater(bool ok, const QString &error, const QString &notice = {});
    // Adds a line to notice(). Must be called on the engine's thread.
    void addNotice(const QString &line);
    // Called by finish() as the job ends, before finished() is emitted: gives up what the job held.
    virtual void ended() { }

    // Runs work on the engine's worker thread, once the previous worker has ended. work may use
    // the engine's members only through reportProgress() and finishLater() (or by queued calls
    // of its own), and what it was handed.
    void runOnWorker(std::function<void()> work);
    // Waits until the worker thread has ended: its function has returned and the thread has
    // exited. A derived engine calls it first in its destructor, as its worker uses its members.
    void joinWorker();

private:
    bool runToEnd(QString *error);

    // A plain thread, joined: its object outlives the thread's own end. (A QThread deleted right
    // after wait() could still be signalling its wait condition from the finished thread.)
    std::thread m_worker;
    bool m_running = false;
    // finish() has been called and finished() is not emitted yet.
    bool m_announcing = false;
    bool m_ok = false;
    QString m_error;
    QString m_notice;
};
