#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

// Scales the positions and sizes of a window's child widgets in proportion to the window's size,
// from the design size the window had when capture() was called. Fonts are scaled as well when
// scaleFonts is set, and with them the squares of check boxes and the circles of option buttons
// (ScaledIndicatorStyle).
class ProportionalResizer : public QObject
{
    Q_OBJECT

public:
    explicit ProportionalResizer(QWidget *window, bool scaleFonts = false);

    // Records the design geometry of every descendant; call once the window's controls are laid out.
    void capture();
    // Applies the scale for the window's current size.
    void apply();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Design
    {
        QRect geometry;
        qreal pointSize = 0;
    };
    QPointer<QWidget> m_window;
    QSize m_designSize;
    QHash<QWidget *, Design> m_design;
    bool m_scaleFonts = false;
    bool m_applying = false;
};
