#pragma once

#include <QString>

#include <functional>

class QFile;

// The format of a Tallisk backup file, and the owner-only files a backup or a restore writes.
//
// A backup file is the database's own backup, unchanged (an SQLite database file, or a pg_dump
// archive in custom format: the payload), followed by a trailer of 112 ASCII bytes that proves the
// payload whole:
//
//   offset  length  content
//        0      16  "TALLISK-BACKUP1\n"
//       16      16  the payload's length in bytes, 16 decimal digits with leading zeros
//       32      64  the SHA-256 of the payload, lower-case hexadecimal
//       96      16  "TALLISK-BACKUP1\n" again
//
// `tail -c 112 x.dat` shows the trailer and `head -c <length> x.dat | sha256sum` checks a backup by
// hand. A restore copies the payload into a file of its own while it hashes it, compares the hash
// with the trailer and only then works on the copy, so what is checked is what is used. The marker
// is written twice so that no single damaged byte can make a sealed file look unsealed. A file
// without any trailer is a backup of an earlier version: it is still accepted after the database's
// own checks, with a warning that it cannot be verified.
namespace BackupFile {

inline constexpr qint64 TrailerSize = 112;

enum class Seal {
    Present, // a whole trailer: the payload's hash can be checked
    Missing, // no trailer: a backup of an earlier version, or no backup at all
    Damaged, // a trailer that is cut short or changed
};

// done of total bytes.
using Progress = std::function<void(qint64 done, qint64 total)>;

// What the end of the file says; reads only its last bytes. Missing for a file that cannot be read.
Seal sealOf(const QString &path);

// Appends the trailer for the file's whole present content and flushes the file to the disk.
bool seal(const QString &path, const Progress &progress, QString *error);
// Appends the trailer for a payload hashed while it was written (its length and raw SHA-256),
// after checking that the file holds exactly that many bytes, and flushes the file to the disk.
bool seal(const QString &path, qint64 payloadSize, const QByteArray &digest, QString *error);

// What every payload of one kind of database looks like, for the checks made before a byte of it
// is copied.
struct PayloadFormat
{
    // Its first bytes.
    QByteArray head;
    // Its last bytes, where the format fixes them (empty: nothing known). A file without a whole
    // trailer that ends in the first bytes of the trailer's marker instead is a trailer cut short.
    QByteArray end;
    // Checks what the payload's first bytes (up to HeadCheckSize) say of its form and size against
    // the size it has; the reason of a refusal, or empty. path names the file in the reason.
    std::function<QString(const QString &path, const QByteArray &first, qint64 size)> headCheck;
    // A cheap look into the payload of the file at path (which is the payload whole: it has no
    // trailer) after the head passed, reading only a few of its pages; the reason of a refusal, or
    // empty. None when it is not set.
    std::function<QString(const QString &path)> contentCheck;
};

// How many of a payload's first bytes headCheck is given (fewer when the payload is shorter): the
// largest page an SQLite file can have, so that its whole first page is there.
inline constexpr qint64 HeadCheckSize = 65536;

// The reason, in the operator's words, that the file at path is not a backup of this system's
// database ("… 不是本系统数据库的备份（格式不符），数据库未被改动。").
QString formatRefusal(const QString &path);

// Why path cannot be restored from before anything is read (it is missing, or it is a folder, a
// pipe or a device); empty for a regular file.
QString fileRefusal(const QString &path);

// Copies the payload of the backup file from into the new file to (created owner-only; it must not
// exist, or be an empty file of the owner's alone made for it by createPrivate()), hashing it on
// the way, and checks the hash against the trailer. Refused, with to removed and the reason in
// *error, when from is not a regular file, is empty or cannot be read, when its trailer is damaged
// or cut short, when its payload is not of the format given or not of the size its head says, when
// the folder of to has not the room for it (these before anything is copied), when it cannot be
// written there (for want of room: outOfRoom()), or when its hash differs. *found says whether the
// file carried a trailer (Present) or none (Missing).
bool copyChecked(const QString &from, const QString &to, const PayloadFormat &format, Seal *found,
    const Progress &progress, QString *error);

// Creates path as a new file open for writing, readable and writable by its owner only from its
// creation; fails when the file exists.
bool createPrivate(QFile &file, QString *error);

// Writes all of data at offset into the open file handle. False when the system refused it or
// wrote less than asked (as a full disk does), with the system's error number in *errorNumber
// (0 for a write cut short without one).
bool writeAt(int handle, qint64 offset, QByteArrayView data, int *errorNumber);

// Whether a write that failed with this error number (0: cut short) failed for want of room: the
// disk or the owner's quota is full, or the file grew past what the file system (or the process)
// allows a file.
bool isOutOfRoom(int errorNumber);

// Why a file in folder could not be written for want of room, in the operator's words; the caller
// says what it means for the job ("…，备份没有完成。").
QString outOfRoom(const QString &folder);

// Why the file at path could not be written: outOfRoom() for want of room, else the system's
// reason ("无法写入文件 …：…").
QString writeFailure(const QString &path, int errorNumber);

// Renames from to to, replacing an existing to in one step.
bool replace(const QString &from, const QString &to, QString *error);

// Why path cannot take a backup, before anything is written: it is a folder, a pipe, a device or
// a symbolic link (which a backup renamed into place would replace by a file, or write into);
// empty for a regular file, a name not taken, or a path that cannot be looked at (the write then
// says why).
QString targetRefusal(const QString &path);
// Puts the finished backup from in the place of to in one step, as the last act of a backup, after
// looking at to once more: refused with targetRefusal() when to has become anything but a regular
// file since the backup began (from is left for the caller to remove). A name that was free is
// taken only while it still is. The reason of a failure is in the operator's words in *error.
bool putInPlace(const QString &from, const QString &to, QString *error);
// For tests: called with to as putInPlace() begins, on the job's thread; empty for none.
void setPutInPlaceHook(std::function<void(const QString &to)> hook);

// The warning for a backup that carries no trailer.
QString unverifiedWarning();

} // namespace BackupFile
