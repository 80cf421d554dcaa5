/*
 * Watches the window's Move events once pin() has recorded a place, and moves the window back
 * there from a zero-delay timer. m_snapping marks a move back as pending, so the Move event it
 * causes adopts the resulting position instead of starting another move.
 */
#include "platform/ui/windowpin.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

WindowPin::WindowPin(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
}

void WindowPin::pin()
{
    m_place = m_window->pos();
    m_pinned = true;
    m_snapping = false;
}

bool WindowPin::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::Move || !m_pinned || !m_window->isVisible())
        return QObject::eventFilter(watched, event);
    if (m_snapping) {
        // Where the window manager put the window after the move back: that is its place now.
        m_snapping = false;
        m_place = m_window->pos();
    } else if (m_window->pos() != m_place) {
        m_snapping = true;
        QTimer::singleShot(0, this, [this] {
            if (!m_window)
                return;
            // The window is already back without a move from here, so no Move event will clear
            // m_snapping; it is cleared now.
            if (m_window->pos() == m_place)
                m_snapping = false;
            else
                m_window->move(m_place);
        });
    }
    return QObject::eventFilter(watched, event);
}
