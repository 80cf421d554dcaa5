#pragma once

#include "platform/db/database.h"
#include "platform/db/recordsetsnapshot.h"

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
// of the table still holds them, and every write checks that exactly one row changed, so a record changed or
// removed by someone else gives an error, not silence. The key column is read but not listed among the
// columns.
//
// Large results are read a page at a time, as one snapshot of the rows: open() reads a page and a
// row of the statement in its own order made total by the key; a longer result then has its keys
// read in that order, apart, on a connection of their own, while its first page shows (see
// isCounted()); what needs them sooner waits for that read. From then on the list is those keys:
// positions are indexes into them, the rows of a page are read by their keys when they are asked
// for (shown, visited), a few pages kept, and what colleagues write meanwhile neither adds rows to
// the list, nor moves them, nor shows one twice (a row deleted meanwhile shows empty, and a change
// to it is refused as any conflicting change is). A print reads the list's rows in one statement
// (snapshot()). Rows being edited, added or written stay in
// memory, also once they no longer meet the statement's conditions: a written record stays where
// it is and stays current, as in a list read whole; a new one comes after the others. requery()
// takes the statement's rows as they are now. Held recordsets (the lines of a record being edited),
// statements with a limit of their own and results without the key column are read whole.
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
    QString keyColumn() const; // the column rows are written and paged by

    // Rows a page holds; results of more rows than that are read page by page. 0: always whole.
    void setPageSize(int rows);
    // The page size of recordsets made from now on.
    static void setDefaultPageSize(int rows);
    static int defaultPageSize();
    bool isPaged() const;

    bool open();     // reads the rows; the first record (if any) becomes current
    bool requery();  // reads again, keeping the position's row index where it still exists
    void close();
    bool isOpen() const;

    int columnCount() const;
    QString columnName(int column) const;
    int columnIndex(const QString &name) const; // case-insensitive; -1 when absent

    int recordCount() const; // counts the rows first when they are not counted yet
    // Whether the rows are counted. A paged result is read a page and a row first and its keys
    // read apart, on a connection of their own, while its first page shows; counted() tells when.
    bool isCounted() const;
    // The rows to show now: recordCount() once counted, the rows known to exist before.
    int shownCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    int position() const;
    bool isBof() const;
    bool isEof() const;
    bool hasCurrent() const { return !isBof() && !isEof(); }

    QVariant value(int column) const;
    QVariant value(const QString &name) const;
    QVariant valueAt(int row, int column) const;
    QVariant keyAt(int row) const;
    // Whether the row at that index is one a colleague deleted after the list's keys were read: a
    // list read page by page shows it empty, and any change to it is refused with
    // conflictMessage(). False for a row not in the list.
    bool isGone(int row) const;
    // What a write refused because another operator changed or deleted the row since it was read
    // gives as its error.
    static QString conflictMessage();
    bool setValue(int column, const QVariant &value);
    bool setValue(const QString &name, const QVariant &value);

    bool moveFirst();
    bool moveLast();
    bool moveNext();     // from the last record to EOF
    bool movePrevious(); // from the first record to BOF
    bool moveTo(int row);
    // Moves to the first row (from startRow) whose column equals value, as the list shows it (an
    // empty text also finds NULL); false (position kept) when there is none. Rows not read yet are
    // searched by a statement, and what it finds is taken at its place in the list.
    bool find(const QString &column, const QVariant &value, int startRow = 0);

    // Figures over the rows as the database holds them (count(*), sum(x), min(d), ...), in one
    // statement under the recordset's own conditions; what is not yet written is not counted.
    QVariantList aggregate(const QStringList &expressions, QString *error) const;
    // The recordset's statement ordered by leading first (each with NULL first), then in its own
    // order, and the values it binds: for reading the list's rows again apart from it.
    QString orderedStatement(const QStringList &leading = {}) const;
    QVariantList sourceValues() const;
    // The list's rows as one set, for a print or an export, read apart from the recordset (see
    // RecordsetSnapshot): for a list read page by page its keys (read first when they are not
    // yet) and the rows it holds changed or added; for a list read whole its rows.
    RecordsetSnapshot snapshot() const;
    // The statement the keys of a list read page by page are read with (empty for a list read
    // whole): the key alone in the list's order where the statement allows it, else the statement
    // read as a whole for its key.
    QString keysStatement() const;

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

    // Columns that are read and shown but never written: an insert leaves them to their default, an
    // update neither sets nor compares them, a delete does not compare them. For values that only
    // statements of the database keep (running counts), so that their changes never look like a
    // conflict and a record never writes a stale copy of them back. Names are case-insensitive.
    void setWriteExcludedColumns(const QStringList &columns);

    void setHeld(bool held);
    bool isHeld() const;
    bool hasHeldChanges() const;
    bool commitHeld();
    static bool commitHeld(const QList<Recordset *> &recordsets, QString *error);
    // A step run inside the commit's transaction on the first recordset's database; returning false
    // with a message rolls everything back, and the recordsets keep their pending changes.
    using TransactionStep = std::function<bool(const Database &, QString *error)>;
    // As commitHeld() above, with before run ahead of the writes (a lock, checks) and after run
    // once they are done (statements that follow from them); either may be empty.
    static bool commitHeld(const QList<Recordset *> &recordsets, QString *error, const TransactionStep &before,
                           const TransactionStep &after);
    void discardHeld();

    // A record with its lines, written as one: the pending change of the current record (after the
    // write check, as update() writes it) and the held changes of the recordsets in held (its
    // lines), in one transaction. Nothing is written when any part fails, and every change then
    // stays pending as it was, to be corrected and written again or cancelled.
    bool updateWith(const QList<Recordset *> &held, QString *error);
    // Deletes the current record together with the held changes of held (its lines, deleted
    // beforehand with deleteCurrent() in held mode) in one transaction. The record leaves the
    // recordset, and the position moves on as deleteCurrent() moves it, only once the transaction
    // has committed; on failure nothing is deleted and everything stays as it was.
    bool deleteCurrentWith(const QList<Recordset *> &held, QString *error);

    QString lastError() const;

Q_SIGNALS:
    void reset();                 // rows read anew or closed
    void currentChanged();        // position moved, or the current record's values were replaced
    void valueChanged(int column);// a value of the current record was set
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void editModeChanged();
    // The rows were counted and are before rows shown so far, after in all (rows past before are
    // new to a view; rows past after are gone). Keys that differ from the rows shown so far (a
    // colleague wrote between the first page and the keys) come as reset() instead, the current
    // record still current.
    void counted(int before, int after);

private:
    bool writePending();
    void setPosition(int position);
    // Writes the pending change, then moves to the row index target.
    bool moveWritingFirst(int target);
    // Takes the row out of the recordset (ending any edit of it); the position keeps its index.
    void removeRow(int index);
    bool writeRowsInTransaction(QString *error);
    // Commits the held changes of recordsets in one transaction on database, with before run ahead
    // of the writes and after run behind them (each when set); all or nothing.
    static bool commitTogether(const Database &database, const QList<Recordset *> &recordsets,
        const TransactionStep &before, const TransactionStep &after, QString *error);

    struct Private;
    std::unique_ptr<Private> d;
};
