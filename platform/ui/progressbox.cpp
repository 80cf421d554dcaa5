#include "platform/ui/progressbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

int s_delay = 1000;
// Boxes whose job runs now.
int s_running = 0;
// The longest the windows go without their events while a job runs.
constexpr int s_eventsEvery = 40;

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

} // namespace

ProgressBox::ProgressBox(QWidget *window, const QString &text)
    : QDialog(window, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_label(new QLabel(text, this))
    , m_bar(new QProgressBar(this))
    , m_cancel(new QPushButton(u"取消"_s, this))
{
    setObjectName(u"progressBox"_s);
    setWindowTitle(window ? window->window()->windowTitle() : QString());
    setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    m_bar->setObjectName(u"progressBar"_s);
    m_bar->setRange(0, 0);
    m_cancel->setObjectName(u"cancelButton"_s);
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &ProgressBox::cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    resize(420, 120);
    m_started.start();
    ++s_running;
    m_loop.emplace();
    holdCommands();
    qApp->installEventFilter(this);
}

ProgressBox::~ProgressBox()
{
    finish();
}

bool ProgressBox::setValue(int value, int maximum)
{
    if (!m_running)
        return !m_cancelled;
    m_bar->setRange(0, std::max(0, maximum));
    if (maximum > 0)
        m_bar->setValue(std::clamp(value, 0, maximum));
    if (!isVisible() && m_started.elapsed() >= s_delay) {
        show();
        raise();
    }
    if (!m_events.isValid() || m_events.elapsed() >= s_eventsEvery) {
        QCoreApplication::processEvents();
        m_events.start();
    }
    return !m_cancelled;
}

void ProgressBox::finish()
{
    if (!m_running)
        return;
    m_running = false;
    qApp->removeEventFilter(this);
    releaseCommands();
    hide();
    --s_running;
    m_loop.reset();
}

bool ProgressBox::isRunning()
{
    return s_running > 0;
}

void ProgressBox::holdCommands()
{
    // Input events are held back by the filter below; a press through the accessibility bus calls
    // the button's click() directly, which only a disabled button refuses.
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        auto *button = qobject_cast<QAbstractButton *>(widget);
        if (!button || button->testAttribute(Qt::WA_ForceDisabled) || isAncestorOf(button))
            continue;
        m_held.append(button);
        // A disabled button hands its window's focus on (to another button, maybe, disabled in
        // turn): the ones focused before any is disabled take it back when the job ends.
        if (button->window()->focusWidget() == button)
            m_focused.append(button);
    }
    for (const QPointer<QAbstractButton> &button : std::as_const(m_held)) {
        if (button)
            button->setEnabled(false);
    }
}

void ProgressBox::releaseCommands()
{
    for (const QPointer<QAbstractButton> &button : std::exchange(m_held, {})) {
        if (button)
            button->setEnabled(true);
    }
    for (const QPointer<QAbstractButton> &button : std::exchange(m_focused, {})) {
        if (button && button->isEnabled())
            button->setFocus(Qt::OtherFocusReason);
    }
}

bool ProgressBox::passesInput(const QWidget *widget) const
{
    if (widget == this || isAncestorOf(widget))
        return true;
    // A dialog opened over the box while the job runs waits for its answer: without its input
    // nothing could close it.
    const QWidget *modal = QApplication::activeModalWidget();
    return modal && modal != this && widget->window() == modal;
}

void ProgressBox::setDelay(int milliseconds)
{
    s_delay = std::max(0, milliseconds);
}

int ProgressBox::delay()
{
    return s_delay;
}

bool ProgressBox::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_running)
        return false;
    if (event->type() == QEvent::EnabledChange) {
        // A window enabled a button meanwhile: it stays disabled until the job ends, and is
        // enabled then as the window asked.
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (button && button->isEnabled() && !passesInput(button)) {
            if (!m_held.contains(button))
                m_held.append(button);
            button->setEnabled(false);
        }
        return false;
    }
    if (!isInput(event->type()))
        return false;
    // What the box and its button receive passes; the other windows' input waits for the job.
    if (auto *widget = qobject_cast<QWidget *>(watched); widget && passesInput(widget))
        return false;
    if (event->type() == QEvent::Close) {
        // Only what a widget receives decides whether it closes (its window passes it on).
        if (!watched->isWidgetType())
            return false;
        event->ignore();
        return true;
    }
    // Input reaches a window first and its widget after: held back at the widget, where the
    // shortcuts of actions are also delivered.
    return watched->isWidgetType() || event->type() == QEvent::Shortcut;
}

void ProgressBox::reject()
{
    cancel();
}

void ProgressBox::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        cancel();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ProgressBox::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    m_cancel->setEnabled(false);
    m_label->setText(u"正在取消……"_s);
    Q_EMIT cancelled();
}
