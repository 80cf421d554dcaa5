#include "backup/postgresbackupengine.h"

#include "backup/backupfile.h"
#include "backup/leftoverfiles.h"
#include "backup/serverrestorenote.h"
#include "backup/streaminghash.h"
#include "platform/db/sql.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

std::function<void(PostgresBackupEngine::Step, const QString &)> s_stepHook;

void reached(PostgresBackupEngine::Step step, const QString &line = {})
{
    if (s_stepHook)
        s_stepHook(step, line);
}

// The key of the advisory lock that a restore holds on its database ("TalliskR"); advisory locks
// are the database's own, so one key serves every database of a server.
constexpr qint64 RestoreLockKey = 0x54616c6c69736b52;

QString quotedConninfoValue(const QString &value)
{
    QString escaped = value;
    escaped.replace(u"\\"_s, u"\\\\"_s);
    escaped.replace(u"'"_s, u"\\'"_s);
    return u"'"_s + escaped + u"'"_s;
}

// The module versions in the corvane_schema rows that pg_restore writes out as a COPY block.
QHash<QString, int> versionsFromCopy(const QByteArray &text)
{
    QHash<QString, int> versions;
    bool inCopy = false;
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith("COPY ")) {
            inCopy = true;
            continue;
        }
        if (!inCopy)
            continue;
        if (line == "\\.")
            break;
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() >= 2)
            versions.insert(QString::fromUtf8(fields.at(0)), fields.at(1).toInt());
    }
    return versions;
}

// pg_dump's custom archive: a head naming the format ("PGDMP", the archive version's major, minor
// and revision, the sizes of its integers and offsets, the format 1), and the zero length word
// that closes the last block of data.
QString archiveHeadRefusal(const QString &, const QByteArray &head, qint64)
{
    const auto byte = [&head](int at) { return at < head.size() ? quint8(head.at(at)) : 0; };
    const bool sized = [&] {
        for (int at : { 8, 9 }) {
            if (byte(at) < 1 || byte(at) > 8)
                return false;
        }
        return true;
    }();
    if (byte(5) == 1 && sized && byte(10) == 1)
        return {};
    return u"这不是本系统数据库的备份（文件头不是 pg_dump 自定义格式的文件头），数据库未被改动。"_s;
}

// In the child, before a tool runs: it is killed when the thread that starts it ends, and so with
// this program, however that ends. Should the program have ended already, between the fork and
// this line, the child's parent is another: it goes at once.
void endWithThisProgram(QProcess &process)
{
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
    });
}

// The tables whose data a listing of pg_restore names, and whether this system's schema table is
// one of them.
int tablesListed(const QByteArray &listing, bool *hasSchemaTable)
{
    int tables = 0;
    *hasSchemaTable = false;
    for (const QByteArray &line : listing.split('\n')) {
        if (line.startsWith(';'))
            continue;
        if (line.contains(" TABLE DATA ")) {
            ++tables;
            if (line.contains(" corvane_schema "))
                *hasSchemaTable = true;
        }
    }
    return tables;
}

// What pg_restore makes of an unsealed archive in place, before a byte of it is copied: it reads
// the head and the table of contents only, whatever the archive's size. One it cannot read is no
// backup; one without this system's schema table is not of this system. What cannot be asked
// here (pg_restore missing) is left to the checks of the copy.
QString archiveContentRefusal(const QString &path)
{
    QProcess listing;
    endWithThisProgram(listing);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LC_MESSAGES"_s, u"C"_s);
    listing.setProcessEnvironment(environment);
    listing.start(PostgresBackupEngine::toolPath(u"pg_restore"_s), { u"--list"_s, path });
    if (!listing.waitForStarted())
        return {};
    listing.closeWriteChannel();
    if (!listing.waitForFinished(-1))
        return {};
    if (listing.exitStatus() != QProcess::NormalExit || listing.exitCode() != 0)
        return BackupFile::formatRefusal(path);
    bool hasSchemaTable = false;
    tablesListed(listing.readAllStandardOutput(), &hasSchemaTable);
    return hasSchemaTable ? QString() : BackupEngine::checkSchemaVersions({}, false);
}

