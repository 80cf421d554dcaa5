#pragma once

#include "platform/ui/modalloop.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>

#include <optional>

class QAbstractButton;
class QLabel;
class QProgressBar;
class QPushButton;

// The small box a window shows while it prepares something that takes a while (a print of a long
// list): what it does, how far it has come, and "取消". The job drives it from the window's thread
// through setValue(); the box shows only once the job has run for delay() (a second), so a quick
// job shows nothing.
//
// From its making until finish() (or its end) the windows take no input but the box's: clicks and
// keys elsewhere are dropped and a window asked to close stays open, so nothing the operator does
// meanwhile changes what the job works on, whether the box shows yet or not. A press that is no
// input event (a screen reader's or a test tool's, through the accessibility bus) finds every
// button of the other windows disabled for as long, and the windows' deletion waits as under a
// modal loop; commands that arrive otherwise (the main window's tools) ask isRunning(). A dialog
// opened over the box meanwhile (a message the job could not avoid) answers as usual. The job
// stops once setValue() returns false (the operator cancelled: "取消", Escape or the box's close
// button).
//
// objectName "progressBox", its button "cancelButton".
class ProgressBox : public QDialog
{
    Q_OBJECT

public:
    // A box for window (its parent and the owner it shows over), saying text.
    ProgressBox(QWidget *window, const QString &text);
    ~ProgressBox() override;

    // How far the job has come: value of maximum (maximum 0: not known). Shows the box once the
    // job has run for delay(), and lets the events through (the windows paint, the button
    // answers) at most every few tens of milliseconds. False once the operator has cancelled.
    bool setValue(int value, int maximum);
    bool wasCancelled() const { return m_cancelled; }
    // The job has ended: the box hides and the windows take input again.
    void finish();

    // Whether any box's job runs now: no command may start meanwhile.
    static bool isRunning();

    // How long a job runs before the box shows, for every box made from now on (tests set 0).
    static void setDelay(int milliseconds);
    static int delay();

Q_SIGNALS:
    void cancelled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void cancel();
    void holdCommands();
    void releaseCommands();
    bool passesInput(const QWidget *widget) const;

    QLabel *m_label;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
    QElapsedTimer m_started;
    QElapsedTimer m_events;
    // The buttons this box disabled, to enable again when the job ends.
    QList<QPointer<QAbstractButton>> m_held;
    QList<QPointer<QAbstractButton>> m_focused; // those that had their window's focus
    std::optional<ModalLoop> m_loop;
    bool m_cancelled = false;
    bool m_running = true;
};
