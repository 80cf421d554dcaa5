#pragma once

#include "backup/backupengine.h"

#include <QProcess>

#include <functional>
#include <memory>

// PostgreSQL: a backup runs pg_dump (custom format) and writes what it prints into an owner-only
// temporary file beside the target, hashing it on the way (on a thread of its own), then seals it
// with its checksum and renames it into place in one step; a restore copies the
// file's payload into an owner-only file in the temporary folder while checking its checksum, lists
// that copy with pg_restore to validate it (this system's schema table and version), refuses while
// other sessions use the database, and then runs pg_restore --clean --if-exists
// --single-transaction on the copy, so a failure leaves the database as it was. The hashing runs on
// a worker thread.
// The tools run as child processes with an argument list, never through a shell; the password
// goes to them in the environment (PGPASSWORD), never on a command line. The file is written and
// read on the machine where this program runs. A tool ends with this program: the system kills it
// when the thread that started it (the engine's) ends, so that a killed tool leaves no pg_restore
// to finish unseen, nor a pg_dump writing for nobody.
//
// A restore holds, on a connection of its own from its start to its end, a lock of the server's
// (an advisory lock on the database) that only restores take: a second restore of the database,
// from this machine or another, is refused at once while one runs, and so is one while a
// pg_restore of some other origin is connected to it. While its pg_restore runs, the restore
// keeps a note on this machine (ServerRestoreNote), so that a kill is followed by word of which
// database is there.
class PostgresBackupEngine : public BackupEngine
{
    Q_OBJECT

public:
    explicit PostgresBackupEngine(const ConnectionSettings &settings);
    ~PostgresBackupEngine() override;

    // The folder of the installed PostgreSQL programs (the newest version's bin folder), or empty
    // when the tools are to be found on the PATH.
    static QString toolFolder();
    // The full path of a PostgreSQL program (pg_dump, pg_restore).
    static QString toolPath(const QString &name);

    // The moments of a restore's pg_restore, for tests (to kill the tool there).
    enum class Step {
        RestoreStarted, // pg_restore has started on the checked copy
        RestoreSaid, // pg_restore has said what it does next (the line is given)
        RestoreEnded, // pg_restore has ended well; the operator has not been told yet
    };
    static void setStepHook(std::function<void(Step step, const QString &line)> hook);

    QString databaseLabel() const override;
    bool testConnection(Database *connection, QString *error) override;
    void startBackup(const QString &file) override;
    void startRestore(const QString &file) override;

protected:
    void ended() override;

private:
    using Next = std::function<void(const QByteArray &output)>;
    // Takes the tool's standard output piece by piece as it comes; false with the reason stops the
    // tool and fails the job.
    using Sink = std::function<bool(const QByteArray &piece, QString *error)>;

    // The connection options the tools share (host, port, user, no password prompt).
    QStringList connectionArguments() const;
    QString conninfoDatabase() const;
    // Runs a tool; on success calls next with its standard output, on failure finishes the job
    // with failurePrefix and the tool's own reason.
    // With a sink, the output goes to it as it comes instead of to next.
    // started, when given, is called once the tool has started.
    void runTool(const QString &name, const QStringList &arguments, const QString &failurePrefix, Next next,
        Sink sink = {}, std::function<void()> started = {});
    // Takes the database for this restore (the lock that restores take, on m_guard); on refusal or
    // failure finishes the job.
    bool guardRestore();
    // Ends what the job held: the guard (and its lock), the note of a running pg_restore, the
    // temporary file.
    void release();
    // The refusal while a pg_restore not of this tool's restores is connected to the database.
    QString anotherRestore() const;
    // Runs a count on a connection of its own to the database; on failure finishes the job.
    bool countOnServer(const QString &statement, qint64 *count);
    void restoreListed(const QString &file, const QByteArray &listing);
    void restoreChecked(const QString &file, const QByteArray &schemaRows, int tables);
    void takeErrorLines(const QByteArray &text);
    // Runs work on a worker thread; then next on the engine's thread, or on failure finishes the job.
    void runAside(std::function<bool(QString *error)> work, std::function<void()> next);
    // Makes path the job's temporary file, created new and owner-only; on failure finishes the job.
    bool takeScratch(const QString &path);
    // Removes the job's temporary file, if any.
    void removeScratch();

    ConnectionSettings m_settings;
    // A restore's own connection, holding the restores' lock while the restore runs.
    Database m_guard;
    // The backup file being restored.
    QString m_restoring;
    bool m_noted = false;
    QProcess *m_process = nullptr;
    QString m_scratch;
    QString m_progressMarker;
    QStringList m_toolErrors;
    QByteArray m_pendingErrorText;
    qint64 m_done = 0;
    qint64 m_total = 0;
};
