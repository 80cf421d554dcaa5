#pragma once

#include <QComboBox>

// The drive list: the mounted file systems that can be read, by root path ("/", "/home", ...),
// each shown with its volume name. The item data (Qt::UserRole) is the root path.
class DriveList : public QComboBox
{
    Q_OBJECT

public:
    explicit DriveList(QWidget *parent = nullptr);

    // Lists the mounted file systems again.
    void refill();
    // Shows the file system that holds path as the current entry (adding it when it is missing).
    void showDriveOf(const QString &path);
    // The root path of the current entry.
    QString currentRoot() const;

signals:
    // The operator chose an entry: rootPath is its file system's root.
    void driveChosen(const QString &rootPath);
};
