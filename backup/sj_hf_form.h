#pragma once

#include "backup/backupworkwindow.h"

// The restore window "数据库恢复": replaces the database named in the main window with the backup
// file chosen in the folder shown, after validating it and after a confirmation that names the
// database and the file. Acts only while BackupMode is "恢复"; a finished restore closes it.
class SJ_Hf_Form : public BackupWorkWindow
{
    Q_OBJECT

public:
    explicit SJ_Hf_Form(QWidget *parent = nullptr);

    // Cmd_export "恢复".
    void act() override;

    // The backup file a typed name stands for in a folder: name + ".dat" by the naming rule, or,
    // when no such file exists, the file named exactly as typed (a file picked from the list).
    static QString chosenFile(const QString &folder, const QString &typed);
};