const BackupFile::PayloadFormat &customArchiveFormat()
{
    static const BackupFile::PayloadFormat format { QByteArray("PGDMP"), QByteArray(5, '\0'),
        &archiveHeadRefusal, &archiveContentRefusal };
    return format;
}

} // namespace

PostgresBackupEngine::PostgresBackupEngine(const ConnectionSettings &settings)
    : m_settings(settings)
{
}

PostgresBackupEngine::~PostgresBackupEngine()
{
    joinWorker();
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(5000);
        // A pg_restore stopped here may have committed all the same: the note stays, and the next
        // start says which database is there.
        m_noted = false;
    }
    release();
}

void PostgresBackupEngine::setStepHook(std::function<void(Step, const QString &)> hook)
{
    s_stepHook = std::move(hook);
}

void PostgresBackupEngine::ended()
{
    // A job that ends, well or not, leaves no temporary file behind (a backup's has been renamed
    // into place by then), and a restore gives its database free.
    release();
}

void PostgresBackupEngine::release()
{
    if (m_noted)
        ServerRestoreNote::remove();
    m_noted = false;
    m_restoring.clear();
    // Ending the session ends its lock.
    m_guard.close();
    removeScratch();
}

bool PostgresBackupEngine::guardRestore()
{
    QString error;
    m_guard = Database::open(m_settings, QString(), &error);
    if (!m_guard.isValid()) {
        finish(false, u"无法连接数据库：%1"_s.arg(error));
        return false;
    }
    bool ok = false;
    const bool locked
        = Sql::scalar(m_guard, u"select pg_try_advisory_lock(?)"_s, { RestoreLockKey }, &error, &ok).toBool();
    if (!ok) {
        finish(false, u"无法连接数据库：%1"_s.arg(error));
        return false;
    }
    if (!locked) {
        finish(false,
            u"数据库 %1 正在由另一个 Tallisk 恢复（可能在另一台计算机上），请等它结束后再恢复。"_s.arg(
                m_settings.database));
        return false;
    }
    // A pg_restore not of ours (by hand, or of a tool killed a moment ago that the server has not
    // ended yet) holds no lock: it is seen by its name.
    const qint64 restoring = Sql::scalar(m_guard,
        u"select count(*) from pg_stat_activity "
        "where datname = current_database() and pid <> pg_backend_pid() and application_name = 'pg_restore'"_s,
        {}, &error, &ok)
                                 .toLongLong();
    if (!ok) {
        finish(false, u"无法连接数据库：%1"_s.arg(error));
        return false;
    }
    if (restoring > 0) {
        finish(false, anotherRestore());
        return false;
    }
    return true;
}

void PostgresBackupEngine::removeScratch()
{
    if (!m_scratch.isEmpty())
        LeftoverFiles::remove(m_scratch);
    m_scratch.clear();
}

bool PostgresBackupEngine::takeScratch(const QString &path)
{
    m_scratch = path;
    LeftoverFiles::remove(path);
    LeftoverFiles::note(path);
    QFile file(path);
    QString error;
    if (BackupFile::createPrivate(file, &error))
        return true;
    finish(false, error);
    return false;
}

void PostgresBackupEngine::runAside(std::function<bool(QString *)> work, std::function<void()> next)
{
    runOnWorker([this, work, next] {
        QString error;
        const bool ok = work(&error);
        QMetaObject::invokeMethod(this, [this, ok, error, next] {
            if (ok)
                next();
            else
                finish(false, error);
        }, Qt::QueuedConnection);
    });
}

