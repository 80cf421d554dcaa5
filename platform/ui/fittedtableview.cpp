#include "platform/ui/fittedtableview.h"

#include "platform/ui/fitteditemdelegate.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QStyleOptionHeaderV2>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The horizontal heading of a FittedTableView, drawn as the view breaks it (on one or two lines).
class HeadingView : public QHeaderView
{
public:
    explicit HeadingView(FittedTableView *view)
        : QHeaderView(Qt::Horizontal, view)
        , m_view(view)
    {
    }

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        option->text = m_view->headingText(logicalIndex);
        if (option->version >= QStyleOptionHeaderV2::Version)
            static_cast<QStyleOptionHeaderV2 *>(option)->textElideMode = Qt::ElideNone;
    }

private:
    FittedTableView *m_view;
};

// Characters a line of a heading does not start with, and those it does not end with.
bool breakableBefore(QChar c)
{
    return !QStringLiteral("）)】]：:，,。.%、》").contains(c);
}

bool breakableAfter(QChar c)
{
    return !QStringLiteral("（(【[《").contains(c);
}

} // namespace

FittedTableView::FittedTableView(QWidget *parent)
    : QTableView(parent)
{
    setHorizontalHeader(new HeadingView(this));
    setItemDelegate(new FittedItemDelegate(this));
    verticalHeader()->setDefaultSectionSize(m_designRowHeight);
    verticalHeader()->setMinimumSectionSize(1);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        // A width the operator drags a column to is kept, in the design's pixels (the header
        // resizes sections itself too, with no button pressed).
        if (!m_fitting && !isColumnHidden(column) && QGuiApplication::mouseButtons() != Qt::NoButton)
            m_draggedWidths.insert(column, qRound(width / m_scaleX));
    });
}

void FittedTableView::setModel(QAbstractItemModel *model)
{
    if (QAbstractItemModel *old = this->model())
        disconnect(old, nullptr, this, nullptr);
    QTableView::setModel(model);
    forgetValues();
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            forgetValues();
            scheduleFit();
        });
        connect(model, &QAbstractItemModel::rowsInserted, this, &FittedTableView::scheduleFit);
        connect(model, &QAbstractItemModel::dataChanged, this, &FittedTableView::scheduleFit);
        connect(model, &QAbstractItemModel::layoutChanged, this, &FittedTableView::scheduleFit);
        connect(model, &QAbstractItemModel::headerDataChanged, this, &FittedTableView::scheduleFit);
        connect(model, &QAbstractItemModel::columnsInserted, this, &FittedTableView::scheduleFit);
    }
    scheduleFit();
}

void FittedTableView::setDesignColumnWidths(const QList<int> &pixels)
{
    m_designWidths = pixels;
    m_draggedWidths.clear();
    fit();
}

void FittedTableView::setScale(qreal horizontal, qreal vertical)
{
    if (horizontal <= 0 || vertical <= 0)
        return;
    m_scaleX = horizontal;
    m_scaleY = vertical;
    fit();
}

bool FittedTableView::isFreeText(const QString &text)
{
    return std::any_of(
        text.cbegin(), text.cend(), [](QChar c) { return c.isSpace() || c.script() == QChar::Script_Han; });
}

int FittedTableView::cellTextMargin() const
{
    // The item view draws a cell's text inside this margin on each side.
    return 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
}

int FittedTableView::textMargin() const
{
    // The grid line takes a pixel of the cell.
    return cellTextMargin() + (showGrid() ? 1 : 0);
}

FittedTableView::ShownText FittedTableView::shownText(
    const QString &text, const QRect &cell, const QRect &visible, const QFontMetrics &metrics, int margin)
{
    const int left = std::max(cell.left(), visible.left());
    const int right = std::min(cell.right(), visible.right());
    if ((left == cell.left() && right == cell.right()) || text.isEmpty() || isFreeText(text))
        return { text, cell };
    const QRect shown(left, cell.top(), std::max(0, right - left + 1), cell.height());
    if (metrics.horizontalAdvance(text) + margin <= shown.width())
        return { text, shown };
    const QString ellipsis(QChar(0x2026));
    if (metrics.horizontalAdvance(ellipsis) + margin <= shown.width())
        return { ellipsis, shown };
    return { QString(), shown };
}

