#include "platform/ui/modalloop.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace {

int s_depth = 0;
bool s_posted = false;

struct Held
{
    enum class Kind { Close, Delete, Call };

    Kind kind;
    QPointer<QObject> context;
    std::function<void()> action;
};

QList<Held> &heldList()
{
    static QList<Held> list;
    return list;
}

void hold(Held::Kind kind, QObject *context, std::function<void()> action)
{
    QList<Held> &list = heldList();
    if (kind != Held::Kind::Call) {
        // A second close (or deleteLater) of the same window while the first waits asks nothing new.
        for (const Held &held : std::as_const(list)) {
            if (held.kind == kind && held.context == context)
                return;
        }
    }
    list.append({ kind, context, std::move(action) });
}

// Runs what was held, in order, as long as no modal loop runs: an action may start one (a close
// that asks a question), and what is held after it then waits for that loop in turn.
void runHeld()
{
    s_posted = false;
    QList<Held> &list = heldList();
    while (s_depth == 0 && !list.isEmpty()) {
        const Held next = list.takeFirst();
        if (next.context)
            next.action();
    }
}

// Not at once: the code that ran the loop is still going on with its window. A queued call runs
// when control is back in the event loop, after that code has returned.
void postRunHeld()
{
    if (s_posted || heldList().isEmpty() || !QCoreApplication::instance())
        return;
    s_posted = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), &runHeld, Qt::QueuedConnection);
}

class CloseHolder : public QObject
{
public:
    static CloseHolder *instance()
    {
        // Kept for the whole run: windows hold it as their event filter until they go.
        static CloseHolder *holder = new CloseHolder;
        return holder;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (s_depth == 0)
            return false;
        switch (event->type()) {
        case QEvent::Close: {
            auto *window = static_cast<QWidget *>(watched);
            event->ignore();
            // A window that its own close has hidden meanwhile (one that asked and then closed)
            // is not closed twice.
            hold(Held::Kind::Close, window, [window] {
                if (window->isVisible())
                    window->close();
            });
            return true;
        }
        case QEvent::DeferredDelete:
            // Posted anew rather than by a second deleteLater(), which Qt may take as asked already.
            hold(Held::Kind::Delete, watched,
                [watched] { QCoreApplication::postEvent(watched, new QDeferredDeleteEvent); });
            return true;
        default:
            return false;
        }
    }
};

} // namespace

ModalLoop::ModalLoop()
{
    ++s_depth;
}

ModalLoop::~ModalLoop()
{
    if (--s_depth == 0)
        postRunHeld();
}

int ModalLoop::exec(QDialog *dialog)
{
    const ModalLoop loop;
    return dialog->exec();
}

bool ModalLoop::isRunning()
{
    return s_depth > 0;
}

void ModalLoop::holdCloses(QWidget *window)
{
    window->installEventFilter(CloseHolder::instance());
}

void ModalLoop::whenIdle(QObject *context, std::function<void()> action)
{
    if (s_depth == 0 && heldList().isEmpty()) {
        action();
        return;
    }
    // Behind what was held before it, even when the last loop has just returned.
    hold(Held::Kind::Call, context, std::move(action));
    if (s_depth == 0)
        postRunHeld();
}