QString PostgresBackupEngine::toolFolder()
{
    QStringList versions = QDir(u"/usr/lib/postgresql"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator collator;
    collator.setNumericMode(true);
    std::sort(versions.begin(), versions.end(), collator);
    while (!versions.isEmpty()) {
        const QString bin = u"/usr/lib/postgresql/"_s + versions.takeLast() + u"/bin"_s;
        if (QFileInfo(bin + u"/pg_dump"_s).isExecutable())
            return bin;
    }
    return {};
}

QString PostgresBackupEngine::toolPath(const QString &name)
{
    const QString folder = toolFolder();
    if (!folder.isEmpty())
        return folder + u'/' + name;
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? name : found;
}

QString PostgresBackupEngine::databaseLabel() const
{
    return u"%1（服务器 %2）"_s.arg(m_settings.database, m_settings.dataSource);
}

bool PostgresBackupEngine::testConnection(Database *connection, QString *error)
{
    Database database = Database::open(m_settings, QString(), error);
    if (!database.isValid())
        return false;
    bool known = false;
    Sql::scalar(database, u"select count(*) from corvane_schema"_s, {}, error, &known);
    if (!known) {
        *error = u"这不是本系统的数据库。"_s;
        database.close();
        return false;
    }
    if (connection)
        *connection = database;
    else
        database.close();
    return true;
}

QStringList PostgresBackupEngine::connectionArguments() const
{
    QStringList arguments { u"--host="_s + m_settings.host() };
    if (m_settings.port() > 0)
        arguments << u"--port="_s + QString::number(m_settings.port());
    if (!m_settings.userId.isEmpty())
        arguments << u"--username="_s + m_settings.userId;
    arguments << u"--no-password"_s;
    return arguments;
}

QString PostgresBackupEngine::conninfoDatabase() const
{
    // As a connection string the name is taken literally, whatever characters it holds.
    return u"--dbname=dbname="_s + quotedConninfoValue(m_settings.database);
}

void PostgresBackupEngine::runTool(const QString &name, const QStringList &arguments,
    const QString &failurePrefix, Next next, Sink sink, std::function<void()> started)
{
    auto *process = new QProcess(this);
    endWithThisProgram(*process);
    if (started)
        connect(process, &QProcess::started, this, started);
    m_process = process;
    m_toolErrors.clear();
    m_pendingErrorText.clear();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"PGPASSWORD"_s);
    if (!m_settings.password.isEmpty())
        environment.insert(u"PGPASSWORD"_s, m_settings.password);
    environment.insert(u"PGCONNECT_TIMEOUT"_s, u"10"_s);
    environment.insert(u"LC_MESSAGES"_s, u"C"_s);
    process->setProcessEnvironment(environment);

    connect(process, &QProcess::readyReadStandardError, this, [this, process] {
        takeErrorLines(process->readAllStandardError());
    });
    // The sink's refusal, once given: the tool is stopped and the job fails with it.
    auto sinkError = std::make_shared<QString>();
    if (sink) {
        connect(process, &QProcess::readyReadStandardOutput, this, [process, sink, sinkError] {
            if (sinkError->isEmpty() && !sink(process->readAllStandardOutput(), sinkError.get()))
                process->kill();
        });
    }
    connect(process, &QProcess::errorOccurred, this, [this, process, name](QProcess::ProcessError problem) {
        if (problem != QProcess::FailedToStart)
            return;
        m_process = nullptr;
        process->deleteLater();
        finish(false, u"无法启动 %1（请安装 PostgreSQL 客户端程序）。"_s.arg(name));
    });
    connect(process, &QProcess::finished, this,
        [this, process, failurePrefix, next, sink, sinkError](int exitCode, QProcess::ExitStatus status) {
            takeErrorLines(process->readAllStandardError() + "\n");
            QByteArray output = process->readAllStandardOutput();
            m_process = nullptr;
            process->deleteLater();
            if (sink && sinkError->isEmpty() && !sink(output, sinkError.get()))
                process->kill();
            if (!sinkError->isEmpty()) {
                finish(false, *sinkError);
                return;
            }
            if (sink)
                output.clear();
            if (status != QProcess::NormalExit || exitCode != 0) {
                const QString reason = m_toolErrors.isEmpty() ? u"退出码 %1"_s.arg(exitCode) : m_toolErrors.join(u'\n');
                finish(false, failurePrefix + reason);
                return;
            }
            next(output);
        });
    process->start(toolPath(name), arguments);
}

