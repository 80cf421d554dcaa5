#include "platform/db/recordset.h"

#include "platform/db/sql.h"
#include "platform/db/sqldate.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

enum class RowState { Unchanged, Modified, Added };

struct Row
{
    QVariantList values;
    QVariantList stored;   // as read from (or last written to) the database
    QVariantList beforeEdit; // as they were when the current edit began
    QVariant key;
    RowState state = RowState::Unchanged;
};

struct DeletedRow
{
    QVariant key;
    QVariantList stored; // the values read, which the row must still hold when it is deleted
};

QString conflictMessage()
{
    return u"记录已被其他用户修改或删除，请重新打开窗口后再试。"_s;
}

bool isDateValue(const QVariant &value)
{
    return value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime;
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    // A date as read (a QDateTime from the server, text from the embedded database) and the same
    // date set by a window (a QDate) are one value: they are compared as they would be stored.
    if (isDateValue(a) || isDateValue(b))
        return SqlDate::bindable(a) == SqlDate::bindable(b);
    return a == b;
}

} // namespace

struct Recordset::Private
{
    Database database;
    bool databaseSet = false;
    QString statement;
    QVariantList values;
    QString table;
    QString keyColumn = u"row_id"_s;
    bool open = false;

    QStringList columns;
    int keyIndex = -1; // index in the query's record, or -1
    QList<Row> rows;
    QList<DeletedRow> deleted;
    int position = -1;
    EditMode mode = EditMode::None;
    bool held = false;
    QString error;
    WriteCheck check;

    Database db() const { return databaseSet ? database : Database::shared(); }
    bool canWrite(QString *message) const
    {
        if (table.isEmpty()) {
            *message = u"这个记录集不能修改。"_s;
            return false;
        }
        return true;
    }

    bool insertRow(Row &row, QString *message);
    bool updateRow(Row &row, QString *message);
    bool deleteRow(const QVariant &key, const QVariantList &stored, QString *message);
    // Which of the recordset's columns are columns of the update table (a record source may add
    // others, such as joined names); read once a table.
    const QList<bool> &tableColumns();
    QList<bool> inTable;
    bool inTableRead = false;
    bool rereadRow(Row &row, QString *message);
    QStringList excluded;
    bool isExcluded(int column) const
    {
        return excluded.contains(columns.at(column), Qt::CaseInsensitive);
    }
};

bool Recordset::Private::insertRow(Row &row, QString *message)
{
    const Database database = db();
    QStringList names;
    QStringList marks;
    QVariantList bound;
    for (int c = 0; c < columns.size(); ++c) {
        if (row.values.at(c).isNull() || isExcluded(c))
            continue;
        names.append(columns.at(c));
        marks.append(u"?"_s);
        bound.append(row.values.at(c));
    }
    QString statement;
    if (names.isEmpty())
        statement = u"insert into "_s + table + u" default values"_s;
    else
        statement = u"insert into "_s + table + u" ("_s + names.join(u", "_s) + u") values ("_s + marks.join(u", "_s)
            + u')';
    const QString returning = database.dialect().returningKey(keyColumn);
    statement += returning;
    QSqlQuery query(database.sql());
    if (!Sql::exec(query, statement, bound, message))
        return false;
    if (!returning.isEmpty()) {
        if (!query.next()) {
            *message = u"新记录的键值没有返回。"_s;
            return false;
        }
        row.key = query.value(0);
    } else {
        row.key = query.lastInsertId();
    }
    return rereadRow(row, message);
}

bool Recordset::Private::updateRow(Row &row, QString *message)
{
    QStringList sets;
    QStringList conditions{keyColumn + u" = ?"_s};
    QVariantList setValues;
    QVariantList conditionValues{row.key};
    for (int c = 0; c < columns.size(); ++c) {
        if (sameValue(row.values.at(c), row.stored.at(c)) || isExcluded(c))
            continue;
        sets.append(columns.at(c) + u" = ?"_s);
        setValues.append(row.values.at(c));
        if (row.stored.at(c).isNull()) {
            conditions.append(columns.at(c) + u" is null"_s);
        } else {
            conditions.append(columns.at(c) + u" = ?"_s);
            conditionValues.append(row.stored.at(c));
        }
    }
    if (sets.isEmpty())
        return true;
    int affected = 0;
    const QString statement
        = u"update "_s + table + u" set "_s + sets.join(u", "_s) + u" where "_s + conditions.join(u" and "_s);
    if (!Sql::execute(db(), statement, setValues + conditionValues, message, &affected))
        return false;
    if (affected != 1) {
        *message = conflictMessage();
        return false;
    }
    return rereadRow(row, message);
}

