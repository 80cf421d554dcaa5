/*
 * Fills a combo box with the mounted, valid and ready file systems, sorted by root path, each item
 * carrying its root as data. Choosing an item emits that root, and showDriveOf() selects the item
 * of a path's root.
 */
#include "platform/ui/drivelist.h"

#include <QStorageInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

DriveList::DriveList(QWidget *parent)
    : QComboBox(parent)
{
    connect(this, &QComboBox::activated, this, [this](int index) { emit driveChosen(itemData(index).toString()); });
    refill();
}

void DriveList::refill()
{
    clear();
    QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    std::sort(volumes.begin(), volumes.end(),
        [](const QStorageInfo &a, const QStorageInfo &b) { return a.rootPath() < b.rootPath(); });
    for (const QStorageInfo &volume : std::as_const(volumes)) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        const QString root = volume.rootPath();
        const QString name = volume.displayName();
        // A volume whose name is empty or equals its root shows only the root; any other shows as
        // "/home [data]".
        addItem(name.isEmpty() || name == root ? root : u"%1 [%2]"_s.arg(root, name), root);
    }
}

void DriveList::showDriveOf(const QString &path)
{
    const QString root = QStorageInfo(path).rootPath();
    int index = findData(root);
    // A root not found among the items is appended, so the path's file system can still be shown.
    if (index < 0) {
        addItem(root, root);
        index = count() - 1;
    }
    setCurrentIndex(index);
}

QString DriveList::currentRoot() const
{
    return currentData().toString();
}