void PostgresBackupEngine::takeErrorLines(const QByteArray &text)
{
    m_pendingErrorText += text;
    const qsizetype end = m_pendingErrorText.lastIndexOf('\n');
    if (end < 0)
        return;
    const QByteArray complete = m_pendingErrorText.left(end);
    m_pendingErrorText.remove(0, end + 1);
    for (const QByteArray &raw : complete.split('\n')) {
        const QString line = QString::fromLocal8Bit(raw).trimmed();
        if (line.isEmpty())
            continue;
        if (m_noted)
            reached(Step::RestoreSaid, line);
        if (!m_progressMarker.isEmpty() && line.contains(m_progressMarker)) {
            ++m_done;
            emit progressed(m_done, std::max(m_total, m_done));
        } else if (line.contains(u"error:"_s) || line.contains(u"FATAL:"_s) || line.contains(u"ERROR:"_s)
                   || line.contains(u"DETAIL:"_s)) {
            m_toolErrors << line;
        }
    }
}

bool PostgresBackupEngine::countOnServer(const QString &statement, qint64 *count)
{
    QString error;
    Database database = Database::open(m_settings, QString(), &error);
    if (!database.isValid()) {
        finish(false, u"无法连接数据库：%1"_s.arg(error));
        return false;
    }
    bool ok = false;
    *count = Sql::scalar(database, statement, {}, &error, &ok).toLongLong();
    database.close();
    if (!ok)
        finish(false, error);
    return ok;
}

void PostgresBackupEngine::startBackup(const QString &file)
{
    if (!begin())
        return;
    if (const QString refusal = BackupFile::targetRefusal(file); !refusal.isEmpty()) {
        finish(false, refusal);
        return;
    }
    if (!countOnServer(
            u"select count(*) from pg_catalog.pg_tables where schemaname not in ('pg_catalog', 'information_schema')"_s,
            &m_total))
        return;
    m_done = 0;
    emit progressed(0, m_total);

    // A backup holds what the database holds, password hashes too: it is its owner's alone from the
    // start (it is created so, and written into as it is).
    const QString temporary = file + u'.' + QString::number(QCoreApplication::applicationPid()) + u".part"_s;
    if (!takeScratch(temporary))
        return;
    m_progressMarker = u"dumping contents of table"_s;
    // pg_dump writes to its standard output and the file is written here, hashed on the way: the
    // seal needs no second pass over it. (The archive then carries no table of data offsets,
    // as one written to a pipe never does; pg_restore reads it through either way.)
    auto out = std::make_shared<QFile>(temporary);
    if (!out->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        finish(false, u"无法写入文件 %1：%2"_s.arg(temporary, out->errorString()));
        return;
    }
    auto hash = std::make_shared<StreamingHash>();
    runTool(u"pg_dump"_s,
        connectionArguments() + QStringList { u"--format=custom"_s, u"--verbose"_s, conninfoDatabase() },
        u"pg_dump 出错：\n"_s,
        [this, temporary, file, out, hash](const QByteArray &) {
            out->close();
            runAside(
                [temporary, file, hash](QString *error) {
                    const qint64 size = hash->size();
                    // In one step: until the rename the old file stays whole under its name.
                    return BackupFile::seal(temporary, size, hash->result(), error)
                        && BackupFile::putInPlace(temporary, file, error);
                },
                [this] { finish(true, {}); });
        },
        [out, hash, temporary](const QByteArray &piece, QString *error) {
            if (piece.isEmpty())
                return true;
            if (int errorNumber = 0; !BackupFile::writeAt(out->handle(), hash->size(), piece, &errorNumber)) {
                *error = BackupFile::writeFailure(temporary, errorNumber);
                return false;
            }
            hash->add(piece);
            return true;
        });
}