const QList<bool> &Recordset::Private::tableColumns()
{
    if (!inTableRead) {
        const QSqlRecord record = db().sql().record(table);
        inTable.clear();
        for (const QString &column : std::as_const(columns))
            inTable.append(record.indexOf(column) >= 0);
        inTableRead = true;
    }
    return inTable;
}

bool Recordset::Private::deleteRow(const QVariant &key, const QVariantList &stored, QString *message)
{
    // Like an update, a delete checks that the row still holds what was read: a record another
    // operator changed since is not deleted behind their back.
    QStringList conditions{keyColumn + u" = ?"_s};
    QVariantList conditionValues{key};
    const QList<bool> &known = tableColumns();
    for (int c = 0; c < columns.size() && c < stored.size(); ++c) {
        if (!known.value(c) || isExcluded(c))
            continue;
        if (stored.at(c).isNull()) {
            conditions.append(columns.at(c) + u" is null"_s);
        } else {
            conditions.append(columns.at(c) + u" = ?"_s);
            conditionValues.append(stored.at(c));
        }
    }
    int affected = 0;
    if (!Sql::execute(db(), u"delete from "_s + table + u" where "_s + conditions.join(u" and "_s), conditionValues,
                      message, &affected))
        return false;
    if (affected != 1) {
        *message = conflictMessage();
        return false;
    }
    return true;
}

bool Recordset::Private::rereadRow(Row &row, QString *message)
{
    QSqlQuery query(db().sql());
    const QString statement
        = u"select "_s + columns.join(u", "_s) + u" from "_s + table + u" where "_s + keyColumn + u" = ?"_s;
    if (!Sql::exec(query, statement, {row.key}, message))
        return false;
    if (!query.next()) {
        if (Sql::readToEnd(query, message))
            *message = conflictMessage();
        return false;
    }
    for (int c = 0; c < columns.size(); ++c)
        row.values[c] = query.value(c);
    row.stored = row.values;
    row.beforeEdit.clear();
    row.state = RowState::Unchanged;
    return true;
}

Recordset::Recordset(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
}

Recordset::~Recordset() = default;

void Recordset::setDatabase(const Database &database)
{
    d->database = database;
    d->databaseSet = true;
}

Database Recordset::database() const
{
    return d->db();
}

void Recordset::setSource(const QString &statement, const QVariantList &values)
{
    d->statement = statement;
    d->values = values;
}

void Recordset::setUpdateTable(const QString &table, const QString &keyColumn)
{
    d->table = table;
    d->keyColumn = keyColumn;
    d->inTableRead = false;
}

QString Recordset::updateTable() const
{
    return d->table;
}

bool Recordset::open()
{
    d->error.clear();
    QSqlQuery query(d->db().sql());
    QString message;
    if (!Sql::exec(query, d->statement, d->values, &message)) {
        d->error = message;
        return false;
    }
    // Read everything first: the recordset changes only when the whole query was read.
    const QSqlRecord record = query.record();
    QStringList columns;
    int keyIndex = -1;
    QList<int> visible;
    for (int i = 0; i < record.count(); ++i) {
        if (!d->table.isEmpty() && record.fieldName(i).compare(d->keyColumn, Qt::CaseInsensitive) == 0) {
            keyIndex = i;
            continue;
        }
        columns.append(record.fieldName(i));
        visible.append(i);
    }
    QList<Row> rows;
    while (query.next()) {
        Row row;
        row.values.reserve(visible.size());
        for (const int i : std::as_const(visible))
            row.values.append(query.value(i));
        row.stored = row.values;
        if (keyIndex >= 0)
            row.key = query.value(keyIndex);
        rows.append(std::move(row));
    }
    // A read error ends the loop as the last row does: part of a table is not the table.
    if (!Sql::readToEnd(query, &message)) {
        d->error = message;
        return false;
    }
    d->columns = std::move(columns);
    d->inTableRead = false;
    d->keyIndex = keyIndex;
    d->rows = std::move(rows);
    d->deleted.clear();
    if (!d->table.isEmpty() && d->keyIndex < 0)
        d->table.clear(); // nothing to write by: the recordset is read-only
    d->open = true;
    d->mode = EditMode::None;
    d->position = 0; // the first record; with no rows, BOF and EOF at once (0 == count)
    Q_EMIT reset();
    Q_EMIT editModeChanged();
    Q_EMIT currentChanged();
    return true;
}

bool Recordset::requery()
{
    const int keep = d->position;
    if (!open())
        return false;
    if (keep >= 0 && keep < d->rows.size())
        setPosition(keep);
    return true;
}

