/*
 * Creates filesystem objects that are not regular files at a path through POSIX calls chosen by a
 * kind string, and renders what lstat finds there as text that a test can compare before and after
 * a job. make reports failure with the errno text. describe never follows the path itself; for a
 * link it opens the target to append its contents, and for a folder it lists the entries.
 */
#include "tests/backup/nonregularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace NonRegularFile {

bool make(const QString &kind, const QString &path, QString *why)
{
    const QByteArray name = QFile::encodeName(path);
    // Stays -1 for an unrecognised kind, so make reports failure.
    int result = -1;
    if (kind == u"pipe") {
        result = ::mkfifo(name.constData(), 0600);
    } else if (kind == u"link to file") {
        QFile target(path + u"-target"_s);
        // The target is written before the link is made, so the link points at a regular file
        // holding exactly four bytes.
        if (!target.open(QIODevice::WriteOnly) || target.write("kept") != 4) {
            *why = target.errorString();
            return false;
        }
        result = ::symlink(QFile::encodeName(target.fileName()).constData(), name.constData());
    } else if (kind == u"link to nowhere") {
        result = ::symlink(QFile::encodeName(path + u"-nowhere"_s).constData(), name.constData());
    } else if (kind == u"device") {
        result = ::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3));
    } else if (kind == u"folder") {
        result = ::mkdir(name.constData(), 0700);
    }
    if (result != 0)
        *why = kind + u": "_s + QString::fromLocal8Bit(std::strerror(errno));
    return result == 0;
}

QString describe(const QString &path)
{
    struct stat status {};
    // lstat rather than stat, so a link is described as a link and a dangling one still counts as
    // something.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return u"nothing"_s;
    // The mode in octal shows the type and permission bits, and the inode and device tell a
    // replaced object from the same one.
    QString text
        = u"mode %1 inode %2 device %3"_s.arg(status.st_mode, 0, 8).arg(status.st_ino).arg(status.st_rdev);
    if (S_ISLNK(status.st_mode)) {
        const QString target = QFile::symLinkTarget(path);
        QFile pointed(target);
        text += u" to "_s + target
            + (pointed.open(QIODevice::ReadOnly) ? u" holding "_s + QString::fromLatin1(pointed.readAll())
                                                 : u" (nothing there)"_s);
    }
    // System adds special files and broken links to the listing.
    if (S_ISDIR(status.st_mode))
        text += u" with "_s
            + QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).join(u',');
    return text;
}

} // namespace NonRegularFile
