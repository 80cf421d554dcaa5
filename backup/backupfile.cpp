#include "backup/backupfile.h"

#include "backup/sha256.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr QByteArrayView Marker = "TALLISK-BACKUP1\n";
// Enough of the marker to recognise a trailer that was cut short or shifted.
constexpr QByteArrayView MarkerStem = "TALLISK";
constexpr qint64 ChunkSize = 4 << 20;

std::function<void(const QString &)> s_putInPlaceHook;

struct Trailer
{
    BackupFile::Seal seal = BackupFile::Seal::Missing;
    qint64 payloadSize = 0;
    QByteArray digest; // lower-case hexadecimal
    // No trailer, but the file ends in the first bytes of the marker (too few to be sure).
    bool endsInMarkerStart = false;
};

bool isDigits(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isLowerHex(QByteArrayView text)
{
    return std::all_of(
        text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

QByteArray trailerFor(qint64 payloadSize, const QByteArray &digest)
{
    return Marker.toByteArray() + QByteArray::number(payloadSize).rightJustified(16, '0') + digest.toHex()
        + Marker.toByteArray();
}

Trailer readTrailer(QFile &file)
{
    Trailer trailer;
    const qint64 size = file.size();
    // Twice the trailer's size, so that a trailer shifted by a cut is still seen.
    const qint64 tailSize = std::min<qint64>(size, 2 * BackupFile::TrailerSize);
    if (tailSize == 0 || !file.seek(size - tailSize))
        return trailer;
    const QByteArray tail = file.read(tailSize);
    if (tail.size() != tailSize)
        return trailer;
    if (tail.size() >= BackupFile::TrailerSize) {
        const QByteArrayView last = QByteArrayView(tail).last(BackupFile::TrailerSize);
        const QByteArrayView length = last.sliced(16, 16);
        const QByteArrayView digest = last.sliced(32, 64);
        if (last.first(16) == Marker && last.last(16) == Marker && isDigits(length) && isLowerHex(digest)
            && length.toLongLong() == size - BackupFile::TrailerSize) {
            trailer.seal = BackupFile::Seal::Present;
            trailer.payloadSize = length.toLongLong();
            trailer.digest = digest.toByteArray();
            return trailer;
        }
    }
    if (tail.contains(MarkerStem)) {
        trailer.seal = BackupFile::Seal::Damaged;
        return trailer;
    }
    for (qsizetype n = MarkerStem.size() - 1; n > 0; --n) {
        if (QByteArrayView(tail).endsWith(Marker.first(n))) {
            trailer.endsInMarkerStart = true;
            break;
        }
    }
    return trailer;
}

QString notAFile(const QString &path)
{
    return u"%1 不是文件（而是文件夹、管道或设备），不能用来恢复，数据库未被改动。"_s.arg(path);
}

QString notATarget(const QString &path)
{
    return u"%1 不是文件（而是文件夹、管道、设备或符号链接），不能用来存放备份，它没有被改动。"_s.arg(path);
}

// What is at path itself (a symbolic link is not followed): false when nothing is, or it cannot
// be looked at.
bool statAt(const QByteArray &path, struct stat *status)
{
    return ::lstat(path.constData(), status) == 0;
}

// Why the payload of an unsealed file is not of the format; empty when it is.
QString payloadRefusal(QFile &in, const QString &path, const BackupFile::PayloadFormat &format, qint64 total)
{
    if (!in.seek(0))
        return in.errorString();
    const QByteArray first = in.read(std::min(BackupFile::HeadCheckSize, total));
    if (!first.startsWith(format.head))
        return BackupFile::formatRefusal(path);
    if (!format.end.isEmpty()
        && (!in.seek(total - std::min<qint64>(total, format.end.size())) || in.read(format.end.size()) != format.end))
        return u"备份文件 %1 不完整或已损坏：它的结尾不是完整备份应有的结尾，数据库未被改动。"_s.arg(path);
    if (format.headCheck) {
        if (QString refusal = format.headCheck(path, first, total); !refusal.isEmpty())
            return refusal;
    }
    return format.contentCheck ? format.contentCheck(path) : QString();
}

} // namespace

namespace BackupFile {

Seal sealOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Seal::Missing;
    return readTrailer(file).seal;
}

bool seal(const QString &path, const Progress &progress, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = u"无法读取文件 %1：%2"_s.arg(path, file.errorString());
        return false;
    }
    // The payload goes to the disk while it is read back and hashed (from the system's cache):
    // the flush that sealing needs anyway then costs no time of its own.
    std::thread flush([handle = file.handle()] { ::fdatasync(handle); });
    const qint64 total = file.size();
    Sha256 hash;
    qint64 done = 0;
    bool read = true;
    while (done < total) {
        const QByteArray chunk = file.read(std::min(ChunkSize, total - done));
        if (chunk.isEmpty()) {
            read = false;
            break;
        }
        hash.add(chunk);
        done += chunk.size();
        if (progress)
            progress(done, total);
    }
    flush.join();
    if (!read) {
        *error = u"无法读取文件 %1：%2"_s.arg(path, file.errorString());
        return false;
    }
    file.close();
    return seal(path, total, hash.result(), error);
}

bool seal(const QString &path, qint64 payloadSize, const QByteArray &digest, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        *error = u"无法写入文件 %1：%2"_s.arg(path, file.errorString());
        return false;
    }
    if (file.size() != payloadSize) {
        *error = u"文件 %1 的长度与写入的不符。"_s.arg(path);
        return false;
    }
    int errorNumber = 0;
    if (!writeAt(file.handle(), payloadSize, trailerFor(payloadSize, digest), &errorNumber)) {
        *error = writeFailure(path, errorNumber);
        return false;
    }
    // A file system that allots its blocks late (a network or thin-provisioned one) may say only
    // now that it has no room.
    if (::fsync(file.handle()) != 0) {
        *error = writeFailure(path, errno);
        return false;
    }
    return true;
}

