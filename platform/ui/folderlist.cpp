/*
 * A tree of folders showing the path from the current folder's volume root down to the current
 * folder, one row per level, with the current folder's sub-folders nested under the deepest row.
 * setFolder() checks a path, stores it cleaned and absolute, rebuilds every row through fill(),
 * then points the followed file and drive lists at it and emits folderChanged. follow() connects a
 * drive list's choice to setDrive() and brings both followers up to date when a folder is already
 * set. createFolder() and refresh() rebuild the rows in place, and createFolder() reports its
 * failures through Prompt::message.
 */
#include "platform/ui/folderlist.h"

#include "platform/ui/drivelist.h"
#include "platform/ui/filelist.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace {

// Each row keeps its full path under this role, so entering a row never rebuilds a path from its
// displayed text.
constexpr int PathRole = Qt::UserRole;

} // namespace

FolderList::FolderList(QWidget *parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(Twips::toPixels(180));
    // Any row, whether an ancestor or a child, is entered through setFolder(), which ignores a
    // path it cannot read.
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        if (item)
            setFolder(item->data(0, PathRole).toString());
    });
}

// For example, "/" and "tmp" give "/tmp", while "/home" and "tmp" give "/home/tmp"; a root that
// already ends in a slash does not get a second one.
QString FolderList::childPath(const QString &folder, const QString &name)
{
    if (folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

void FolderList::follow(DriveList *drives, FileList *files)
{
    m_drives = drives;
    m_files = files;
    if (m_drives) {
        // When setDrive() fails, the drive list is pointed back at the current folder's drive so
        // it does not show a drive the lists never moved to. Before the first folder there is
        // nothing to point it back at.
        connect(m_drives, &DriveList::driveChosen, this, [this](const QString &rootPath) {
            // A drive that cannot be read is ignored: the lists stay where they were.
            if (!setDrive(rootPath) && !m_folder.isEmpty())
                m_drives->showDriveOf(m_folder);
        });
    }
    // Without a folder the followers are left as they are; they catch up on the first successful
    // setFolder().
    if (!m_folder.isEmpty()) {
        if (m_drives)
            m_drives->showDriveOf(m_folder);
        if (m_files)
            m_files->showFolder(m_folder);
    }
}

QString FolderList::folder() const
{
    return m_folder;
}

bool FolderList::setFolder(const QString &path)
{
    const QFileInfo info(path);
    // The folder must be searchable as well as readable so its entries can be listed. On rejection
    // the folder, the rows and the followers are untouched and no signal is sent.
    if (path.isEmpty() || !info.isDir() || !info.isReadable() || !info.isExecutable())
        return false;
    // Cleaning makes the stored path match the cleaned root in fill(), so "/home/a/../b/" is
    // stored as "/home/b".
    m_folder = QDir::cleanPath(info.absoluteFilePath());
    // The rows are rebuilt first, then the followers are updated, then the signal is sent, so a
    // listener sees every list already on the new folder.
    fill();
    if (m_files)
        m_files->showFolder(m_folder);
    if (m_drives)
        m_drives->showDriveOf(m_folder);
    emit folderChanged(m_folder);
    return true;
}

bool FolderList::setDrive(const QString &rootPath)
{
    const QStorageInfo volume(rootPath);
    if (!volume.isValid() || !volume.isReady())
        return false;
    // The volume may be ready and its root still fail setFolder()'s checks, which returns false as
    // well.
    return setFolder(volume.rootPath());
}

void FolderList::refresh()
{
    fill();
    if (m_files)
        m_files->refresh();
}

bool FolderList::createFolder(const QString &name)
{
    const QString target = childPath(m_folder, name);
    // This check also catches a file of the same name, so it is reported as a clash rather than as
    // a failed mkdir.
    if (QFileInfo::exists(target)) {
        Prompt::message(u"已有同名的文件或文件夹：%1"_s.arg(target), 48, u"系统提示"_s);
        return false;
    }
    if (!QDir().mkdir(target)) {
        Prompt::message(u"无法创建文件夹：%1"_s.arg(target), 48, u"系统提示"_s);
        return false;
    }
    // The rows are rebuilt so the new folder appears among the children; the current folder does
    // not change.
    refresh();
    return true;
}

void FolderList::fill()
{
    clear();
    // The path from the file system's root down to the current folder, one level per row.
    const QString root = QDir::cleanPath(QStorageInfo(m_folder).rootPath());
    QStringList chain;
    // The loop prepends each level and then goes up, so the chain runs from the root down. For
    // example, "/home/a" under root "/" gives "/", "/home", "/home/a". It stops at a volume root
    // that is not the file-system root, such as a mount point, or when cdUp() fails.
    for (QString path = m_folder;;) {
        chain.prepend(path);
        QDir dir(path);
        if (path == root || dir.isRoot() || !dir.cdUp())
            break;
        path = dir.absolutePath();
    }
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    QTreeWidgetItem *parent = nullptr;
    for (const QString &path : std::as_const(chain)) {
        // Root rows show the full path, because the fileName() of "/" is empty.
        const QString name = QDir(path).isRoot() || path == root ? path : QFileInfo(path).fileName();
        // Each level is nested under the one before it, so the current folder ends up as the
        // deepest row.
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
        item->setText(0, name);
        item->setIcon(0, open);
        item->setData(0, PathRole, path);
        item->setExpanded(true);
        parent = item;
    }
    // Only directories are listed, without "." and "..", sorted by name without regard to case. A
    // folder that cannot be listed gives no children.
    const QStringList children
        = QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString &child : children) {
        auto *item = new QTreeWidgetItem(parent);
        item->setText(0, child);
        item->setIcon(0, closed);
        item->setData(0, PathRole, childPath(m_folder, child));
    }
    if (parent) {
        parent->setExpanded(true);
        // Making the current folder's row the current item marks where the list stands.
        setCurrentItem(parent);
    }
}
