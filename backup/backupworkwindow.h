#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class BackupEngine;
class DriveList;
class FileList;
class FolderList;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The common ground of the backup and restore windows: the drive, folder and file lists
// (`Drive1`, `Dir1`, `File1`), a frame along the bottom with `Label1`, the name box `Text1`, the
// action button `Cmd_export` and `Command1` "返回", and a progress bar while a job runs. The
// window starts in the tool's folder. A job runs on a fresh engine for the values the main window
// stored; the window stays responsive and cannot be closed until the job has ended.
class BackupWorkWindow : public QWidget
{
    Q_OBJECT

public:
    ~BackupWorkWindow() override;

    // The folder list's current folder, and moving it (false when the folder cannot be read).
    QString folder() const;
    bool setFolder(const QString &path);

    // A backup or restore is running.
    bool isBusy() const;

    // Cmd_export: the window's action.
    virtual void act() = 0;

signals:
    // A job ended (after its message was answered).
    void workFinished(bool ok);

protected:
    BackupWorkWindow(const QString &name, const QString &caption, const QString &labelText,
                     const QString &actionCaption, QWidget *parent);

    // Starts a job: start() is handed an engine for the stored values. On success doneText is shown,
    // followed by the engine's notice, and the window closes; on failure failurePrefix and the engine's reason are shown and the
    // window stays open.
    void runJob(const std::function<void(BackupEngine &)> &start, const QString &doneText,
                const QString &failurePrefix);

    void closeEvent(QCloseEvent *event) override;

    static const QString &promptTitle();

    QFrame *m_frame;
    DriveList *m_drives;
    FolderList *m_folders;
    FileList *m_files;
    QLabel *m_label;
    QLineEdit *m_name;
    QPushButton *m_action;
    QPushButton *m_back;
    QProgressBar *m_progress;

private:
    std::unique_ptr<BackupEngine> m_engine;
    bool m_busy = false;
};
