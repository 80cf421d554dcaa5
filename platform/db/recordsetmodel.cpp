/*
 * A read-only table model that shows a Recordset and follows it by turning its signals into model
 * resets, row inserts and removals, and row refreshes. Its columns are either all of the
 * recordset's, in order, or a chosen list of Column entries, each matched to a recordset column by
 * name and shown under its own header. Cells give text for the display and tooltip roles only, and
 * rows are never editable.
 */
#include "platform/db/recordsetmodel.h"

#include "platform/db/recordset.h"
#include "platform/db/sql.h"

RecordsetModel::RecordsetModel(Recordset *recordset, QObject *parent)
    : QAbstractTableModel(parent)
    , m_recordset(recordset)
{
    connect(recordset, &Recordset::reset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(recordset, &Recordset::rowInserted, this, [this](int row) {
        beginInsertRows({}, row, row);
        endInsertRows();
    });
    connect(recordset, &Recordset::rowRemoved, this, [this](int row) {
        beginRemoveRows({}, row, row);
        endRemoveRows();
    });
    // Rows past before are new and are inserted. Otherwise rows after to before - 1 are removed.
    // Example: before 50, after 120 inserts rows 50 to 119; before 120, after 80 removes rows 80
    // to 119.
    connect(recordset, &Recordset::counted, this, [this](int before, int after) {
        if (after > before) {
            beginInsertRows({}, before, after - 1);
            endInsertRows();
        } else {
            beginRemoveRows({}, after, before - 1);
            endRemoveRows();
        }
    });
    // The whole row is refreshed, because any of its shown columns may have changed.
    connect(recordset, &Recordset::rowChanged, this, [this](int row) {
        if (columnCount() > 0)
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

void RecordsetModel::setColumns(const QList<Column> &columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

int RecordsetModel::sourceColumn(int column) const
{
    if (!m_recordset)
        return -1;
    if (m_columns.isEmpty())
        return column;
    // A chosen column whose name the recordset lacks gives -1, as does an index past the chosen
    // list, whose default entry has an empty name.
    return m_recordset->columnIndex(m_columns.value(column).name);
}

int RecordsetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_recordset)
        return 0;
    return m_recordset->shownCount(); // a long list is counted apart while its first page shows
}

int RecordsetModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_recordset)
        return 0;
    return m_columns.isEmpty() ? m_recordset->columnCount() : int(m_columns.size());
}

QVariant RecordsetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return Sql::text(m_recordset->valueAt(index.row(), sourceColumn(index.column())));
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return {};
    if (m_columns.isEmpty())
        return m_recordset ? m_recordset->columnName(section) : QVariant();
    return m_columns.value(section).header;
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
