#pragma once

#include <QListWidget>

// The file list: the names of the files (not folders) of one folder, sorted by name.
class FileList : public QListWidget
{
    Q_OBJECT

public:
    explicit FileList(QWidget *parent = nullptr);

    QString folder() const { return m_folder; }
    // Shows the files of folder.
    void showFolder(const QString &folder);
    // Reads the folder again.
    void refresh();

signals:
    // The operator clicked a file: its name, without folder.
    void fileClicked(const QString &name);

private:
    QString m_folder;
};
