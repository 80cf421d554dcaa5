#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class main_FRM;

// frmLogin: the operator login, modal over the main window. OK checks name and password against
// qv_pass, applies the permission columns to the main window's tools and writes the status text;
// Cancel (or Esc) ends the program (exec() returns Rejected). No other way closes it.
//
// When qv_pass holds no operator (a new database) it offers to create the first one, with every
// permission, and logs in with it.
class frmLogin : public QDialog
{
    Q_OBJECT

public:
    explicit frmLogin(main_FRM *mainWindow, QWidget *parent = nullptr);

    // The system logon name proposed in the name box.
    static QString systemLogonName();

    // OK: the login check. True when the operator is logged in (the window then closes).
    bool login();
    // Offers to create the first operator when there is none. True when one was created and
    // logged in.
    bool offerFirstOperator();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void loadNames();
    void applyPermissions(const class QSqlRecord &record);
    void finish(const QString &operatorName);

    main_FRM *m_main;
    QComboBox *m_name;
    QLineEdit *m_password;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    bool m_done = false;
    bool m_offered = false;
};
