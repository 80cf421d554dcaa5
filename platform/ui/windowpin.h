#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class QWidget;

// Keeps a window at the place the program gave it, for windows the operator may not move: a move
// made through the window manager is undone as soon as it is seen. Where the window manager puts
// the window after the move back (to keep its frame on the screen, say), that place is kept, so
// that the two never chase each other.
class WindowPin : public QObject
{
    Q_OBJECT

public:
    explicit WindowPin(QWidget *window);

    // Takes the window's present position as its place; moves from then on go back to it.
    void pin();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    QPoint m_place;
    bool m_pinned = false;
    bool m_snapping = false;
};
