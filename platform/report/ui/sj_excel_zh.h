#pragma once

#include <QDialog>

class DriveList;
class FileList;
class FolderList;
class QPushButton;

// The export dialog "转为EXCEL文档": asks where the Excel file of a report goes. `Drive1` lists
// the mounted file systems, `Dir1` the folders (the path from the file system's root down to the
// current folder, and the current folder's sub-folders; activating one enters it), `File1` the
// current folder's files (for information only). `Cmd_new` creates a folder inside the current
// one, `Cmd_export` asks for the file name and closes the dialog.
//
// The dialog cannot be closed any other way: the close box and Escape are refused silently, so
// whoever opens it always gets a path back. The answer is kept process-wide in excelFileName()
// (as typed) and excelFilePath() (folder, name and ".xls").
class SJ_EXCEL_ZH : public QDialog
{
    Q_OBJECT

public:
    // startFolder: where the folder list starts (the program's folder, ReportSettings).
    explicit SJ_EXCEL_ZH(const QString &startFolder, QWidget *parent = nullptr);
    ~SJ_EXCEL_ZH() override;

    // The name last typed in the dialog, without extension, and the file it gives.
    static QString excelFileName();
    static QString excelFilePath();

    // The path rule: a folder that already ends in "/" (a file system root) takes the name as it
    // is, any other folder takes "/" and the name.
    static QString targetPath(const QString &folder, const QString &name);
    // The export's file: targetPath() and ".xls", always, whatever the name ends with.
    static QString exportPath(const QString &folder, const QString &name);

    // The folder list's current path.
    QString folder() const;
    // Moves the folder list (and the file list) to path; false, with nothing changed, when the
    // folder cannot be read.
    bool setFolder(const QString &path);
    // Moves the folder list to the root of a mounted file system; false, with nothing changed,
    // when it cannot be read.
    bool setDrive(const QString &rootPath);

    // Cmd_new: asks for a folder name and creates the folder inside the current one.
    void newFolder();
    // Cmd_export: asks for the file name; on a non-empty name sets the path and closes the
    // dialog (true). Cancel or an empty name changes nothing (false).
    bool exportFile();

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    DriveList *m_drives;
    FolderList *m_folders;
    FileList *m_files;
    QPushButton *m_new;
    QPushButton *m_export;
    // Set when the dialog loads: every close but Cmd_export's own is refused.
    bool m_refuseClose = false;
};
