#pragma once

#include <QDialog>

// frmAbout: the product title and a button that starts the desktop's system-information program.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit frmAbout(QWidget *parent = nullptr);

    // Starts the first system-information program found, or says it is not available.
    // Returns true when one was started.
    static bool StartSysInfo();
    // The programs looked for, in order (tests may replace the list).
    static QStringList &systemInformationPrograms();
};
