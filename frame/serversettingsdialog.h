#pragma once

#include "platform/db/connectionsettings.h"

#include <QDialog>

class QLineEdit;

// frmODBCLogon: shows and edits the settings file's record (server, login, password, database).
// 试连 tests the typed values on a connection of its own, which is closed again: the running
// program keeps its connection, and saved values take effect at the next start.
class frmODBCLogon : public QDialog
{
    Q_OBJECT

public:
    explicit frmODBCLogon(QWidget *parent = nullptr);

    // The values as typed (not trimmed).
    ConnectionSettings typedSettings() const;
    // 试连: true when a connection with the typed values opened.
    bool testConnection();
    // 确认: stores the typed values; false (with a message) when the file cannot be written.
    bool save();

private:
    QLineEdit *m_server;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QLineEdit *m_database;
};