void Recordset::close()
{
    d->error.clear();
    d->open = false;
    d->rows.clear();
    d->deleted.clear();
    d->columns.clear();
    d->position = 0;
    d->mode = EditMode::None;
    Q_EMIT reset();
    Q_EMIT currentChanged();
}

bool Recordset::isOpen() const
{
    return d->open;
}

int Recordset::columnCount() const
{
    return int(d->columns.size());
}

QString Recordset::columnName(int column) const
{
    return d->columns.value(column);
}

int Recordset::columnIndex(const QString &name) const
{
    for (int i = 0; i < d->columns.size(); ++i) {
        if (d->columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int Recordset::recordCount() const
{
    return int(d->rows.size());
}

int Recordset::position() const
{
    return d->position;
}

bool Recordset::isBof() const
{
    return d->position < 0 || d->rows.isEmpty();
}

bool Recordset::isEof() const
{
    return d->position >= d->rows.size();
}

QVariant Recordset::value(int column) const
{
    if (!hasCurrent())
        return {};
    return d->rows.at(d->position).values.value(column);
}

QVariant Recordset::value(const QString &name) const
{
    return value(columnIndex(name));
}

QVariant Recordset::valueAt(int row, int column) const
{
    if (row < 0 || row >= d->rows.size())
        return {};
    return d->rows.at(row).values.value(column);
}

QVariant Recordset::keyAt(int row) const
{
    if (row < 0 || row >= d->rows.size())
        return {};
    return d->rows.at(row).key;
}

bool Recordset::setValue(int column, const QVariant &value)
{
    d->error.clear();
    if (!hasCurrent() || column < 0 || column >= d->columns.size()) {
        d->error = u"没有当前记录。"_s;
        return false;
    }
    if (d->table.isEmpty() && !d->canWrite(&d->error))
        return false;
    Row &row = d->rows[d->position];
    if (d->mode == EditMode::None) {
        row.beforeEdit = row.values;
        d->mode = EditMode::Editing;
        Q_EMIT editModeChanged();
    }
    row.values[column] = value;
    Q_EMIT valueChanged(column);
    Q_EMIT rowChanged(d->position);
    return true;
}

bool Recordset::setValue(const QString &name, const QVariant &value)
{
    const int column = columnIndex(name);
    if (column < 0) {
        d->error = u"字段不存在: "_s + name;
        return false;
    }
    return setValue(column, value);
}

void Recordset::setPosition(int position)
{
    const int count = int(d->rows.size());
    d->position = std::clamp(position, -1, count);
    Q_EMIT currentChanged();
}

bool Recordset::writePending()
{
    if (d->mode == EditMode::None || !hasCurrent())
        return true;
    Row &row = d->rows[d->position];
    QString message;
    if (d->check && !d->check(*this, &message)) {
        d->error = message;
        return false;
    }
    if (d->held) {
        if (d->mode == EditMode::Adding)
            row.state = RowState::Added;
        else if (row.state == RowState::Unchanged)
            row.state = RowState::Modified;
        row.beforeEdit.clear();
    } else {
        if (!d->canWrite(&message)) {
            d->error = message;
            return false;
        }
        const bool ok = d->mode == EditMode::Adding ? d->insertRow(row, &message) : d->updateRow(row, &message);
        if (!ok) {
            d->error = message;
            return false;
        }
    }
    d->mode = EditMode::None;
    Q_EMIT editModeChanged();
    Q_EMIT rowChanged(d->position);
    if (!d->held)
        Q_EMIT currentChanged(); // the record now shows its stored values
    return true;
}

bool Recordset::moveFirst()
{
    d->error.clear();
    if (!writePending())
        return false;
    setPosition(0);
    return true;
}

bool Recordset::moveLast()
{
    d->error.clear();
    if (!writePending())
        return false;
    setPosition(d->rows.isEmpty() ? 0 : int(d->rows.size()) - 1);
    return true;
}

bool Recordset::moveNext()
{
    d->error.clear();
    if (isEof()) {
        d->error = u"已经到了最后一条记录之后。"_s;
        return false;
    }
    if (!writePending())
        return false;
    setPosition(d->position + 1);
    return true;
}

bool Recordset::movePrevious()
{
    d->error.clear();
    if (d->position < 0 || (d->rows.isEmpty())) {
        d->error = u"已经到了第一条记录之前。"_s;
        return false;
    }
    if (!writePending())
        return false;
    setPosition(d->position - 1);
    return true;
}

bool Recordset::moveTo(int row)
{
    d->error.clear();
    if (row < 0 || row >= d->rows.size()) {
        d->error = u"没有这条记录。"_s;
        return false;
    }
    if (row == d->position)
        return true;
    if (!writePending())
        return false;
    setPosition(row);
    return true;
}

bool Recordset::find(const QString &column, const QVariant &value, int startRow)
{
    d->error.clear();
    const int c = columnIndex(column);
    if (c < 0)
        return false;
    for (int r = std::max(0, startRow); r < d->rows.size(); ++r) {
        if (sameValue(d->rows.at(r).values.at(c), value)
            || (!value.isNull() && Sql::text(d->rows.at(r).values.at(c)) == Sql::text(value)))
            return moveTo(r);
    }
    return false;
}

bool Recordset::addNew()
{
    d->error.clear();
    if (!d->open) {
        d->error = u"记录集没有打开。"_s;
        return false;
    }
    if (!d->canWrite(&d->error))
        return false;
    if (!writePending())
        return false;
    Row row;
    row.values = QVariantList(d->columns.size());
    row.stored = row.values;
    row.beforeEdit = row.values;
    d->rows.append(row);
    const int index = int(d->rows.size()) - 1;
    Q_EMIT rowInserted(index);
    d->mode = EditMode::Adding;
    Q_EMIT editModeChanged();
    setPosition(index);
    return true;
}

bool Recordset::update()
{
    d->error.clear();
    return writePending();
}

void Recordset::cancelUpdate()
{
    d->error.clear();
    if (d->mode == EditMode::None || !hasCurrent())
        return;
    const EditMode mode = d->mode;
    d->mode = EditMode::None;
    if (mode == EditMode::Adding) {
        const int index = d->position;
        d->rows.removeAt(index);
        Q_EMIT rowRemoved(index);
        Q_EMIT editModeChanged();
        setPosition(index); // EOF when the new record was the last
        return;
    }
    Row &row = d->rows[d->position];
    if (!row.beforeEdit.isEmpty())
        row.values = row.beforeEdit;
    row.beforeEdit.clear();
    Q_EMIT editModeChanged();
    Q_EMIT rowChanged(d->position);
    Q_EMIT currentChanged();
}

bool Recordset::deleteCurrent()
{
    d->error.clear();
    if (!hasCurrent()) {
        d->error = u"没有当前记录。"_s;
        return false;
    }
    if (!d->canWrite(&d->error))
        return false;
    const int index = d->position;
    Row &row = d->rows[index];
    const bool neverStored = d->mode == EditMode::Adding || row.state == RowState::Added;
    if (!neverStored) {
        if (d->held) {
            d->deleted.append({row.key, row.stored});
        } else {
            QString message;
            if (!d->deleteRow(row.key, row.stored, &message)) {
                d->error = message;
                return false;
            }
        }
    }
    removeRow(index);
    return true;
}

void Recordset::removeRow(int index)
{
    const bool wasEditing = d->mode != EditMode::None;
    d->mode = EditMode::None;
    d->rows.removeAt(index);
    Q_EMIT rowRemoved(index);
    if (wasEditing)
        Q_EMIT editModeChanged();
    setPosition(index);
}

Recordset::EditMode Recordset::editMode() const
{
    return d->mode;
}

bool Recordset::isColumnChanged(int column) const
{
    if (!hasCurrent())
        return false;
    const Row &row = d->rows.at(d->position);
    return !sameValue(row.values.value(column), row.stored.value(column));
}

void Recordset::setWriteCheck(WriteCheck check)
{
    d->check = std::move(check);
}

void Recordset::setWriteExcludedColumns(const QStringList &columns)
{
    d->excluded = columns;
}

void Recordset::setHeld(bool held)
{
    d->held = held;
}

bool Recordset::isHeld() const
{
    return d->held;
}

bool Recordset::hasHeldChanges() const
{
    if (!d->deleted.isEmpty() || d->mode != EditMode::None)
        return true;
    for (const Row &row : d->rows) {
        if (row.state != RowState::Unchanged)
            return true;
    }
    return false;
}

bool Recordset::writeRowsInTransaction(QString *error)
{
    if (!d->canWrite(error))
        return false;
    for (const DeletedRow &gone : std::as_const(d->deleted)) {
        if (!d->deleteRow(gone.key, gone.stored, error))
            return false;
    }
    for (Row &row : d->rows) {
        if (row.state == RowState::Added) {
            if (!d->insertRow(row, error))
                return false;
        } else if (row.state == RowState::Modified) {
            if (!d->updateRow(row, error))
                return false;
        }
    }
    return true;
}

bool Recordset::commitHeld()
{
    d->error.clear();
    QString message;
    const bool ok = commitHeld({this}, &message);
    if (!ok)
        d->error = message;
    return ok;
}

bool Recordset::commitHeld(const QList<Recordset *> &recordsets, QString *error)
{
    return commitHeld(recordsets, error, {}, {});
}

bool Recordset::commitHeld(const QList<Recordset *> &recordsets, QString *error, const TransactionStep &before,
                           const TransactionStep &after)
{
    if (recordsets.isEmpty())
        return true;
    return commitTogether(recordsets.first()->database(), recordsets, before, after, error);
}

bool Recordset::commitTogether(const Database &database, const QList<Recordset *> &recordsets,
    const TransactionStep &before, const TransactionStep &after, QString *error)
{
    for (Recordset *set : recordsets)
        set->d->error.clear();
    // Keep copies of the rows that a commit can change (the pending ones and the current one,
    // whose pending edit joins the commit) and of the edit modes, so that a failure leaves every
    // recordset's pending changes as they were. Only those: a copy of every row would cost a large
    // recordset a deep copy on each commit.
    QList<QList<QPair<int, Row>>> savedRows;
    QList<EditMode> savedModes;
    for (Recordset *set : recordsets) {
        QList<QPair<int, Row>> pending;
        const QList<Row> &rows = set->d->rows;
        for (int i = 0; i < rows.size(); ++i) {
            if (rows.at(i).state != RowState::Unchanged || i == set->d->position)
                pending.append({i, rows.at(i)});
        }
        savedRows.append(pending);
        savedModes.append(set->d->mode);
    }
    const auto restore = [&recordsets, &savedRows, &savedModes] {
        for (int i = 0; i < recordsets.size(); ++i) {
            Recordset *set = recordsets.at(i);
            for (const auto &[index, row] : std::as_const(savedRows.at(i))) {
                if (index < set->d->rows.size())
                    set->d->rows[index] = row;
            }
            if (set->d->mode != savedModes.at(i)) {
                set->d->mode = savedModes.at(i);
                Q_EMIT set->editModeChanged();
            }
        }
    };
    // A pending edit on the current record becomes part of what is committed.
    for (Recordset *set : recordsets) {
        if (set->d->mode != EditMode::None && !set->writePending()) {
            if (error)
                *error = set->d->error;
            restore();
            return false;
        }
    }
    Transaction transaction(database);
    QString message;
    bool ok = transaction.isActive();
    if (!ok)
        message = transaction.error();
    if (ok && before)
        ok = before(database, &message);
    for (Recordset *set : recordsets) {
        if (!ok)
            break;
        ok = set->writeRowsInTransaction(&message);
    }
    if (ok && after)
        ok = after(database, &message);
    if (ok)
        ok = transaction.commit();
    if (!ok) {
        if (message.isEmpty())
            message = transaction.error();
        transaction.rollback();
        restore();
        if (error)
            *error = message;
        return false;
    }
    for (Recordset *set : recordsets) {
        set->d->deleted.clear();
        Q_EMIT set->reset();
        Q_EMIT set->currentChanged();
    }
    return true;
}

bool Recordset::updateWith(const QList<Recordset *> &held, QString *error)
{
    d->error.clear();
    // Held for the moment, the pending change joins the lines' transaction instead of being
    // written on its own.
    const bool wasHeld = d->held;
    d->held = true;
    QString message;
    const bool ok = commitTogether(database(), QList<Recordset *> { this } + held, {}, {}, &message);
    d->held = wasHeld;
    if (!ok) {
        d->error = message;
        if (error)
            *error = message;
    }
    return ok;
}

bool Recordset::deleteCurrentWith(const QList<Recordset *> &held, QString *error)
{
    d->error.clear();
    QString message;
    if (!hasCurrent())
        message = u"没有当前记录。"_s;
    else
        d->canWrite(&message);
    if (!message.isEmpty()) {
        d->error = message;
        if (error)
            *error = message;
        return false;
    }
    const int index = d->position;
    const Row row = d->rows.at(index);
    const bool neverStored = d->mode == EditMode::Adding || row.state == RowState::Added;
    TransactionStep deleteRecord;
    if (!neverStored) {
        deleteRecord = [this, &row](const Database &, QString *failure) {
            return d->deleteRow(row.key, row.stored, failure);
        };
    }
    if (!commitTogether(database(), held, {}, deleteRecord, &message)) {
        d->error = message;
        if (error)
            *error = message;
        return false;
    }
    removeRow(index);
    return true;
}

void Recordset::discardHeld()
{
    d->error.clear();
    if (!hasHeldChanges())
        return;
    // Reading again is the simplest way back to what is stored.
    d->mode = EditMode::None;
    requery();
}

QString Recordset::lastError() const
{
    return d->error;
}
