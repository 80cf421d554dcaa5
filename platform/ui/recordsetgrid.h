#pragma once

#include "platform/ui/fittedtableview.h"

class Recordset;
class RecordsetModel;

// A read-only list of a recordset's records whose selected row is the recordset's current record:
// choosing a row moves the recordset there (writing a pending change first), and moving the
// recordset selects its row. When a move fails the selection returns to the current record and
// moveFailed() carries the error.
class RecordsetGrid : public FittedTableView
{
    Q_OBJECT

public:
    explicit RecordsetGrid(QWidget *parent = nullptr);

    void setRecordset(Recordset *recordset, RecordsetModel *model);
    RecordsetModel *recordsetModel() const { return m_model; }
    // The design's column widths in twips, one per model column (FittedTableView scales them).
    void setColumnWidthsTwips(const QList<int> &widths);

Q_SIGNALS:
    void moveFailed(const QString &error);

private:
    void followRecordset();

    Recordset *m_recordset = nullptr;
    RecordsetModel *m_model = nullptr;
    bool m_syncing = false;
};