FittedTableView::ShownText FittedTableView::shownText(
    const QString &text, const QRect &cell, const QFontMetrics &metrics) const
{
    return shownText(text, cell, viewport()->rect(), metrics, cellTextMargin());
}

FittedTableView::ShownText FittedTableView::shownText(const QModelIndex &index) const
{
    const QVariant cellFont = index.data(Qt::FontRole);
    return shownText(index.data(Qt::DisplayRole).toString(), visualRect(index),
        cellFont.isValid() ? QFontMetrics(cellFont.value<QFont>()) : fontMetrics());
}

int FittedTableView::headingMargin() const
{
    // The header draws a heading inside this margin on each side, and its section line.
    const QHeaderView *header = horizontalHeader();
    return 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 2;
}

QString FittedTableView::headingText(int column) const
{
    if (column >= 0 && column < m_headings.size() && !m_headings.at(column).isEmpty())
        return m_headings.at(column);
    return model() ? model()->headerData(column, Qt::Horizontal).toString() : QString();
}

int FittedTableView::headingNeed(int column, int room, QString *heading) const
{
    const QString caption = model()->headerData(column, Qt::Horizontal).toString();
    const QHeaderView *header = horizontalHeader();
    const QFontMetrics metrics(header->font());
    const int margin = headingMargin();
    const int one = metrics.horizontalAdvance(caption) + margin;
    *heading = caption;
    if (one <= room || caption.size() < 2)
        return one;
    // On two lines: broken where the longer line is shortest (between words, or between any two
    // characters of a Chinese heading).
    const bool words = caption.trimmed().contains(u' ');
    int best = one;
    for (int at = 1; at < caption.size(); ++at) {
        if (words ? caption.at(at) != u' '
                  : !(breakableBefore(caption.at(at)) && breakableAfter(caption.at(at - 1))))
            continue;
        const QString first = caption.left(at).trimmed();
        const QString second = caption.mid(at).trimmed();
        const int need
            = std::max(metrics.horizontalAdvance(first), metrics.horizontalAdvance(second)) + margin;
        if (need < best) {
            best = need;
            *heading = first + u'\n' + second;
        }
    }
    return best;
}

void FittedTableView::scheduleFit()
{
    if (m_fitScheduled)
        return;
    m_fitScheduled = true;
    QTimer::singleShot(0, this, [this] {
        if (m_fitScheduled)
            fit();
    });
}

void FittedTableView::forgetValues()
{
    m_valueWidths.clear();
    m_freeTextColumns.clear();
}

int FittedTableView::designWidth(int column) const
{
    const int design = column < m_designWidths.size() ? m_designWidths.at(column) : 0;
    return design > 0 ? design : horizontalHeader()->defaultSectionSize();
}

bool FittedTableView::fitsWidth() const
{
    if (m_fillLast || horizontalHeader()->stretchLastSection())
        return true;
    if (!model())
        return false;
    int design = 0;
    for (int column = 0; column < model()->columnCount(); ++column) {
        if (!isColumnHidden(column))
            design += designWidth(column);
    }
    // Designs drawn to fill their grid overshoot it by a few pixels (rounded twips, a frame or a
    // scroll bar not counted); one meant to scroll is far wider than its grid.
    return design * m_scaleX <= width() * 1.05;
}

void FittedTableView::narrowToViewport(QList<int> &widths) const
{
    int excess = -viewport()->width();
    for (const int width : std::as_const(widths))
        excess += width;
    // The columns of free text give first, as their text elides; then the others, down to what
    // their heading and values need. A column the operator dragged keeps its width.
    for (const bool freeText : { true, false }) {
        if (excess <= 0)
            return;
        QList<int> spare(widths.size(), 0);
        int allSpare = 0;
        for (int column = 0; column < widths.size(); ++column) {
            if (isColumnHidden(column) || m_draggedWidths.contains(column)
                || m_freeTextColumns.contains(column) != freeText)
                continue;
            QString heading;
            const int least = std::max(headingNeed(column, 0, &heading), m_valueWidths.value(column));
            spare[column] = std::max(0, widths.at(column) - least);
            allSpare += spare.at(column);
        }
        // Each gives in proportion to what it can spare; rounding up, the last one given to takes
        // what is left, and none gives more than it spares.
        int toGive = std::min(excess, allSpare);
        for (int column = 0; column < widths.size() && toGive > 0; ++column) {
            if (spare.at(column) == 0)
                continue;
            const int give = int((qint64(toGive) * spare.at(column) + allSpare - 1) / allSpare);
            widths[column] -= give;
            toGive -= give;
            allSpare -= spare.at(column);
            excess -= give;
        }
    }
}

