#pragma once

#include <QTreeWidget>

class DriveList;
class FileList;

// The folder list: the path from the file system's root down to the current folder, one level
// per row, and the current folder's sub-folders under it. Activating a row enters that folder.
// Each row's path is its data (column 0, Qt::UserRole).
//
// A drive list and a file list may follow it (follow()): choosing a drive moves the folder list
// to that file system's root, and the file list always shows the current folder's files. A
// folder or drive that cannot be read is passed over silently and the lists stay where they were.
class FolderList : public QTreeWidget
{
    Q_OBJECT

public:
    explicit FolderList(QWidget *parent = nullptr);

    // The path rule of the folder dialogs: a folder that already ends in "/" (a file system root)
    // takes the name as it is, any other folder takes "/" and the name.
    static QString childPath(const QString &folder, const QString &name);

    // Lets a drive list and a file list (either may be nullptr, neither is owned) follow this list.
    void follow(DriveList *drives, FileList *files);

    // The current folder (absolute, cleaned), empty before the first setFolder().
    QString folder() const;
    // Moves to path; false, with nothing changed, when the folder cannot be read.
    bool setFolder(const QString &path);
    // Moves to the root of the file system at rootPath; false, with nothing changed, when it
    // cannot be read.
    bool setDrive(const QString &rootPath);
    // Reads the current folder again (after a folder or file was made in it).
    void refresh();
    // Creates the folder name inside the current one and shows it in the list (the current folder
    // stays). A name that exists already or a folder that cannot be made is told in a message box
    // (style 48, title "系统提示") and false is returned.
    bool createFolder(const QString &name);

signals:
    // The current folder changed (after setFolder() or setDrive()).
    void folderChanged(const QString &folder);

private:
    void fill();

    QString m_folder;
    DriveList *m_drives = nullptr;
    FileList *m_files = nullptr;
};
