#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

// Scales the positions and sizes of a window's child widgets in proportion to the window's size,
// from the design size the window had when capture() was called. Fonts are scaled as well when
// scaleFonts is set, and with them the squares of check boxes and the circles of option buttons
// (ScaledIndicatorStyle); so are the columns and rows of lists (FittedTableView::setScale).
//
// The controls inside containers scale as well: inside plain widgets, frames and group boxes, on
// the pages of tab controls and stacked widgets, and inside a widget of a class of its own that is
// marked with setScaledContainer(). A container whose children a layout places is left to its
// layout; the inner parts of lists, boxes and scroll areas are left to their owners.
class ProportionalResizer : public QObject
{
    Q_OBJECT

public:
    explicit ProportionalResizer(QWidget *window, bool scaleFonts = false);

    // Marks a widget (of a class of its own) whose children stand where the design puts them, so
    // that they scale with the window as those of a plain frame do. Call before capture().
    static void setScaledContainer(QWidget *container);

    // Fits the window's captions into their room (CaptionFit) and records the design geometry and
    // fonts of every descendant; call once the window's controls are laid out, at the design size.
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