void FittedTableView::fit()
{
    m_fitScheduled = false;
    QAbstractItemModel *model = this->model();
    if (!model || m_fitting)
        return;
    m_fitting = true;
    const QFontMetrics metrics(font());

    // Rows: the design's height scaled, never lower than a line of the font.
    const int grid = showGrid() ? 1 : 0;
    const int rowHeight = std::max(qRound(m_designRowHeight * m_scaleY), metrics.height() + grid + 2);
    if (verticalHeader()->defaultSectionSize() != rowHeight)
        verticalHeader()->setDefaultSectionSize(rowHeight);

    // The values shown that must show whole.
    const int columns = model->columnCount();
    int lastRow = rowAt(viewport()->height() - 1);
    if (lastRow < 0)
        lastRow = model->rowCount() - 1;
    const int firstRow = rowAt(0) < 0 ? lastRow + 1 : rowAt(0);
    const int margin = textMargin();
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 0; column < columns; ++column) {
            if (isColumnHidden(column))
                continue;
            const QModelIndex index = model->index(row, column);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            if (isFreeText(text)) {
                m_freeTextColumns.insert(column);
                continue;
            }
            const QVariant cellFont = index.data(Qt::FontRole);
            const int need = (cellFont.isValid() ? QFontMetrics(cellFont.value<QFont>()) : metrics)
                                 .horizontalAdvance(text)
                + margin;
            if (need > m_valueWidths.value(column))
                m_valueWidths.insert(column, need);
        }
    }

    // Columns: the design's (or the operator's) width scaled, widened for the heading and values.
    QHeaderView *header = horizontalHeader();
    if (header->stretchLastSection()) {
        header->setStretchLastSection(false);
        m_fillLast = true;
    }
    int last = columns - 1;
    while (last >= 0 && isColumnHidden(last))
        --last;
    QList<int> widths(columns, 0);
    int others = 0;
    for (int column = 0; column < columns; ++column) {
        if (isColumnHidden(column))
            continue;
        int room = qRound(m_draggedWidths.value(column, designWidth(column)) * m_scaleX);
        // The last column of a filling list has what the others leave, as long as it needs no more.
        if (m_fillLast && column == last && !m_draggedWidths.contains(column))
            room = viewport()->width() - others;
        QString heading;
        const int width
            = std::max({ room, headingNeed(column, room, &heading), m_valueWidths.value(column) });
        widths[column] = width;
        others += width;
    }
    if (fitsWidth())
        narrowToViewport(widths);
    // The header's own least width (its font's widest glyph, wide in a Chinese face) would widen
    // the columns narrowed above past the viewport; no width set here is below its heading's need.
    if (header->minimumSectionSize() != headingMargin())
        header->setMinimumSectionSize(headingMargin());
    m_headings = QStringList(columns, QString());
    bool twoLines = false;
    for (int column = 0; column < columns; ++column) {
        if (isColumnHidden(column))
            continue;
        headingNeed(column, widths.at(column), &m_headings[column]);
        twoLines = twoLines || m_headings.at(column).contains(u'\n');
        if (columnWidth(column) != widths.at(column))
            setColumnWidth(column, widths.at(column));
    }

    // The headings' row: one line, or two when a heading is broken.
    QStyleOptionHeader option;
    option.initFrom(header);
    option.text = twoLines ? u"X\nX"_s : u"X"_s;
    const int headerHeight
        = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).height();
    if (header->height() != headerHeight || header->minimumHeight() != headerHeight)
        header->setFixedHeight(headerHeight);
    header->viewport()->update();
    m_fitting = false;
}

bool FittedTableView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Resize)
        scheduleFit(); // more rows may show, and the last column may take other room
    return QTableView::viewportEvent(event);
}

void FittedTableView::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        scheduleFit();
}

void FittedTableView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // The cells moved sideways were painted for their place before: a number whole then may now
    // stand at the edge, where it is painted otherwise.
    if (dx != 0)
        viewport()->update();
    if (dy != 0)
        scheduleFit();
}
