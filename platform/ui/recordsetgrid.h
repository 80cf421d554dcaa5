#pragma once

#include <QTableView>

class Recordset;
class RecordsetModel;

// A read-only list of a recordset's records whose selected row is the recordset's current record:
// choosing a row moves the recordset there (writing a pending change first), and moving the
// recordset selects its row. When a move fails the selection returns to the current record and
// moveFailed() carries the error.
class RecordsetGrid : public QTableView
{
    Q_OBJECT

public:
    explicit RecordsetGrid(QWidget *parent = nullptr);

    void setRecordset(Recordset *recordset, RecordsetModel *model);
    RecordsetModel *recordsetModel() const { return m_model; }
    // Column widths in twips, one per model column. A column is never narrower than its heading
    // needs: when the font grows (a window scaled to the screen), so do the columns whose
    // headings would otherwise be cut.
    void setColumnWidthsTwips(const QList<int> &widths);

Q_SIGNALS:
    void moveFailed(const QString &error);

protected:
    void changeEvent(QEvent *event) override;

private:
    void followRecordset();
    void fitColumns();

    Recordset *m_recordset = nullptr;
    RecordsetModel *m_model = nullptr;
    bool m_syncing = false;
    QList<int> m_designWidths; // pixels
};
