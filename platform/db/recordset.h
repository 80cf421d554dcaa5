#pragma once

#include "platform/db/database.h"

#include <QObject>
#include <QVariant>

#include <functional>
#include <memory>

// A client-side recordset: the rows of one query held in memory with a current position, in the
// manner of a classic data control.
//
// Position: position() is -1 before the first record (BOF), recordCount() past the last (EOF),
// otherwise the row index of the current record.
//
// Editing: setValue() on the current record starts an edit (editMode() Editing); addNew() appends
// an empty record and makes it current (Adding). The pending change is written by update(), or when
// the position moves off the record; cancelUpdate() discards it. deleteCurrent() deletes at once.
// Writes go to the update table by its key column ("row_id" unless set otherwise) with bound values;
// an update checks that the changed columns still hold the values read, a delete that every column
// of the table still holds them, and every write checks that exactly one row changed, so a record changed or removed by someone else gives an error, not silence.
// The key column is read but not listed among the columns.
//
// Held mode: changes stay in memory (moving off a record keeps them) until commitHeld() writes them,
// together with other held recordsets, in one transaction, or discardHeld() drops them.
//
// Errors come back as false with lastError(); the position and the pending change are then kept.
// Every operation starts by clearing lastError(), so it always speaks of the latest one.
class Recordset : public QObject
{
    Q_OBJECT

public:
    enum class EditMode { None, Editing, Adding };

    explicit Recordset(QObject *parent = nullptr);
    ~Recordset() override;

    // The database to read and write; Database::shared() when never set.
    void setDatabase(const Database &database);
    Database database() const;

    // The query (placeholders bound to values) and the table that changes are written to.
    void setSource(const QString &statement, const QVariantList &values = {});
    void setUpdateTable(const QString &table, const QString &keyColumn = QStringLiteral("row_id"));
    QString updateTable() const;

    bool open();     // reads the rows; the first record (if any) becomes current
    bool requery();  // reads again, keeping the position's row index where it still exists
    void close();
    bool isOpen() const;

    int columnCount() const;
    QString columnName(int column) const;
    int columnIndex(const QString &name) const; // case-insensitive; -1 when absent

    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    int position() const;
    bool isBof() const;
    bool isEof() const;
    bool hasCurrent() const { return !isBof() && !isEof(); }

    QVariant value(int column) const;
    QVariant value(const QString &name) const;
    QVariant valueAt(int row, int column) const;
    QVariant keyAt(int row) const;
    bool setValue(int column, const QVariant &value);
    bool setValue(const QString &name, const QVariant &value);

    bool moveFirst();
    bool moveLast();
    bool moveNext();     // from the last record to EOF
    bool movePrevious(); // from the first record to BOF
    bool moveTo(int row);
    // Moves to the first row (from startRow) whose column equals value; false (position kept)
    // when there is none.
    bool find(const QString &column, const QVariant &value, int startRow = 0);

    bool addNew();
    bool update();
    void cancelUpdate();
    // Deletes the current record (at once, or marked in held mode). The position keeps its index,
    // which now holds the following record, or EOF when the last record was deleted.
    bool deleteCurrent();
    EditMode editMode() const;
    bool isColumnChanged(int column) const;

    // A check run before a pending change is written (by update() or by moving off the record);
    // returning false with a message stops the write and keeps the change pending.
    using WriteCheck = std::function<bool(Recordset &, QString *message)>;
    void setWriteCheck(WriteCheck check);

    void setHeld(bool held);
    bool isHeld() const;
    bool hasHeldChanges() const;
    bool commitHeld();
    // beforeWrite, when given, runs inside the transaction before any row is written; false with
    // its error rolls everything back.
    static bool commitHeld(const QList<Recordset *> &recordsets, QString *error,
        const std::function<bool(QString *error)> &beforeWrite = {});
    void discardHeld();

    QString lastError() const;

Q_SIGNALS:
    void reset();                 // rows read anew or closed
    void currentChanged();        // position moved, or the current record's values were replaced
    void valueChanged(int column);// a value of the current record was set
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void editModeChanged();

private:
    bool writePending();
    void setPosition(int position);
    bool writeRowsInTransaction(QString *error);

    struct Private;
    std::unique_ptr<Private> d;
};
