#include "platform/db/recordset.h"

#include "platform/db/backgroundread.h"
#include "platform/db/sql.h"
#include "platform/db/sqldate.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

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

Q_LOGGING_CATEGORY(lcRecordset, "corvane.recordset")

int s_defaultPageSize = 500;
constexpr int s_pagesKept = 8;

// A statement split at its own ORDER BY (the last one outside brackets and quotes), and whether it
// limits its rows itself.
struct SplitStatement
{
    QString body;
    QString order; // without the words "order by"; empty: none
    bool limited = false;
};

SplitStatement splitStatement(const QString &statement)
{
    static const QRegularExpression orderBy(u"\\border\\s+by\\b"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression limit(u"\\b(limit|offset|fetch)\\b"_s, QRegularExpression::CaseInsensitiveOption);
    // The text outside brackets and quotes, the rest blanked, so that the searches see only the
    // statement's own clauses.
    QString top = statement;
    int depth = 0;
    QChar quote;
    for (qsizetype i = 0; i < top.size(); ++i) {
        const QChar c = statement.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            top[i] = u' ';
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            top[i] = u' ';
        } else if (c == u'(') {
            ++depth;
            top[i] = u' ';
        } else if (c == u')') {
            --depth;
            top[i] = u' ';
        } else if (depth > 0) {
            top[i] = u' ';
        }
    }
    SplitStatement split;
    qsizetype at = -1;
    for (auto matches = orderBy.globalMatch(top); matches.hasNext();) {
        const auto match = matches.next();
        at = match.capturedStart();
        split.order = statement.mid(match.capturedEnd()).trimmed();
    }
    split.body = at < 0 ? statement.trimmed() : statement.left(at).trimmed();
    split.limited = limit.match(top).hasMatch();
    return split;
}

// A statement's order made total, so that pages neither repeat nor skip rows of equal order:
// followed by the key column where the result has one, else by every column (rows equal in all of
// them look the same whichever comes first). Columns are named by their place in fields.
QStringList totalOrderOf(const QString &order, const QStringList &fields, const QString &keyColumn)
{
    QStringList terms;
    if (!order.isEmpty())
        terms << order;
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).compare(keyColumn, Qt::CaseInsensitive) == 0)
            return terms << QString::number(i + 1);
    }
    for (int i = 0; i < fields.size(); ++i)
        terms << QString::number(i + 1);
    return terms;
}

