#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

// The tool's main window "数据库备份与恢复工具": the server, database, login and password boxes
// (`Text1` to `Text4`, the password masked), the connection test `Command4` "试连", `Command2`
// "恢复" and `Command3` "备份", which store the four values and open their work window, and
// `Command1` "退出". Work windows stay open when it closes.
class Formmain : public QWidget
{
    Q_OBJECT

public:
    explicit Formmain(QWidget *parent = nullptr);

    // Registers the two work windows as single-instance windows.
    static void registerWorkWindows();

    // Stores the four trimmed texts in ServerName, DatabaseName, LoginName and LoginPassword.
    void storeValues();
    // Command4: tests the connection and says how it went.
    void testConnection();
    // Command3: BackupMode "备份" and the backup window.
    QWidget *openBackup();
    // Command2: BackupMode "恢复" and the restore window.
    QWidget *openRestore();

private:
    QLineEdit *addBox(const QString &name, const QString &caption, int top);

    QLabel *m_picture;
    QLabel *m_title;
    QLineEdit *m_server;
    QLineEdit *m_database;
    QLineEdit *m_login;
    QLineEdit *m_password;
};
