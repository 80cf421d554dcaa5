#include "platform/db/restoreswap.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

std::function<void(RestoreSwap::Step)> s_stepHook;
bool s_exchangeAllowed = true;

// A file as the file system knows it, whatever its name: renames and links keep it.
struct FileId
{
    quint64 device = 0;
    quint64 inode = 0;
    bool exists() const { return inode != 0; }
    bool operator==(const FileId &other) const = default;
    QString text() const { return QString::number(device) + u':' + QString::number(inode); }
    static FileId parse(const QString &text)
    {
        FileId id;
        id.device = text.section(u':', 0, 0).toULongLong();
        id.inode = text.section(u':', 1, 1).toULongLong();
        return id;
    }
};

FileId idOf(const QString &path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return { quint64(status.st_dev), quint64(status.st_ino) };
}

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Makes the names changed in a folder last through a power cut, not only through a kill.
void syncFolder(const QString &folder)
{
    const int handle = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (handle < 0)
        return;
    ::fsync(handle);
    ::close(handle);
}

QString planPathFor(const QString &livePath, qint64 pid)
{
    return livePath + u'.' + QString::number(pid) + u".swap"_s;
}

struct Plan
{
    QString path;
    qint64 pid = 0;
    QString copyPath;
    QString keptPath;
    FileId oldId;
    FileId newId;
};

bool writePlan(const Plan &plan, QString *error)
{
    QFile file(plan.path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *error = file.errorString();
        return false;
    }
    const QString text = u"copy="_s + QFileInfo(plan.copyPath).fileName() + u"\nkept="_s
        + QFileInfo(plan.keptPath).fileName() + u"\nold="_s + plan.oldId.text() + u"\nnew="_s + plan.newId.text()
        + u'\n';
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        *error = file.errorString();
        file.close();
        QFile::remove(plan.path);
        return false;
    }
    file.close();
    syncFolder(QFileInfo(plan.path).absolutePath());
    return true;
}

// A plan is read whole or not at all: one that lacks a line was never acted on (it is written and
// flushed before any name changes).
bool readPlan(const QString &path, qint64 pid, Plan *plan)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString folder = QFileInfo(path).absolutePath();
    QHash<QString, QString> values;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts))
        values.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    const QStringList keys { u"copy"_s, u"kept"_s, u"old"_s, u"new"_s };
    for (const QString &key : keys) {
        const QString value = values.value(key);
        if (value.isEmpty() || value.contains(u'/'))
            return false;
    }
    plan->path = path;
    plan->pid = pid;
    plan->copyPath = folder + u'/' + values.value(u"copy"_s);
    plan->keptPath = folder + u'/' + values.value(u"kept"_s);
    plan->oldId = FileId::parse(values.value(u"old"_s));
    plan->newId = FileId::parse(values.value(u"new"_s));
    return plan->oldId.exists() && plan->newId.exists();
}

void removeDatabaseFile(const QString &path)
{
    for (const QString &suffix : { QString(), u"-journal"_s, u"-wal"_s, u"-shm"_s })
        QFile::remove(path + suffix);
}

// "<live>.<pid>.<suffix>" files beside livePath: pid -> path.
QMap<qint64, QString> ofProcesses(const QString &livePath, const QString &suffix)
{
    QMap<qint64, QString> found;
    const QFileInfo live(livePath);
    const QRegularExpression rule(
        u"^"_s + QRegularExpression::escape(live.fileName()) + u"\\.(\\d+)\\."_s + suffix + u'$');
    const QStringList names = live.dir().entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = rule.match(name);
        if (match.hasMatch())
            found.insert(match.captured(1).toLongLong(), live.dir().filePath(name));
    }
    return found;
}

RestoreSwap::Outcome inPieces(const QString &livePath)
{
    RestoreSwap::Outcome outcome;
    outcome.kind = RestoreSwap::Outcome::Kind::InPieces;
    outcome.livePath = livePath;
    outcome.pieces = RestoreSwap::piecesOf(livePath);
    return outcome;
}

