/*
 * Shows a small titled window with a label and a progress bar that the schema upgrade feeds
 * through step. Each step updates both, shows the window on first use and paints it at once.
 */
#include "frame/upgradeprogresswindow.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

UpgradeProgressWindow::UpgradeProgressWindow(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint)
{
    setObjectName(u"upgradeProgress"_s);
    setWindowTitle(u"正在升级数据库"_s);
    auto *layout = new QVBoxLayout(this);
    m_label = new QLabel(u"正在升级数据库，请稍候……"_s, this);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(u"upgradeProgressBar"_s);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    resize(420, 90);
}

void UpgradeProgressWindow::step(int done, int total, const QString &module)
{
    m_bar->setRange(0, total);
    m_bar->setValue(done);
    // done + 1 counts the part in progress: step(2, 5, m) shows 3/5 while the bar stands at 2 of
    // 5.
    m_label->setText(u"正在升级数据库（%1/%2：%3），请稍候……"_s.arg(done + 1).arg(total).arg(module));
    if (!isVisible())
        show();
    raise();
    repaint();
    // Events are processed so the window paints, but keys and clicks are held back while the
    // upgrade runs.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
