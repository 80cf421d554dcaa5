#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QTableView>

// A table view (the record lists and the line grids) whose columns and rows scale with the window
// that holds it, as the window's other controls do, and show what they hold whole:
//
// - a column is its design width times the window's horizontal scale (setScale(), which the
//   window's ProportionalResizer calls), a row the design's row height times the vertical scale;
//   since a window's fonts grow by the smaller of the two scales, what fits at the design size
//   fits at every size;
// - a heading that does not fit its column on one line is set on two, and a column is widened
//   where even two lines do not fit (headings are drawn in the grid's own font, never smaller);
// - a column is widened to the widest number, date, code or currency it shows (every value but
//   free text, see isFreeText()); free text may be cut, and shows whole in the cell's tooltip
//   (the models' Qt::ToolTipRole);
// - a row is never lower than the font's line.
//
// A header set to stretch its last section has the last column take the room the others leave
// (never less than it needs). Widths the operator drags a column to are kept (scaled with the window from
// then on). Only the rows shown are measured, so a long list read page by page is not read for it; a column
// that widened for a value stays that wide until the list is read anew.
//
// Columns meant to fit the view's width (fitsWidth()) are kept inside the viewport, the room the frame,
// the row headings and the vertical scroll bar leave: when the widening above would run past its
// right edge, the columns holding free text are narrowed first (their text elides), then the others
// down to what their heading and values need, so that no number, date or code is cut at the edge.
//
// In a grid that scrolls sideways, a number, date or code that the viewport's left or right edge
// cuts is never painted in part (shownText(), which the cells' delegate, FittedItemDelegate, paints):
// a number shown in part reads as another number.
class FittedTableView : public QTableView
{
    Q_OBJECT

public:
    explicit FittedTableView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;

    // The design widths in pixels, one per model column; 0 keeps the view's default width.
    void setDesignColumnWidths(const QList<int> &pixels);
    // The window's size against its design size, horizontally and vertically.
    void setScale(qreal horizontal, qreal vertical);

    // Whether the columns are meant to fit the view's width, with no horizontal scrolling: a list
    // whose last column fills, or a grid whose design widths add up to about the view's width (the
    // design counted the frame, the row headings and the scroll bar loosely). A grid whose design
    // is far wider than the view scrolls.
    bool fitsWidth() const;

    // The heading of a column as drawn: on one line, or on two separated by a line break.
    QString headingText(int column) const;

    // Whether a text is free text (a name, an address, a remark): it holds a blank or a Chinese
    // character. Numbers, dates, codes, currencies and document numbers hold neither.
    static bool isFreeText(const QString &text);

    // What a cell's text is painted as, and where, in the viewport's coordinates. A text shown whole
    // and free text keep their cell. A number, date or code that the viewport's edge cuts is painted
    // whole inside the part of the cell that shows (a right-aligned number ends at the visible
    // edge) when it fits there with its margins; otherwise only an ellipsis stands there, or nothing
    // where not even that fits. Scrolled into view, it is whole in its cell again.
    struct ShownText
    {
        QString text;
        QRect rect;
    };
    ShownText shownText(const QModelIndex &index) const;
    // The same for a text in a cell (in the viewport's coordinates, without the grid line) set in
    // the given metrics.
    ShownText shownText(const QString &text, const QRect &cell, const QFontMetrics &metrics) const;
    // The same within any visible span: margin is what the text needs beside its advance.
    static ShownText shownText(const QString &text, const QRect &cell, const QRect &visible,
        const QFontMetrics &metrics, int margin);

protected:
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Measures the rows shown and sets the widths, the row height and the headings' height;
    // scheduled once for a burst of changes.
    void fit();
    void scheduleFit();
    void forgetValues();
    int cellTextMargin() const;
    int textMargin() const;
    int headingMargin() const;
    int headingNeed(int column, int room, QString *heading) const;
    int designWidth(int column) const;
    void narrowToViewport(QList<int> &widths) const;

    QList<int> m_designWidths; // pixels at the design size
    QHash<int, int> m_draggedWidths; // design pixels, by column
    QHash<int, int> m_valueWidths; // pixels the widest value shown needs, by column
    QSet<int> m_freeTextColumns; // columns showing free text
    QStringList m_headings;
    qreal m_scaleX = 1;
    qreal m_scaleY = 1;
    int m_designRowHeight = 20;
    bool m_fillLast = false; // the last column takes the room the others leave
    bool m_fitting = false;
    bool m_fitScheduled = false;
};
