#include "backup/leftoverfiles.h"

#include "backup/serverrestorenote.h"
#include "platform/db/restoreswap.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

QString s_notesFolder;

const QStringList &companionSuffixes()
{
    static const QStringList suffixes { QString(), u"-journal"_s, u"-wal"_s, u"-shm"_s };
    return suffixes;
}

// The process a temporary file's name belongs to, 0 when the name does not follow the rule. A folder
// is scanned with the narrower rule of the names the tool itself gives: a backup's "<name>.dat" or
// a live database's "<name>.db" before the process id.
qint64 ownerOf(const QString &fileName, bool narrow)
{
    static const QRegularExpression any(u"^.+\\.(\\d+)\\.(?:part|restore)(?:-journal|-wal|-shm)?$"_s);
    static const QRegularExpression ours(
        u"^.+(?:\\.dat\\.(\\d+)\\.part|\\.db\\.(\\d+)\\.restore)(?:-journal|-wal|-shm)?$"_s);
    const QRegularExpressionMatch match = (narrow ? ours : any).match(fileName);
    if (!match.hasMatch())
        return 0;
    return (match.captured(1).isEmpty() ? match.captured(2) : match.captured(1)).toLongLong();
}

QString notePath(const QString &path)
{
    const QByteArray key
        = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return LeftoverFiles::notesFolder() + u'/' + QString::number(QCoreApplication::applicationPid()) + u'-'
        + QString::fromLatin1(key) + u".note"_s;
}

void removeWithCompanions(const QString &path, QStringList *removed)
{
    // A restore's copy may hold the only copy of a database when the restore was killed in its
    // swap: RestoreSwap settles it, nothing removes it here.
    if (RestoreSwap::holdsData(path))
        return;
    for (const QString &suffix : companionSuffixes()) {
        if (QFile::remove(path + suffix) && removed)
            removed->append(path + suffix);
    }
}

} // namespace

namespace LeftoverFiles {

QString notesFolder()
{
    if (!s_notesFolder.isEmpty())
        return s_notesFolder;
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + u"/unfinished"_s;
}

void setNotesFolder(const QString &folder)
{
    s_notesFolder = folder;
}

void note(const QString &path)
{
    // A note that cannot be written only means the file is not found again after a kill; the job
    // itself goes on.
    if (!QDir().mkpath(notesFolder()))
        return;
    QFile file(notePath(path));
    if (file.open(
            QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        file.write(QFileInfo(path).absoluteFilePath().toUtf8());
}

void remove(const QString &path)
{
    removeWithCompanions(path, nullptr);
    forget(path);
}

void forget(const QString &path)
{
    QFile::remove(notePath(path));
}

QStringList removeStale(const QStringList &folders)
{
    QStringList removed;
    const QDir notes(notesFolder());
    const QFileInfoList noteFiles = notes.entryInfoList({ u"*.note"_s }, QDir::Files);
    for (const QFileInfo &noteFile : noteFiles) {
        const qint64 pid = noteFile.fileName().section(u'-', 0, 0).toLongLong();
        if (!RestoreSwap::processEnded(pid))
            continue;
        QFile file(noteFile.absoluteFilePath());
        const QString path = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        file.close();
        if (!path.isEmpty() && ownerOf(QFileInfo(path).fileName(), false) == pid)
            removeWithCompanions(path, &removed);
        QFile::remove(noteFile.absoluteFilePath());
    }
    static const QRegularExpression companion(u"-(?:journal|wal|shm)$"_s);
    for (const QString &folder : folders) {
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
        for (const QFileInfo &file : files) {
            const QString copy = file.absoluteFilePath().remove(companion);
            if (RestoreSwap::processEnded(ownerOf(file.fileName(), true)) && !RestoreSwap::holdsData(copy)
                && QFile::remove(file.absoluteFilePath()))
                removed.append(file.absoluteFilePath());
        }
    }
    return removed;
}

QStringList settleAtStart(const QStringList &folders)
{
    QStringList messages;
    for (const QString &folder : folders) {
        const QList<RestoreSwap::Outcome> outcomes = RestoreSwap::settleFolder(folder);
        for (const RestoreSwap::Outcome &outcome : outcomes)
            messages << outcome.message();
    }
    removeStale(folders);
    messages << ServerRestoreNote::settle();
    return messages;
}

} // namespace LeftoverFiles
