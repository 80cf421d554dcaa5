/*
 * A table model over a recordset for the LineGrid. Its rows are the recordset's shown records,
 * plus an optional new-line row at the end; its columns are the LineGridColumn list, bound to
 * recordset columns by field name. It turns the recordset's reset, insert, remove, count and
 * change signals into model notifications, so the view follows the recordset. Number columns show
 * their text in the column's format and edit as the plain number. A cell is editable when its
 * column is shown, not read-only and bound to a field, and its row is the new-line row or updates
 * are allowed.
 */
#include "platform/grid/linegridmodel.h"

#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/report/reportvalueformatter.h"

LineGridModel::LineGridModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void LineGridModel::setRecordset(Recordset *recordset)
{
    // The reset wraps both the disconnect and the swap, so the view never sees row counts taken
    // from two different recordsets.
    beginResetModel();
    if (m_recordset)
        disconnect(m_recordset, nullptr, this, nullptr);
    m_recordset = recordset;
    if (recordset) {
        connect(recordset, &Recordset::reset, this, [this] {
            beginResetModel();
            endResetModel();
        });
        connect(recordset, &Recordset::rowInserted, this, [this](int row) {
            // Example: with 3 records and the new-line row at 3, addNew() appends record 3
            // (recordCount() is now 4). The old new-line row becomes that record, so a new-line
            // row is inserted at 4 and row 3 is repainted.
            if (m_newRowShown && row == recordCount() - 1) {
                // A record appended by addNew() takes the place of the new-line row (and of the
                // cell editor open on it); a new-line row comes in below.
                beginInsertRows({}, row + 1, row + 1);
                endInsertRows();
                Q_EMIT headerDataChanged(Qt::Vertical, row, row + 1);
                if (columnCount() > 0)
                    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
                return;
            }
            beginInsertRows({}, row, row);
            endInsertRows();
        });
        connect(recordset, &Recordset::rowRemoved, this, [this](int row) {
            beginRemoveRows({}, row, row);
            endRemoveRows();
        });
        // A longer count inserts the rows that became known: from 50 to 120, rows 50 to 119 are
        // inserted ahead of the new-line row.
        connect(recordset, &Recordset::counted, this, [this](int before, int after) {
            if (after > before) {
                beginInsertRows({}, before, after - 1);
                endInsertRows();
            } else {
                beginRemoveRows({}, after, before - 1);
                endRemoveRows();
            }
        });
        connect(recordset, &Recordset::rowChanged, this, [this](int row) {
            if (columnCount() > 0)
                Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
        });
    }
    endResetModel();
}

void LineGridModel::setColumns(const QList<LineGridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

// Returns -1 without a recordset, for an index outside the columns, or when the recordset lacks
// the field; isEditableColumn() treats -1 as a read-only cell.
int LineGridModel::sourceColumn(int column) const
{
    if (!m_recordset || column < 0 || column >= m_columns.size())
        return -1;
    return m_recordset->columnIndex(m_columns.at(column).field);
}

bool LineGridModel::isEditableColumn(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return false;
    const LineGridColumn &c = m_columns.at(column);
    return !c.hidden && !c.readOnly && sourceColumn(column) >= 0;
}

void LineGridModel::setNewRowShown(bool shown)
{
    if (shown == m_newRowShown)
        return;
    // The new-line row always sits at index recordCount(), just after the records.
    const int row = recordCount();
    if (shown) {
        beginInsertRows({}, row, row);
        m_newRowShown = true;
        endInsertRows();
    } else {
        beginRemoveRows({}, row, row);
        m_newRowShown = false;
        endRemoveRows();
    }
}

bool LineGridModel::isNewRow(int row) const
{
    return m_newRowShown && row == recordCount();
}

void LineGridModel::setUpdateAllowed(bool allowed)
{
    // Editability comes from flags(), so every cell is signalled as changed; the empty role list
    // stands for all roles.
    m_updateAllowed = allowed;
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {});
}

int LineGridModel::recordCount() const
{
    // The rows known so far: a long list is counted apart while its first page shows.
    return m_recordset && m_recordset->isOpen() ? m_recordset->shownCount() : 0;
}

QVariant LineGridModel::valueAt(int row, int column) const
{
    // The new-line row has no record behind it, so its cells read as NULL.
    if (!m_recordset || isNewRow(row))
        return {};
    return m_recordset->valueAt(row, sourceColumn(column));
}

QString LineGridModel::editText(int row, int column) const
{
    const QVariant value = valueAt(row, column);
    // Edit text drops the display format, so the editor shows a plain number that reads back as
    // the same value.
    if (m_columns.value(column).kind == LineGridColumn::Kind::Number && !value.isNull())
        return ReportValueFormatter::plainText(value);
    return Sql::text(value);
}

int LineGridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return recordCount() + (m_newRowShown ? 1 : 0);
}

int LineGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant LineGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const LineGridColumn &column = m_columns.at(index.column());
    const bool number = column.kind == LineGridColumn::Kind::Number;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        const QVariant value = valueAt(index.row(), index.column());
        if (number && !value.isNull())
            return column.format.isEmpty() ? ReportValueFormatter::plainText(value)
                                           : ReportValueFormatter::format(value, column.format);
        return Sql::text(value);
    }
    case Qt::EditRole:
        return editText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return number ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                      : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant LineGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Only the new-line row gets a vertical header mark; record rows get none.
    if (orientation == Qt::Vertical)
        return isNewRow(section) ? QVariant(QStringLiteral("*")) : QVariant();
    return m_columns.value(section).caption;
}

Qt::ItemFlags LineGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The new-line row stays editable when updates to existing lines are switched off, so lines
    // can still be added.
    const bool allowed = isNewRow(index.row()) || m_updateAllowed;
    if (allowed && isEditableColumn(index.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}