// Finishes or undoes the swap of one plan; InPieces when the live name holds neither database.
RestoreSwap::Outcome settlePlan(const Plan &plan, const QString &livePath)
{
    using Kind = RestoreSwap::Outcome::Kind;
    RestoreSwap::Outcome outcome;
    outcome.livePath = livePath;
    const FileId live = idOf(livePath);
    if (live.exists() && live == plan.newId) {
        // The swap happened: what is left is to give the replaced database its kept name.
        QString kept = plan.keptPath;
        if (idOf(plan.copyPath) == plan.oldId) {
            if (idOf(kept).exists())
                kept = RestoreSwap::keptPathFor(livePath);
            if (std::rename(native(plan.copyPath).constData(), native(kept).constData()) != 0)
                return inPieces(livePath);
        } else if (idOf(kept) != plan.oldId) {
            kept.clear();
        }
        syncFolder(QFileInfo(livePath).absolutePath());
        QFile::remove(plan.path);
        outcome.kind = Kind::Finished;
        outcome.keptPath = kept;
        return outcome;
    }
    if (live.exists() && live == plan.oldId) {
        // The swap did not happen: the copy goes, and so does a second link of the live database.
        if (idOf(plan.copyPath) == plan.newId)
            removeDatabaseFile(plan.copyPath);
        if (idOf(plan.keptPath) == plan.oldId)
            QFile::remove(plan.keptPath);
        syncFolder(QFileInfo(livePath).absolutePath());
        QFile::remove(plan.path);
        outcome.kind = Kind::Undone;
        return outcome;
    }
    return inPieces(livePath);
}

} // namespace

