#pragma once

#include "backup/backupengine.h"

// The embedded database: a backup is a consistent copy made with SQLite's online backup from a
// read transaction (so the business program may keep working), written owner-only beside the
// target, sealed with its checksum once closed and renamed into place. A restore copies the chosen
// file's payload beside the live database while checking its checksum, checks the copy (length,
// integrity, this system's schema and version), takes the live database for itself and swaps the
// copy in, keeping the replaced file as "<live>.<yyyyMMdd-HHmmss>.bak" (never over another file).
// Both run on a worker thread.
class SqliteBackupEngine : public BackupEngine
{
    Q_OBJECT

public:
    explicit SqliteBackupEngine(const QString &livePath);
    ~SqliteBackupEngine() override;

    QString livePath() const { return m_livePath; }

    QString databaseLabel() const override;
    bool testConnection(Database *connection, QString *error) override;
    void startBackup(const QString &file) override;
    void startRestore(const QString &file) override;

private:
    void runInWorker(std::function<bool(QString *error, QString *notice)> work);
    bool writeBackup(const QString &file, QString *error);
    bool replaceFromBackup(const QString &file, QString *error, QString *notice);

    QString m_livePath;
};