void PostgresBackupEngine::startRestore(const QString &file)
{
    if (!begin())
        return;
    if (const QString refusal = BackupFile::fileRefusal(file); !refusal.isEmpty()) {
        finish(false, refusal);
        return;
    }
    // From here to its end the restore holds the database against other restores.
    if (!guardRestore())
        return;
    m_restoring = file;
    m_progressMarker.clear();
    emit progressed(0, 0);
    // The tools read a copy of the payload of our own, checked against the file's checksum on the
    // way, so that what was checked is what is restored.
    const QString copy = QDir::tempPath() + u"/tallisk-"_s + QFileInfo(file).fileName() + u'.'
        + QString::number(QCoreApplication::applicationPid()) + u".restore"_s;
    m_scratch = copy;
    LeftoverFiles::remove(copy);
    LeftoverFiles::note(copy);
    auto seal = std::make_shared<BackupFile::Seal>(BackupFile::Seal::Missing);
    runAside([this, file, copy, seal](QString *error) {
        return BackupFile::copyChecked(file, copy, customArchiveFormat(), seal.get(),
            [this](qint64 done, qint64 total) { reportProgress(done, total); }, error);
    }, [this, copy, seal] {
        if (*seal == BackupFile::Seal::Missing)
            addNotice(BackupFile::unverifiedWarning());
        runTool(u"pg_restore"_s, QStringList { u"--list"_s, copy }, u"这不是本系统数据库的备份：\n"_s,
            [this, copy](const QByteArray &listing) { restoreListed(copy, listing); });
    });
}

void PostgresBackupEngine::restoreListed(const QString &file, const QByteArray &listing)
{
    bool hasSchemaTable = false;
    const int tables = tablesListed(listing, &hasSchemaTable);
    if (!hasSchemaTable) {
        finish(false, checkSchemaVersions({}, false));
        return;
    }
    runTool(u"pg_restore"_s,
        QStringList { u"--data-only"_s, u"--table=corvane_schema"_s, u"--file=-"_s, file },
        u"这不是本系统数据库的备份：\n"_s,
        [this, file, tables](const QByteArray &rows) { restoreChecked(file, rows, tables); });
}

void PostgresBackupEngine::restoreChecked(const QString &file, const QByteArray &schemaRows, int tables)
{
    if (const QString refusal = checkSchemaVersions(versionsFromCopy(schemaRows), true); !refusal.isEmpty()) {
        finish(false, refusal);
        return;
    }
    // The other sessions, less the restore's own and the server's background workers.
    QList<QVariantMap> sessions;
    QString error;
    if (!Sql::rows(m_guard,
            u"select count(*) as others, count(*) filter (where application_name = 'pg_restore') "
            "as restoring from pg_stat_activity where datname = current_database() "
            "and pid <> pg_backend_pid() and backend_type = 'client backend'"_s,
            {}, &sessions, &error)) {
        finish(false, u"无法连接数据库：%1"_s.arg(error));
        return;
    }
    const qint64 others = sessions.value(0).value(u"others"_s).toLongLong();
    if (sessions.value(0).value(u"restoring"_s).toLongLong() > 0) {
        finish(false, anotherRestore());
        return;
    }
    if (others > 0) {
        finish(false,
            u"数据库 %1 正被其他 %2 个连接使用（如正在运行的 Corvane），请先关闭它们再恢复。"_s.arg(m_settings.database)
                .arg(others));
        return;
    }
    // What tells the database before the restore from the restored one, should the tool be killed
    // while pg_restore runs.
    const qint64 schemaTable = ServerRestoreNote::schemaTableId(m_guard, &error);
    if (schemaTable < 0) {
        finish(false, u"无法读取数据库：%1"_s.arg(error));
        return;
    }
    ServerRestoreNote::write(m_settings, m_restoring, schemaTable);
    m_noted = true;
    m_total = tables;
    m_done = 0;
    m_progressMarker = u"processing data for table"_s;
    emit progressed(0, m_total);
    runTool(
        u"pg_restore"_s,
        connectionArguments()
            + QStringList { u"--clean"_s, u"--if-exists"_s, u"--single-transaction"_s, u"--verbose"_s,
                conninfoDatabase(), file },
        u"pg_restore 出错，数据库未被改动：\n"_s,
        [this](const QByteArray &) {
            reached(Step::RestoreEnded);
            finish(true, {});
        },
        {}, [] { reached(Step::RestoreStarted); });
}

QString PostgresBackupEngine::anotherRestore() const
{
    return u"数据库 %1 正在被恢复：服务器上有一个 pg_restore 连着它"
           "（另一个程序的恢复，或刚被中断的恢复还在结束），请等它结束后再恢复。"_s.arg(m_settings.database);
}