// A result column that a statement can name from outside: a plain identifier, once in the result.
bool nameable(const QStringList &names, const QString &name)
{
    static const QRegularExpression identifier(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    return identifier.match(name).hasMatch()
        && std::count_if(names.cbegin(), names.cend(), [&name](const QString &n) {
               return n.compare(name, Qt::CaseInsensitive) == 0;
           }) == 1;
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
    QStringList fields; // every column of the result, the key too, in the statement's order
    QList<int> visible; // the result's indexes of columns
    int keyIndex = -1; // index in the query's record, or -1
    QList<DeletedRow> deleted;
    int position = -1;
    EditMode mode = EditMode::None;
    bool held = false;
    bool heldForCommit = false; // held only while a record's change joins its lines' commit
    QString error;
    WriteCheck check;
    int pageSize = s_defaultPageSize;

    // The rows. Read whole: every row in rows. Read page by page (paged): the statement's rows
    // (baseCount of them when counted) a page at a time into pages, the least recently used
    // dropped; the rows holding a change of this recordset in kept (by their index among the
    // statement's rows), those it deleted without writing yet in hidden, and its new rows in
    // appended, after all others.
    struct Page
    {
        QList<Row> rows;
        quint64 used = 0;
    };
    bool paged = false;
    QList<Row> rows;
    int baseCount = 0;
    // Paged: whether baseCount is the statement's count, or only the rows known to exist so far
    // (the first page was read before the rows were counted, which is done apart).
    bool counted = true;
    QString countStatement;
    quint64 countTicket = 0; // a count delivered late belongs to the latest read only
    Recordset *q = nullptr;
    QString ordered; // paged: the statement in a total order
    QHash<int, Page> pages;
    quint64 clock = 0;
    QMap<int, Row> kept;
    QList<int> hidden; // ascending
    QList<Row> appended;
    Row missing; // stands for a row that left the statement since it was counted
    quint64 reads = 0; // how often the statement was read, for a move that wrote first
    // Paged: the current record as it was read when it became current, so that what the operator
    // saw is what a change is checked against, however pages come and go meanwhile.
    int pinnedBase = -1;
    Row pinned;
    void pinCurrent()
    {
        pinnedBase = -1;
        if (!paged || position < 0 || position >= baseShown())
            return;
        const int base = baseIndex(position);
        if (kept.contains(base))
            return;
        pinned = pageRow(base);
        pinnedBase = base;
    }

    Database db() const { return databaseSet ? database : Database::shared(); }
    bool canWrite(QString *message) const
    {
        if (table.isEmpty()) {
            *message = u"这个记录集不能修改。"_s;
            return false;
        }
        return true;
    }

    // The rows as known so far: the count once counted; before, the rows known to exist.
    int known() const { return paged ? baseCount - int(hidden.size()) + int(appended.size()) : int(rows.size()); }
    // The rows: counted first when they are not yet.
    int count()
    {
        if (!counted)
            countNow();
        return known();
    }
    // Whether index is a row (counting the rows only when the rows known do not tell).
    bool isRow(int index) { return index >= 0 && (index < known() || index < count()); }
    void countNow();
    void takeCount(int total);
    int baseShown() const { return baseCount - int(hidden.size()); }
    // The index among the statement's rows of the row shown at index (below baseShown()).
    int baseIndex(int index) const
    {
        int base = index;
        for (const int h : hidden) {
            if (h > base)
                break;
            ++base;
        }
        return base;
    }
    const Row &rowAt(int index);
    Row &rowRef(int index); // the row to change: read rows are kept in memory from now on
    void appendRow(const Row &row);
    void removeRowAt(int index);
    // The rows holding changes, in their order (all of them when read whole).
    QList<Row *> heldRows();
    // The indexes of rows that hold changes not yet written.
    QList<int> changedIndexes();
    Row readRow(const QSqlQuery &query) const { return readRow(query, visible, keyIndex); }
    static Row readRow(const QSqlQuery &query, const QList<int> &visible, int keyIndex);
    const Row &pageRow(int base);
    bool loadPage(int page, QString *message);
    void clearRows();
    // Paged: the index of the first row from base on whose column matches value, as the database
    // orders them; -1 when none, -2 when the statement could not tell.
    int findInDatabase(int column, const QVariant &value, int base);
    int indexOfKey(const QVariant &key);
    QStringList totalOrder(const QString &order) const { return totalOrderOf(order, fields, keyColumn); }
    // The index of the row of key, looked for beside near first (a write moves a record by a few
    // places at most in most orders); -1 when it is not among the rows.
    int locate(const QVariant &key, int near);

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

const Row &Recordset::Private::rowAt(int index)
{
    if (!paged)
        return rows.at(index);
    if (index >= baseShown())
        return appended.at(index - baseShown());
    const int base = baseIndex(index);
    if (const auto it = kept.constFind(base); it != kept.cend())
        return *it;
    if (base == pinnedBase)
        return pinned;
    return pageRow(base);
}

Row &Recordset::Private::rowRef(int index)
{
    if (!paged)
        return rows[index];
    if (index >= baseShown())
        return appended[index - baseShown()];
    const int base = baseIndex(index);
    if (auto it = kept.find(base); it != kept.end())
        return *it;
    const Row row = base == pinnedBase ? pinned : pageRow(base);
    return kept[base] = row;
}

void Recordset::Private::appendRow(const Row &row)
{
    count(); // a new row goes after every row of the statement
    if (paged)
        appended.append(row);
    else
        rows.append(row);
}

void Recordset::Private::removeRowAt(int index)
{
    count();
    if (!paged) {
        rows.removeAt(index);
        return;
    }
    if (index >= baseShown()) {
        appended.removeAt(index - baseShown());
        return;
    }
    const int base = baseIndex(index);
    kept.remove(base);
    if (base == pinnedBase)
        pinnedBase = -1;
    hidden.insert(std::lower_bound(hidden.begin(), hidden.end(), base), base);
}

QList<Row *> Recordset::Private::heldRows()
{
    QList<Row *> held;
    if (!paged) {
        for (Row &row : rows)
            held.append(&row);
        return held;
    }
    for (Row &row : kept)
        held.append(&row);
    for (Row &row : appended)
        held.append(&row);
    return held;
}

QList<int> Recordset::Private::changedIndexes()
{
    QList<int> changed;
    if (!paged) {
        for (int i = 0; i < rows.size(); ++i) {
            if (rows.at(i).state != RowState::Unchanged)
                changed.append(i);
        }
        return changed;
    }
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
        if (it->state != RowState::Unchanged)
            changed.append(it.key() - int(std::lower_bound(hidden.cbegin(), hidden.cend(), it.key()) - hidden.cbegin()));
    }
    for (int i = 0; i < appended.size(); ++i) {
        if (appended.at(i).state != RowState::Unchanged)
            changed.append(baseShown() + i);
    }
    return changed;
}

Row Recordset::Private::readRow(const QSqlQuery &query, const QList<int> &visible, int keyIndex)
{
    Row row;
    row.values.reserve(visible.size());
    for (const int i : visible)
        row.values.append(query.value(i));
    row.stored = row.values;
    if (keyIndex >= 0)
        row.key = query.value(keyIndex);
    return row;
}

int Recordset::Private::locate(const QVariant &key, int near)
{
    for (const int index : { near, near - 1, near + 1 }) {
        if (index >= 0 && index < count() && sameValue(rowAt(index).key, key))
            return index;
    }
    const int base = indexOfKey(key);
    if (base < 0 || std::binary_search(hidden.cbegin(), hidden.cend(), base))
        return -1;
    return base - int(std::lower_bound(hidden.cbegin(), hidden.cend(), base) - hidden.cbegin());
}

const Row &Recordset::Private::pageRow(int base)
{
    const int page = base / pageSize;
    auto it = pages.find(page);
    if (it == pages.end()) {
        QString message;
        if (!loadPage(page, &message)) {
            // Read only to be shown: the grid shows the row empty, the log says why.
            qCWarning(lcRecordset) << "page" << page << "not read:" << message;
            return missing;
        }
        it = pages.find(page);
    }
    it->used = ++clock;
    const int at = base % pageSize;
    return at < it->rows.size() ? it->rows.at(at) : missing;
}

bool Recordset::Private::loadPage(int page, QString *message)
{
    QSqlQuery query(db().sql());
    if (!Sql::exec(query, ordered + u" limit ? offset ?"_s,
            values + QVariantList { pageSize, qint64(page) * pageSize }, message))
        return false;
    Page read;
    read.rows.reserve(pageSize);
    while (query.next())
        read.rows.append(readRow(query));
    if (!Sql::readToEnd(query, message))
        return false;
    if (pages.size() >= s_pagesKept) {
        const auto oldest = std::min_element(pages.cbegin(), pages.cend(),
            [](const Page &a, const Page &b) { return a.used < b.used; });
        pages.remove(oldest.key());
    }
    pages.insert(page, std::move(read));
    return true;
}

void Recordset::Private::clearRows()
{
    rows.clear();
    pages.clear();
    kept.clear();
    hidden.clear();
    appended.clear();
    deleted.clear();
    baseCount = 0;
    paged = false;
    counted = true;
    ++countTicket;
    pinnedBase = -1;
}

void Recordset::Private::countNow()
{
    ++countTicket; // a count still on its way is not waited for
    QString message;
    bool ok = false;
    const QVariant n = Sql::scalar(db(), countStatement, values, &message, &ok);
    if (!ok || n.isNull()) {
        // The rows known stay the rows: the list is short of its end rather than wrong.
        qCWarning(lcRecordset) << "rows not counted:" << message;
        error = message;
        counted = true;
        return;
    }
    takeCount(n.toInt());
}

void Recordset::Private::takeCount(int total)
{
    ++countTicket;
    const int before = known();
    counted = true;
    baseCount = std::max(total, 0);
    const int after = known();
    if (position > after)
        position = after;
    if (before != after)
        Q_EMIT q->counted(before, after);
}

int Recordset::Private::findInDatabase(int column, const QVariant &value, int base)
{
    const QString name = fields.value(visible.value(column));
    if (!nameable(fields, name) || value.isNull())
        return -2;
    // The rows numbered in the statement's order, which the numbering keeps as it reads them.
    QSqlQuery query(db().sql());
    QString message;
    const QString statement = u"select n from (select row_number() over () as n, q."_s + name + u" as v from ("_s
        + ordered + u") q) r where n > ? and v = ? order by n limit 1"_s;
    if (!Sql::exec(query, statement, values + QVariantList { base, value }, &message)) {
        qCWarning(lcRecordset) << "find by statement failed:" << message;
        return -2;
    }
    if (!query.next())
        return Sql::readToEnd(query) ? -1 : -2;
    return query.value(0).toInt() - 1;
}

int Recordset::Private::indexOfKey(const QVariant &key)
{
    if (key.isNull() || keyIndex < 0 || !nameable(fields, fields.at(keyIndex)))
        return -1;
    QSqlQuery query(db().sql());
    const QString statement = u"select n from (select row_number() over () as n, q."_s + fields.at(keyIndex)
        + u" as k from ("_s + ordered + u") q) r where k = ?"_s;
    if (!Sql::exec(query, statement, values + QVariantList { key }) || !query.next())
        return -1;
    const int base = query.value(0).toInt() - 1;
    // The numbering follows the statement's order as both databases read it; a row that is not
    // where it says is not taken.
    return base >= 0 && base < baseCount && sameValue(pageRow(base).key, key) ? base : -1;
}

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
    d->q = this;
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

void Recordset::setPageSize(int rows)
{
    d->pageSize = std::max(0, rows);
}

void Recordset::setDefaultPageSize(int rows)
{
    s_defaultPageSize = std::max(0, rows);
}

bool Recordset::isPaged() const
{
    return d->paged;
}

bool Recordset::open()
{
    d->error.clear();
    const Database database = d->db();
    QString message;
    // How many rows the statement returns decides how they are read: a page's worth and less
    // whole, more page by page. A statement that limits itself, and a held recordset, are read
    // whole; so is one that cannot be read in a total order (the read below tells what is wrong).
    const SplitStatement split = splitStatement(d->statement);
    const bool pageable = d->pageSize > 0 && (!d->held || d->heldForCommit) && !split.limited;
    // The result's columns, read without rows first, tell whether the result has a key to make
    // its order total.
    QStringList fields;
    int keyAt = -1;
    QSqlQuery query(database.sql());
    if (pageable) {
        if (Sql::exec(query,
                split.body + (split.order.isEmpty() ? QString() : u" order by "_s + split.order) + u" limit 0"_s,
                d->values, &message)) {
            const QSqlRecord record = query.record();
            for (int i = 0; i < record.count(); ++i) {
                fields.append(record.fieldName(i));
                if (record.fieldName(i).compare(d->keyColumn, Qt::CaseInsensitive) == 0)
                    keyAt = i;
            }
        }
        message.clear();
    }
    // With a key, the rows are read in the statement's order and the key's from the start: a
    // page and a row first; more than a page is paged, and counted apart, after the first page
    // shows. Without one, they are counted first (a result of more than a page is ordered by
    // every column, which only a long result pays for).
    int count = 0;
    bool paged = false;
    bool counted = true;
    const QString countStatement = u"select count(*) from ("_s + split.body + u") q"_s;
    const auto totalOrder = [&] { return totalOrderOf(split.order, fields, d->keyColumn); };
    QString read = d->statement;
    QVariantList readValues = d->values;
    // A statement without an order of its own keeps the database's order when it is read whole,
    // and pages in the key's order: its first rows read are not a page of that order.
    const bool firstPageRead = pageable && keyAt >= 0 && !split.order.isEmpty();
    if (pageable && keyAt >= 0) {
        read = (firstPageRead ? split.body + u" order by "_s + totalOrder().join(u", "_s) : split.body)
            + u" limit ?"_s;
        readValues << d->pageSize + 1;
    } else if (pageable && !fields.isEmpty()) {
        bool ok = false;
        const QVariant n = Sql::scalar(database, countStatement, d->values, &message, &ok);
        ok = ok && !n.isNull();
        count = ok ? n.toInt() : 0;
        paged = ok && count > d->pageSize;
        message.clear();
        if (paged)
            read.clear(); // the columns read above are all a paged open reads now
    }
    if (!read.isEmpty() && !Sql::exec(query, read, readValues, &message)) {
        d->error = message;
        return false;
    }
    const QSqlRecord record = query.record();
    QStringList columns;
    fields.clear();
    int keyIndex = -1;
    QList<int> visible;
    for (int i = 0; i < record.count(); ++i) {
        fields.append(record.fieldName(i));
        if (!d->table.isEmpty() && record.fieldName(i).compare(d->keyColumn, Qt::CaseInsensitive) == 0) {
            keyIndex = i;
            continue;
        }
        columns.append(record.fieldName(i));
        visible.append(i);
    }
    // Read everything first: the recordset changes only when the whole query was read.
    QList<Row> rows;
    if (!paged) {
        while (query.next())
            rows.append(Private::readRow(query, visible, keyIndex));
        // A read error ends the loop as the last row does: part of a table is not the table.
        if (!Sql::readToEnd(query, &message)) {
            d->error = message;
            return false;
        }
        if (pageable && keyAt >= 0 && rows.size() > d->pageSize) {
            paged = true;
            counted = false;
            count = int(rows.size()); // the rows known so far
            rows.removeLast();
            if (!firstPageRead)
                rows.clear();
        }
    }
    query.finish();
    d->clearRows();
    d->visible = visible;
    d->keyIndex = keyIndex;
    d->columns = std::move(columns);
    d->fields = fields;
    d->inTableRead = false;
    d->missing = Row {};
    d->missing.values = QVariantList(d->columns.size());
    d->missing.stored = d->missing.values;
    d->countStatement = countStatement;
    if (paged) {
        d->ordered = split.body + u" order by "_s + totalOrder().join(u", "_s);
        d->paged = true;
        d->baseCount = count;
        d->counted = counted;
        if (!rows.isEmpty()) {
            Private::Page first;
            first.rows = std::move(rows);
            first.used = ++d->clock;
            d->pages.insert(0, std::move(first));
        }
    } else {
        d->ordered.clear();
        d->rows = std::move(rows);
    }
    if (!d->table.isEmpty() && d->keyIndex < 0)
        d->table.clear(); // nothing to write by: the recordset is read-only
    d->open = true;
    ++d->reads;
    d->mode = EditMode::None;
    d->position = 0; // the first record; with no rows, BOF and EOF at once (0 == count)
    d->pinCurrent();
    Q_EMIT reset();
    Q_EMIT editModeChanged();
    Q_EMIT currentChanged();
    countApart();
    return true;
}

void Recordset::countApart()
{
    if (d->counted)
        return;
    // Counted on a connection of its own while the first page shows (the count of years of rows
    // takes longer than their first page); asked for sooner, the rows are counted at once.
    // Inside a transaction only this connection sees what the statement returns.
    if (Transaction::isOpenOn(d->db())) {
        d->countNow();
        return;
    }
    const quint64 ticket = d->countTicket;
    BackgroundRead::column(d->db(), d->countStatement, d->values, this,
        [this, ticket](const QStringList &values, const QString &error) {
            if (d->counted || ticket != d->countTicket)
                return;
            bool ok = false;
            const int total = values.value(0).toInt(&ok);
            if (!error.isEmpty() || !ok)
                d->countNow();
            else
                d->takeCount(total);
        });
}

bool Recordset::isCounted() const
{
    return d->counted;
}

int Recordset::shownCount() const
{
    return d->known();
}

bool Recordset::requery()
{
    const int keep = d->position;
    if (!open())
        return false;
    if (d->isRow(keep))
        setPosition(keep);
    return true;
}

void Recordset::reloadAfterWrite(QVariant key, int keep)
{
    if (!open())
        return; // lastError() says why; the recordset is as it was
    int index = key.isNull() ? -1 : d->locate(key, keep);
    if (index < 0)
        index = std::min(std::max(keep, 0), d->count());
    setPosition(index);
}

void Recordset::close()
{
    d->error.clear();
    d->open = false;
    d->clearRows();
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
    return d->count();
}

int Recordset::position() const
{
    return d->position;
}

bool Recordset::isBof() const
{
    return d->position < 0 || d->known() == 0; // rows not counted yet are more than a page
}

bool Recordset::isEof() const
{
    return !d->isRow(d->position) && d->position >= 0;
}

QVariant Recordset::value(int column) const
{
    if (!hasCurrent())
        return {};
    return d->rowAt(d->position).values.value(column);
}

QVariant Recordset::value(const QString &name) const
{
    return value(columnIndex(name));
}

QVariant Recordset::valueAt(int row, int column) const
{
    if (!d->isRow(row))
        return {};
    return d->rowAt(row).values.value(column);
}

QVariant Recordset::keyAt(int row) const
{
    if (!d->isRow(row))
        return {};
    return d->rowAt(row).key;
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
    Row &row = d->rowRef(d->position);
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
    d->position = std::clamp(position, -1, position <= d->known() ? d->known() : d->count());
    d->pinCurrent();
    Q_EMIT currentChanged();
}

bool Recordset::writePending()
{
    if (d->mode == EditMode::None || !hasCurrent())
        return true;
    Row &row = d->rowRef(d->position);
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
    if (d->paged && !d->held) {
        // What the statement returns has changed: read again, the record written still current.
        reloadAfterWrite(row.key, d->position);
        return true;
    }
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
    setPosition(d->count() == 0 ? 0 : d->count() - 1);
    return true;
}

bool Recordset::moveNext()
{
    d->error.clear();
    if (isEof()) {
        d->error = u"已经到了最后一条记录之后。"_s;
        return false;
    }
    return moveWritingFirst(d->position + 1);
}

bool Recordset::movePrevious()
{
    d->error.clear();
    if (d->position < 0 || d->count() == 0) {
        d->error = u"已经到了第一条记录之前。"_s;
        return false;
    }
    return moveWritingFirst(d->position - 1);
}

bool Recordset::moveTo(int row)
{
    d->error.clear();
    if (!d->isRow(row)) {
        d->error = u"没有这条记录。"_s;
        return false;
    }
    if (row == d->position)
        return true;
    return moveWritingFirst(row);
}

bool Recordset::moveWritingFirst(int target)
{
    // A write may read a paged statement again, and the rows' indexes with it: the move goes to
    // the record that was at target when the move began.
    const bool tracked = d->paged && d->mode != EditMode::None && d->isRow(target);
    const QVariant key = tracked ? d->rowAt(target).key : QVariant();
    const quint64 reads = d->reads;
    if (!writePending())
        return false;
    if (tracked && reads != d->reads && !key.isNull()) {
        const int index = d->locate(key, target);
        if (index >= 0)
            target = index;
    } else if (reads != d->reads && target > d->count()) {
        target = d->count();
    }
    setPosition(target);
    return true;
}

bool Recordset::find(const QString &column, const QVariant &value, int startRow)
{
    d->error.clear();
    const int c = columnIndex(column);
    if (c < 0)
        return false;
    const auto matches = [&](int r) {
        const QVariant held = d->rowAt(r).values.value(c);
        return sameValue(held, value) || (!value.isNull() && Sql::text(held) == Sql::text(value));
    };
    int r = std::max(0, startRow);
    d->count(); // the search runs to the last row
    if (d->paged) {
        // The rows not read yet are asked of the database; what it finds is checked against the
        // row as this recordset holds it (a change of its own may differ from what is stored).
        while (r < d->baseShown()) {
            const int base = d->findInDatabase(c, value, d->baseIndex(r));
            if (base == -2)
                break; // the statement could not tell: the rows are read one by one below
            if (base < 0) {
                r = d->baseShown();
                break;
            }
            if (!std::binary_search(d->hidden.cbegin(), d->hidden.cend(), base)) {
                const int index = base - int(std::lower_bound(d->hidden.cbegin(), d->hidden.cend(), base) - d->hidden.cbegin());
                if (matches(index))
                    return moveTo(index);
                r = index + 1;
            } else {
                r = base - int(std::lower_bound(d->hidden.cbegin(), d->hidden.cend(), base) - d->hidden.cbegin());
            }
        }
    }
    for (; r < d->count(); ++r) {
        if (matches(r))
            return moveTo(r);
    }
    return false;
}

QVariantList Recordset::aggregate(const QStringList &expressions, QString *error) const
{
    QSqlQuery query(d->db().sql());
    QString message;
    const QString statement
        = u"select "_s + expressions.join(u", "_s) + u" from ("_s + splitStatement(d->statement).body + u") q"_s;
    QVariantList figures;
    if (!Sql::exec(query, statement, d->values, &message) || !query.next()) {
        if (message.isEmpty())
            Sql::readToEnd(query, &message);
        if (error)
            *error = message.isEmpty() ? u"统计没有结果。"_s : message;
        return figures;
    }
    for (int i = 0; i < expressions.size(); ++i)
        figures.append(query.value(i));
    return figures;
}

QString Recordset::orderedStatement(const QStringList &leading) const
{
    const SplitStatement split = splitStatement(d->statement);
    QStringList order;
    for (const QString &column : leading)
        order << column + u" nulls first"_s;
    if (d->paged)
        order << d->totalOrder(split.order); // the same order as the pages
    else if (!split.order.isEmpty())
        order << split.order;
    return split.body + (order.isEmpty() ? QString() : u" order by "_s + order.join(u", "_s));
}

QVariantList Recordset::sourceValues() const
{
    return d->values;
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
    d->appendRow(row);
    const int index = d->count() - 1;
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
        d->removeRowAt(index);
        Q_EMIT rowRemoved(index);
        Q_EMIT editModeChanged();
        setPosition(index); // EOF when the new record was the last
        return;
    }
    Row &row = d->rowRef(d->position);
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
    const Row &row = d->rowAt(index);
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
            if (d->paged) {
                // The statement returns a row less: read again, the position on the row after.
                d->mode = EditMode::None;
                reloadAfterWrite({}, index);
                return true;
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
    d->removeRowAt(index);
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
    const Row &row = d->rowAt(d->position);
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
    return !d->changedIndexes().isEmpty();
}

bool Recordset::writeRowsInTransaction(QString *error)
{
    if (!d->canWrite(error))
        return false;
    for (const DeletedRow &gone : std::as_const(d->deleted)) {
        if (!d->deleteRow(gone.key, gone.stored, error))
            return false;
    }
    for (Row *row : d->heldRows()) {
        if (row->state == RowState::Added) {
            if (!d->insertRow(*row, error))
                return false;
        } else if (row->state == RowState::Modified) {
            if (!d->updateRow(*row, error))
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
        QList<int> indexes = set->d->changedIndexes();
        if (set->hasCurrent() && !indexes.contains(set->d->position))
            indexes.append(set->d->position);
        for (const int i : std::as_const(indexes))
            pending.append({ i, set->d->rowAt(i) });
        savedRows.append(pending);
        savedModes.append(set->d->mode);
    }
    const auto restore = [&recordsets, &savedRows, &savedModes] {
        for (int i = 0; i < recordsets.size(); ++i) {
            Recordset *set = recordsets.at(i);
            for (const auto &[index, row] : std::as_const(savedRows.at(i))) {
                if (index < set->d->count())
                    set->d->rowRef(index) = row;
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
        if (set->d->paged) {
            // Rows were written and deleted: read again, the current record still current.
            const int keep = set->d->position;
            set->reloadAfterWrite(set->hasCurrent() ? set->d->rowAt(keep).key : QVariant(), keep);
            continue;
        }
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
    d->heldForCommit = !wasHeld;
    QString message;
    const bool ok = commitTogether(database(), QList<Recordset *> { this } + held, {}, {}, &message);
    d->held = wasHeld;
    d->heldForCommit = false;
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
    const Row row = d->rowAt(index);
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
    if (d->paged && !neverStored) {
        d->mode = EditMode::None;
        reloadAfterWrite({}, index);
        return true;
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
