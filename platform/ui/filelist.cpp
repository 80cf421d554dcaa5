/*
 * Lists one folder's file names, sorted without regard to case, and emits the clicked item's name;
 * refresh() rereads the stored folder.
 */
#include "platform/ui/filelist.h"

#include <QDir>

FileList::FileList(QWidget *parent)
    : QListWidget(parent)
{
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (item)
            emit fileClicked(item->text());
    });
}

void FileList::showFolder(const QString &folder)
{
    m_folder = folder;
    refresh();
}

void FileList::refresh()
{
    clear();
    // An empty folder leaves the list empty rather than reading QDir's current directory.
    if (!m_folder.isEmpty())
        addItems(QDir(m_folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
}
