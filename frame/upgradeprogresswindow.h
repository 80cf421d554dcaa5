#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

// The small window a long database upgrade shows at the start: which part is being brought up to
// date and how far the upgrade has come. It is drawn at once on each step (the upgrade runs on the
// main thread, inside the start's transaction).
class UpgradeProgressWindow : public QWidget
{
    Q_OBJECT

public:
    explicit UpgradeProgressWindow(QWidget *parent = nullptr);

    // done of total parts are upgraded; module is the one being upgraded now.
    void step(int done, int total, const QString &module);

private:
    QLabel *m_label = nullptr;
    QProgressBar *m_bar = nullptr;
};
