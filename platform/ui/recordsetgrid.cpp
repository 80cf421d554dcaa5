/*
 * Shows a recordset in a read-only table whose selected row follows the recordset's current record
 * both ways. setRecordset() links the selection's current-row signal to moveTo(), and the
 * recordset's currentChanged and reset signals to followRecordset(). While followRecordset() moves
 * the selection, m_syncing is set, so that change is not turned back into a move.
 */
#include "platform/ui/recordsetgrid.h"

#include "platform/db/recordset.h"
#include "platform/db/recordsetmodel.h"
#include "platform/ui/twips.h"

#include <QEvent>
#include <QHeaderView>

#include <algorithm>

RecordsetGrid::RecordsetGrid(QWidget *parent)
    : FittedTableView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setFixedWidth(14);
}

void RecordsetGrid::setRecordset(Recordset *recordset, RecordsetModel *model)
{
    m_recordset = recordset;
    m_model = model;
    // setModel() gives the view a new selection model, so the connection below must come after it.
    setModel(model);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (m_syncing || !current.isValid() || !m_recordset)
                    return;
                if (current.row() == m_recordset->position())
                    return;
                // On a failed move, the error is read first. The selection then returns to the
                // recordset's record, and only after that is moveFailed() emitted.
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
    QList<int> pixels;
    for (const int width : widths)
        pixels.append(Twips::toPixels(width));
    setDesignColumnWidths(pixels);
}

void RecordsetGrid::followRecordset()
{
    if (!m_recordset || !selectionModel())
        return;
    m_syncing = true;
    if (m_recordset->hasCurrent()) {
        // With no current cell, currentIndex() has column -1, and std::max turns that into 0.
        // Otherwise the row changes and the column stays where it was.
        const QModelIndex index = model()->index(m_recordset->position(), std::max(0, currentIndex().column()));
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    } else {
        selectionModel()->clearSelection();
    }
    m_syncing = false;
}
