#pragma once

#include "platform/db/recordset.h"

#include <QAbstractTableModel>
#include <QPointer>

// A read-only table model over a recordset: the chosen columns, with headers, following every
// change of the recordset. Views that show it move the recordset's position through setCurrentRow().
class RecordsetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Column
    {
        QString name;   // recordset column
        QString header; // caption
        int width = 0;  // in twips; 0 leaves it to the view
    };

    explicit RecordsetModel(Recordset *recordset, QObject *parent = nullptr);

    // The columns to show; all of the recordset's when none are set.
    void setColumns(const QList<Column> &columns);
    QList<Column> columns() const { return m_columns; }
    Recordset *recordset() const { return m_recordset; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    int sourceColumn(int column) const;

    QPointer<Recordset> m_recordset;
    QList<Column> m_columns;
};
