#pragma once

#include "backup/backupworkwindow.h"

// The backup window "数据备份": writes a full backup of the database named in the main window into
// the folder shown, as the typed name + ".dat". Acts only while BackupMode is "备份". An existing
// file is replaced only after a question; a finished backup closes the window.
class SJ_BF_Form : public BackupWorkWindow
{
    Q_OBJECT

public:
    explicit SJ_BF_Form(QWidget *parent = nullptr);

    // Cmd_export "备份".
    void act() override;
    // Cmd_new "新建文件夹": asks for a name and creates the folder inside the current one.
    void newFolder();

private:
    QPushButton *m_new;
};
