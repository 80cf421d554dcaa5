#pragma once

#include <QtGlobal>

#include <functional>

class QDialog;
class QObject;
class QWidget;

// The program's modal loops and the windows they run over.
//
// A modal loop (a dialog's exec(), a message box or input box of the prompt layer, the report
// preview) is run from a window's handler, which waits on the stack until the loop returns and then
// goes on with its window. Meanwhile the operator cannot reach the other windows, but a window can
// still be closed: through the accessibility bus (a screen reader or test tool presses its return
// button), by the window manager, or by the main window's exit. Destroyed then, a window would take
// the running dialog with it and leave the waiting handler on freed memory.
//
// So while any modal loop runs, the windows handed to holdCloses() are neither closed nor deleted:
// a close asked of one (its return button, the close box, WindowRegistry::closeAll()) and its
// deleteLater() are held, and carried out in the order they were asked once the last modal loop has
// returned and the code that ran it has gone back to the event loop. A held close is the window's
// ordinary close then: a window that refuses to close at that moment (a record window being edited)
// refuses, and keeps what the operator typed.
class ModalLoop
{
public:
    // Marks a modal loop as running for the life of the object: one around every exec().
    ModalLoop();
    ~ModalLoop();

    // dialog->exec() under a ModalLoop; returns its result.
    static int exec(QDialog *dialog);

    // True while a modal loop runs.
    static bool isRunning();

    // Holds the closes and the deletion of window (a top-level window; not owned) while a modal
    // loop runs, as described above. Once is enough; asking again changes nothing.
    static void holdCloses(QWidget *window);

    // Runs action at once when no modal loop runs; otherwise holds it with the closes, to run once
    // the last loop has returned. A held action whose context has been destroyed meanwhile is
    // dropped.
    static void whenIdle(QObject *context, std::function<void()> action);

private:
    Q_DISABLE_COPY_MOVE(ModalLoop)
};