QString fileRefusal(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return u"找不到备份文件 %1。"_s.arg(path);
    if (!info.isFile())
        return notAFile(path);
    return {};
}

bool copyChecked(const QString &from, const QString &to, const PayloadFormat &format, Seal *found,
    const Progress &progress, QString *error)
{
    // Opening a pipe would wait for a writer, and a device may never end: neither is opened.
    if (const QString refusal = fileRefusal(from); !refusal.isEmpty()) {
        *error = refusal;
        return false;
    }
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = u"无法读取备份文件 %1：%2"_s.arg(from, in.errorString());
        return false;
    }
    // What was opened is what was looked at: a name changed in between is noticed.
    struct stat status {};
    if (::fstat(in.handle(), &status) != 0 || !S_ISREG(status.st_mode)) {
        *error = notAFile(from);
        return false;
    }
    if (in.size() == 0) {
        *error = u"备份文件 %1 是空的，数据库未被改动。"_s.arg(from);
        return false;
    }
    const Trailer trailer = readTrailer(in);
    // A format with a fixed end never ends in the marker's first letters: such a file is a
    // trailer cut short, not a backup made before the checksum.
    const bool cutShort = trailer.seal == Seal::Missing && trailer.endsInMarkerStart && !format.end.isEmpty();
    if (trailer.seal == Seal::Damaged || cutShort) {
        *error
            = u"备份文件 %1 已损坏：文件末尾的校验信息不完整或被改动（文件可能被截短或改写），数据库未被改动。"_s
                  .arg(from);
        return false;
    }
    *found = trailer.seal;
    const qint64 total = trailer.seal == Seal::Present ? trailer.payloadSize : in.size();

    // An unsealed file is checked by what its first and last bytes say before a byte is copied: a
    // large file that is no backup of this database is refused at once. (A sealed one is checked
    // by its checksum: a byte changed in its head is told as damage.)
    if (trailer.seal == Seal::Missing) {
        if (const QString refusal = payloadRefusal(in, from, format, total); !refusal.isEmpty()) {
            *error = refusal;
            return false;
        }
    }
    const QStorageInfo storage(QFileInfo(to).absolutePath());
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < total) {
        *error = u"磁盘空间不足：恢复需要在 %1 存放 %2 MB，那里只剩 %3 MB，数据库未被改动。"_s
                     .arg(QFileInfo(to).absolutePath())
                     .arg(double(total) / (1024.0 * 1024.0), 0, 'f', 1)
                     .arg(double(storage.bytesAvailable()) / (1024.0 * 1024.0), 0, 'f', 1);
        return false;
    }

    QFile out(to);
    // An empty file of the owner's alone that the caller made for the copy (to hold a lock on it
    // from before the copy begins) is written into; else the copy is a new file.
    const QFileInfo prepared(to);
    const bool own = prepared.isFile() && !prepared.isSymLink() && prepared.size() == 0
        && prepared.ownerId() == ::getuid()
        && (prepared.permissions()
               & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                   | QFileDevice::WriteUser))
            == QFileDevice::Permissions();
    if (own ? !out.open(QIODevice::WriteOnly) : !createPrivate(out, error)) {
        if (own)
            *error = u"无法写入文件 %1：%2"_s.arg(to, out.errorString());
        return false;
    }
    const auto fail = [&](const QString &reason) {
        *error = reason;
        out.close();
        QFile::remove(to);
        return false;
    };
    if (!in.seek(0))
        return fail(u"无法读取备份文件 %1：%2"_s.arg(from, in.errorString()));
    Sha256 hash;
    qint64 done = 0;
    while (done < total) {
        const QByteArray chunk = in.read(std::min(ChunkSize, total - done));
        if (chunk.isEmpty())
            return fail(u"无法读取备份文件 %1：%2"_s.arg(from, in.errorString()));
        hash.add(chunk);
        if (int errorNumber = 0; !writeAt(out.handle(), done, chunk, &errorNumber))
            return fail(isOutOfRoom(errorNumber)
                    ? outOfRoom(QFileInfo(to).absolutePath()) + u"数据库未被改动。"_s
                    : writeFailure(to, errorNumber));
        done += chunk.size();
        if (progress)
            progress(done, total);
    }
    if (trailer.seal == Seal::Present && hash.result().toHex() != trailer.digest)
        return fail(
            u"备份文件 %1 已损坏：它的内容与备份时记下的校验和（SHA-256）不符，数据库未被改动。"_s.arg(from));
    return true;
}

