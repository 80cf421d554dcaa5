#include "platform/ui/fittedtableview.h"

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

int FittedTableView::textMargin() const
{
    // The item view draws a cell's text inside this margin on each side, and its grid line takes
    // a pixel of the cell.
    return 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + (showGrid() ? 1 : 0);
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
    const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 2;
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
            if (text.isEmpty() || isFreeText(text))
                continue;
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
    m_headings = QStringList(columns, QString());
    QList<int> widths(columns, 0);
    int others = 0;
    bool twoLines = false;
    for (int column = 0; column < columns; ++column) {
        if (isColumnHidden(column))
            continue;
        int design
            = m_draggedWidths.value(column, column < m_designWidths.size() ? m_designWidths.at(column) : 0);
        if (design <= 0)
            design = horizontalHeader()->defaultSectionSize();
        int room = qRound(design * m_scaleX);
        // The last column of a filling list has what the others leave, as long as it needs no more.
        if (m_fillLast && column == last && !m_draggedWidths.contains(column))
            room = viewport()->width() - others;
        QString heading;
        const int width
            = std::max({ room, headingNeed(column, room, &heading), m_valueWidths.value(column) });
        m_headings[column] = heading;
        twoLines = twoLines || heading.contains(u'\n');
        widths[column] = width;
        others += width;
    }
    for (int column = 0; column < columns; ++column) {
        if (!isColumnHidden(column) && columnWidth(column) != widths.at(column))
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
    if (dy != 0)
        scheduleFit();
}