namespace RestoreSwap {

bool processEnded(qint64 pid)
{
    // Signal 0 only asks whether the process exists.
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max() && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

void setStepHook(std::function<void(Step)> hook)
{
    s_stepHook = std::move(hook);
}

void reached(Step step)
{
    if (s_stepHook)
        s_stepHook(step);
}

void setExchangeAllowed(bool allowed)
{
    s_exchangeAllowed = allowed;
}

QString keptPathFor(const QString &livePath)
{
    const QString stem = livePath + u'.' + QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    QString path = stem + u".bak"_s;
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = stem + u'-' + QString::number(n) + u".bak"_s;
    return path;
}

bool swap(const QString &copyPath, const QString &livePath, const QString &keptPath, QString *error)
{
    Plan plan;
    plan.pid = QCoreApplication::applicationPid();
    plan.path = planPathFor(livePath, plan.pid);
    plan.copyPath = copyPath;
    plan.keptPath = keptPath;
    plan.oldId = idOf(livePath);
    plan.newId = idOf(copyPath);
    if (!plan.oldId.exists() || !plan.newId.exists()) {
        *error = u"找不到要交换的文件。"_s;
        return false;
    }
    QFile::remove(plan.path);
    if (!writePlan(plan, error))
        return false;
    reached(Step::PlanWritten);
    const QString folder = QFileInfo(livePath).absolutePath();

    bool exchanged = false;
    if (s_exchangeAllowed) {
        exchanged = ::renameat2(AT_FDCWD, native(copyPath).constData(), AT_FDCWD, native(livePath).constData(),
                        RENAME_EXCHANGE)
            == 0;
        // Any refusal (a file system or kernel without the exchange) leaves both names as they
        // were: the link and rename way below is taken instead.
    }
    if (exchanged) {
        reached(Step::Exchanged);
        // The copy's name now holds the replaced database; it is never renamed over another file.
        // Should the rename fail, the plan stays, and the next start gives it its kept name.
        if (::renameat2(AT_FDCWD, native(copyPath).constData(), AT_FDCWD, native(keptPath).constData(),
                RENAME_NOREPLACE)
            != 0) {
            syncFolder(folder);
            return true;
        }
        reached(Step::KeptNamed);
    } else {
        if (::link(native(livePath).constData(), native(keptPath).constData()) != 0) {
            *error = systemError();
            QFile::remove(plan.path);
            return false;
        }
        reached(Step::KeptLinked);
        if (std::rename(native(copyPath).constData(), native(livePath).constData()) != 0) {
            *error = systemError();
            QFile::remove(keptPath);
            QFile::remove(plan.path);
            return false;
        }
        reached(Step::Replaced);
    }
    syncFolder(folder);
    QFile::remove(plan.path);
    reached(Step::PlanRemoved);
    return true;
}

QString Outcome::message() const
{
    switch (kind) {
    case Kind::Nothing:
        return {};
    case Kind::Finished:
        return keptPath.isEmpty()
            ? u"上次的恢复在替换数据库时被中断，现已完成：%1 是恢复后的数据库。"_s.arg(livePath)
            : u"上次的恢复在替换数据库时被中断，现已完成：%1 是恢复后的数据库，原数据库保留为 %2。"_s.arg(
                  livePath, keptPath);
    case Kind::Undone:
        return u"上次的恢复在替换数据库之前被中断，已撤销：%1 仍是恢复前的数据库，未被改动。"_s.arg(livePath);
    case Kind::InPieces:
        return u"数据库文件 %1 不存在：上次的恢复被中断，数据在以下文件中：\n%2\n程序不会新建空的数据库。"
                "请把其中要用的数据库文件改名为 %3 后再启动，或用 Tallisk 重新恢复。"_s.arg(
                    livePath, pieces.join(u'\n'), QFileInfo(livePath).fileName());
    }
    return {};
}

Outcome settle(const QString &livePath)
{
    Outcome outcome;
    outcome.livePath = livePath;
    const QMap<qint64, QString> plans = ofProcesses(livePath, u"swap"_s);
    for (auto it = plans.cbegin(); it != plans.cend(); ++it) {
        if (!processEnded(it.key()))
            continue;
        Plan plan;
        // A plan that cannot be read (cut short as it was written, or damaged) says nothing of which
        // file holds what: it and the copy are left as they are.
        if (!readPlan(it.value(), it.key(), &plan))
            continue;
        const Outcome settled = settlePlan(plan, livePath);
        if (settled.kind == Outcome::Kind::InPieces)
            return settled;
        outcome = settled;
    }
    const QMap<qint64, QString> copies = ofProcesses(livePath, u"restore"_s);
    for (auto it = copies.cbegin(); it != copies.cend(); ++it) {
        if (!processEnded(it.key()))
            continue;
        if (!QFileInfo::exists(livePath))
            return inPieces(livePath);
        // Without a plan the copy never reached the swap: the live database is the one from before.
        if (QFileInfo::exists(planPathFor(livePath, it.key())))
            continue;
        removeDatabaseFile(it.value());
        if (outcome.kind == Outcome::Kind::Nothing)
            outcome.kind = Outcome::Kind::Undone;
    }
    if (!QFileInfo::exists(livePath) && !piecesOf(livePath).isEmpty())
        return inPieces(livePath);
    return outcome;
}

QList<Outcome> settleFolder(const QString &folder)
{
    static const QRegularExpression rule(u"^(.+\\.db)\\.\\d+\\.(?:swap|restore)$"_s);
    QStringList lives;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = rule.match(name);
        if (match.hasMatch() && !lives.contains(match.captured(1)))
            lives << match.captured(1);
    }
    QList<Outcome> outcomes;
    for (const QString &live : std::as_const(lives)) {
        const Outcome outcome = settle(QDir(folder).filePath(live));
        if (outcome.kind != Outcome::Kind::Nothing)
            outcomes << outcome;
    }
    return outcomes;
}

QStringList piecesOf(const QString &livePath)
{
    const QFileInfo live(livePath);
    if (live.exists())
        return {};
    const QRegularExpression rule(u"^"_s + QRegularExpression::escape(live.fileName())
        + u"\\.(?:\\d+\\.(?:restore|swap)|\\d{8}-\\d{6}(?:-\\d+)?\\.bak)$"_s);
    QStringList pieces;
    const QStringList names = live.dir().entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        if (rule.match(name).hasMatch())
            pieces << live.dir().filePath(name);
    }
    return pieces;
}

bool holdsData(const QString &copyPath)
{
    // Only a copy beside an embedded database ("<name>.db") is one of a swap.
    static const QRegularExpression rule(u"^(.+\\.db)\\.(\\d+)\\.restore$"_s);
    const QRegularExpressionMatch match = rule.match(copyPath);
    if (!match.hasMatch())
        return false;
    const QString livePath = match.captured(1);
    return !QFileInfo::exists(livePath) || QFileInfo::exists(planPathFor(livePath, match.captured(2).toLongLong()));
}

} // namespace RestoreSwap