bool createPrivate(QFile &file, QString *error)
{
    // The mode is given to open() itself, so the file is never readable by others, not even empty.
    if (file.open(
            QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return true;
    *error = u"无法写入文件 %1：%2"_s.arg(file.fileName(), file.errorString());
    return false;
}

QString formatRefusal(const QString &path)
{
    return u"文件 %1 不是本系统数据库的备份（格式不符），数据库未被改动。"_s.arg(path);
}

bool writeAt(int handle, qint64 offset, QByteArrayView data, int *errorNumber)
{
    qint64 done = 0;
    while (done < data.size()) {
        const ssize_t wrote
            = ::pwrite(handle, data.data() + done, size_t(data.size() - done), off_t(offset + done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            // A write cut short is tried again for the rest, which then says why (ENOSPC, EFBIG).
            *errorNumber = wrote < 0 ? errno : 0;
            return false;
        }
        done += wrote;
    }
    return true;
}

bool isOutOfRoom(int errorNumber)
{
    return errorNumber == 0 || errorNumber == ENOSPC || errorNumber == EDQUOT || errorNumber == EFBIG;
}

QString outOfRoom(const QString &folder)
{
    return u"磁盘空间不足：文件夹 %1 已满，放不下这个文件"
           "（或那里的磁盘不能存放这么大的文件）。"_s.arg(folder);
}

QString writeFailure(const QString &path, int errorNumber)
{
    if (isOutOfRoom(errorNumber))
        return outOfRoom(QFileInfo(path).absolutePath());
    return u"无法写入文件 %1：%2"_s.arg(path, QString::fromLocal8Bit(std::strerror(errorNumber)));
}

bool replace(const QString &from, const QString &to, QString *error)
{
    std::error_code code;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), code);
    if (code && error)
        *error = QString::fromLocal8Bit(code.message());
    return !code;
}

QString targetRefusal(const QString &path)
{
    struct stat status {};
    if (statAt(QFile::encodeName(path), &status) && !S_ISREG(status.st_mode))
        return notATarget(path);
    return {};
}

bool putInPlace(const QString &from, const QString &to, QString *error)
{
    if (s_putInPlaceHook)
        s_putInPlaceHook(to);
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // rename() replaces whatever the name holds, a pipe, a device node or a link, by the backup;
    // a folder it refuses in the system's words. What is there now is looked at once more (the
    // name may have changed since the operator was asked); a name found free is taken only if it
    // still is, and is looked at again if something came meanwhile.
    int failure = 0;
    for (int look = 0; look < 2; ++look) {
        struct stat status {};
        const bool taken = statAt(target, &status);
        if (taken && !S_ISREG(status.st_mode)) {
            *error = notATarget(to);
            return false;
        }
        int result = taken
            ? ::rename(source.constData(), target.constData())
            : ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
        // A file system that cannot promise not to replace is given the plain rename.
        if (result != 0 && !taken && errno == EINVAL)
            result = ::rename(source.constData(), target.constData());
        if (result == 0)
            return true;
        failure = errno;
        if (taken || failure != EEXIST)
            break;
    }
    *error = u"无法写入文件 %1：%2"_s.arg(to, QString::fromLocal8Bit(std::strerror(failure)));
    return false;
}

void setPutInPlaceHook(std::function<void(const QString &to)> hook)
{
    s_putInPlaceHook = std::move(hook);
}

QString unverifiedWarning()
{
    return u"注意：这个备份文件没有校验和（较早版本的 Tallisk 所做的备份没有），无法验证它是否完好。"_s;
}

} // namespace BackupFile
