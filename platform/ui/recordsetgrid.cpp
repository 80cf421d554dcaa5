#include "platform/ui/recordsetgrid.h"

#include "platform/db/recordset.h"
#include "platform/db/recordsetmodel.h"
#include "platform/ui/twips.h"

#include <QEvent>
#include <QHeaderView>

#include <algorithm>

RecordsetGrid::RecordsetGrid(QWidget *parent)
    : QTableView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setFixedWidth(14);
}

void RecordsetGrid::setRecordset(Recordset *recordset, RecordsetModel *model)
{
    m_recordset = recordset;
    m_model = model;
    setModel(model);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (m_syncing || !current.isValid() || !m_recordset)
                    return;
                if (current.row() == m_recordset->position())
                    return;
                if (!m_recordset->moveTo(current.row())) {
                    const QString error = m_recordset->lastError();
                    followRecordset();
                    Q_EMIT moveFailed(error);
                }
            });
    connect(recordset, &Recordset::currentChanged, this, &RecordsetGrid::followRecordset);
    connect(recordset, &Recordset::reset, this, &RecordsetGrid::followRecordset);
    followRecordset();
}

void RecordsetGrid::setColumnWidthsTwips(const QList<int> &widths)
{
    m_designWidths.clear();
    for (const int width : widths)
        m_designWidths.append(Twips::toPixels(width));
    fitColumns();
}

void RecordsetGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    // The header has its new font by now: children take a font before their parent hears of it.
    if (event->type() == QEvent::FontChange)
        fitColumns();
}

void RecordsetGrid::fitColumns()
{
    const QHeaderView *header = horizontalHeader();
    for (int i = 0; i < m_designWidths.size() && i < header->count(); ++i)
        setColumnWidth(i, std::max(m_designWidths.at(i), header->sectionSizeHint(i)));
}

void RecordsetGrid::followRecordset()
{
    if (!m_recordset || !selectionModel())
        return;
    m_syncing = true;
    if (m_recordset->hasCurrent()) {
        const QModelIndex index = model()->index(m_recordset->position(), std::max(0, currentIndex().column()));
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    } else {
        selectionModel()->clearSelection();
    }
    m_syncing = false;
}
