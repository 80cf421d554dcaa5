#pragma once

#include "platform/db/recordset.h"
#include "platform/grid/linegridcolumn.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>

// The table model behind a LineGrid: the grid's columns over its recordset's records, and, while
// new lines are allowed, one empty new-line row at the foot (the row an operator types a new line
// into). Changes go through LineGrid, which runs the cell events; the model only shows.
class LineGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit LineGridModel(QObject *parent = nullptr);

    void setRecordset(Recordset *recordset);
    Recordset *recordset() const { return m_recordset; }
    void setColumns(const QList<LineGridColumn> &columns);
    const QList<LineGridColumn> &columns() const { return m_columns; }
    // The recordset column of a grid column, or -1.
    int sourceColumn(int column) const;
    // A grid column that takes typing: shown, not read-only, bound to a recordset column.
    bool isEditableColumn(int column) const;

    void setNewRowShown(bool shown);
    bool isNewRowShown() const { return m_newRowShown; }
    bool isNewRow(int row) const;
    void setUpdateAllowed(bool allowed);

    QVariant valueAt(int row, int column) const;
    // The text a cell editor starts from: the plain value, without display format.
    QString editText(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    int recordCount() const;

    QPointer<Recordset> m_recordset;
    QList<LineGridColumn> m_columns;
    bool m_newRowShown = false;
    bool m_updateAllowed = false;
};
