/*
 * Picks the engine for the connection settings and drives the job life cycle every engine shares.
 * begin() opens a job and finish() closes it, calling ended() and then emitting finished() from a
 * queued call. reportProgress() and finishLater() let a worker thread reach the engine only
 * through queued calls. backup() and restore() start a job and wait in a local event loop until
 * finished() has been emitted.
 */
#include "backup/backupengine.h"

#include "backup/postgresbackupengine.h"
#include "backup/sqlitebackupengine.h"
#include "platform/db/schemainstaller.h"
#include "schema/schemafiles.h"

#include <QEventLoop>

using namespace Qt::StringLiterals;

BackupEngine::~BackupEngine()
{
    joinWorker();
}

std::unique_ptr<BackupEngine> BackupEngine::create(const ConnectionSettings &settings, const QString &toolFolder)
{
    if (settings.isEmbedded())
        return std::make_unique<SqliteBackupEngine>(Database::embeddedPath(settings, toolFolder));
    return std::make_unique<PostgresBackupEngine>(settings);
}

bool BackupEngine::backup(const QString &file, QString *error)
{
    startBackup(file);
    return runToEnd(error);
}

bool BackupEngine::restore(const QString &file, QString *error)
{
    startRestore(file);
    return runToEnd(error);
}

bool BackupEngine::runToEnd(QString *error)
{
    // isRunning() also counts a finish() whose finished() is still queued, so the loop waits for
    // that emission rather than returning early.
    if (isRunning()) {
        QEventLoop loop;
        connect(this, &BackupEngine::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (error)
        *error = m_error;
    return m_ok;
}

QHash<QString, int> BackupEngine::knownSchemaVersions()
{
    return SchemaInstaller::fileVersions(corvaneSchemaFiles());
}

QString BackupEngine::checkSchemaVersions(const QHash<QString, int> &versions, bool hasSchemaTable)
{
    if (!hasSchemaTable)
        return u"这不是本系统数据库的备份。"_s;
    const QHash<QString, int> known = knownSchemaVersions();
    for (auto it = versions.cbegin(); it != versions.cend(); ++it) {
        // A module this program does not know counts as version 0, so any positive version of it
        // is refused; for example, a backup with module version 3 against a known 2 is refused.
        if (it.value() > known.value(it.key(), 0))
            return u"备份来自较新版本的程序（模块 %1 版本 %2），本程序不能恢复它。"_s.arg(it.key()).arg(it.value());
    }
    return {};
}

bool BackupEngine::begin()
{
    if (isRunning())
        return false;
    m_running = true;
    m_ok = false;
    m_error.clear();
    m_notice.clear();
    return true;
}

void BackupEngine::finish(bool ok, const QString &error)
{
    // A second finish() for the same job, or one with no job begun, changes nothing.
    if (!m_running)
        return;
    m_running = false;
    m_ok = ok;
    m_error = error;
    ended();
    // Emitted from a call of its own, with nothing of the engine or of its tools on the stack
    // below it: a receiver that destroys the engine returns into no member of it (nor into a
    // QProcess, a child of the engine, in the middle of its own signal). Destroying the engine
    // drops the call.
    m_announcing = true;
    QMetaObject::invokeMethod(
        this,
        [this, ok, error] {
            // Cleared before the emit, so a receiver already sees isRunning() false and may start
            // the next job.
            m_announcing = false;
            emit finished(ok, error);
        },
        Qt::QueuedConnection);
}

void BackupEngine::reportProgress(qint64 done, qint64 total)
{
    QMetaObject::invokeMethod(this, [this, done, total] { emit progressed(done, total); }, Qt::QueuedConnection);
}

void BackupEngine::finishLater(bool ok, const QString &error, const QString &notice)
{
    QMetaObject::invokeMethod(this, [this, ok, error, notice] {
        if (!notice.isEmpty())
            addNotice(notice);
        finish(ok, error);
    }, Qt::QueuedConnection);
}

void BackupEngine::runOnWorker(std::function<void()> work)
{
    // Assigning to a still-joinable std::thread would terminate the program, so the previous
    // worker is joined first.
    joinWorker();
    m_worker = std::thread(std::move(work));
}

void BackupEngine::joinWorker()
{
    if (m_worker.joinable())
        m_worker.join();
}

void BackupEngine::addNotice(const QString &line)
{
    // Lines are joined with a newline, with none before the first.
    m_notice += m_notice.isEmpty() ? line : u'\n' + line;
}
