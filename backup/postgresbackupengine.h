#pragma once

#include "backup/backupengine.h"

#include <QProcess>

#include <functional>

// PostgreSQL: a backup runs pg_dump (custom format) into a temporary file beside the target and
// renames it into place; a restore lists the archive with pg_restore to validate it (this system's
// schema table and version), refuses while other sessions use the database, and then runs
// pg_restore --clean --if-exists --single-transaction, so a failure leaves the database as it was.
// The tools run as child processes with an argument list, never through a shell; the password
// goes to them in the environment (PGPASSWORD), never on a command line. The file is written and
// read on the machine where this program runs.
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

    QString databaseLabel() const override;
    bool testConnection(Database *connection, QString *error) override;
    void startBackup(const QString &file) override;
    void startRestore(const QString &file) override;

private:
    using Next = std::function<void(const QByteArray &output)>;

    // The connection options the tools share (host, port, user, no password prompt).
    QStringList connectionArguments() const;
    QString conninfoDatabase() const;
    // Runs a tool; on success calls next with its standard output, on failure finishes the job
    // with failurePrefix and the tool's own reason.
    void runTool(const QString &name, const QStringList &arguments, const QString &failurePrefix, Next next);
    // Runs a count on a connection of its own to the database; on failure finishes the job.
    bool countOnServer(const QString &statement, qint64 *count);
    void restoreListed(const QString &file, const QByteArray &listing);
    void restoreChecked(const QString &file, const QByteArray &schemaRows, int tables);
    void takeErrorLines(const QByteArray &text);

    ConnectionSettings m_settings;
    QProcess *m_process = nullptr;
    QString m_progressMarker;
    QStringList m_toolErrors;
    QByteArray m_pendingErrorText;
    qint64 m_done = 0;
    qint64 m_total = 0;
};
