#include "platform/db/recordset.h"

#include "platform/db/backgroundread.h"
#include "platform/db/keyset.h"
#include "platform/db/sql.h"
#include "platform/db/sqldate.h"

#include <QHash>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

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
    bool gone = false; // its key read no row: a colleague deleted it after the keys were read
};

struct DeletedRow
{
    QVariant key;
    QVariantList stored; // the values read, which the row must still hold when it is deleted
};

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
// Keys bound in one statement that reads rows by their keys.
constexpr int s_keysPerRead = 500;

// A statement split at its own ORDER BY (the last one outside brackets and quotes), and whether it
// limits its rows itself.
struct SplitStatement
{
    QString body;
    QString order; // without the words "order by"; empty: none
    bool limited = false;
};

// The text of a statement outside brackets and quotes, the rest blanked (the same length), so that
// searches see only the statement's own clauses.
QString topLevel(const QString &statement)
{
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
    return top;
}

SplitStatement splitStatement(const QString &statement)
{
    static const QRegularExpression orderBy(
        u"\\border\\s+by\\b"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression limit(
        u"\\b(limit|offset|fetch)\\b"_s, QRegularExpression::CaseInsensitiveOption);
    const QString top = topLevel(statement);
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

// The statement that reads the keys of a result alone, in its order made total by the key: the key
// in place of the * of a plain "select * from ..." whose order names columns, not places in the
// result (which would name other columns once the key stands alone). The database then reads
// only what the conditions and the order need, not every column of every row (a view's joins and
// expressions); empty where the statement is not of that form.
QString keysOnly(const QString &body, const QString &order, const QString &keyName)
{
    static const QRegularExpression star(
        u"^\\s*select\\s+(\\*)\\s+from\\b"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression combined(u"\\b(union|intersect|except|group\\s+by|having|window)\\b"_s,
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression place(u"^\\s*\\d"_s);
    const QString top = topLevel(body);
    const QRegularExpressionMatch select = star.match(top);
    if (!select.hasMatch() || combined.match(top).hasMatch())
        return {};
    // The order's terms, split at its own commas.
    const QString orderTop = topLevel(order);
    qsizetype from = 0;
    for (qsizetype i = 0; i <= orderTop.size(); ++i) {
        if (i < orderTop.size() && orderTop.at(i) != u',')
            continue;
        if (place.match(order.mid(from, i - from)).hasMatch())
            return {};
        from = i + 1;
    }
    QString keys = body;
    keys.replace(select.capturedStart(1), 1, keyName);
    return keys + u" order by "_s + (order.isEmpty() ? keyName : order + u", "_s + keyName);
}

// A statement's order made total by the key column (named by its place in the result), so that
// rows of equal order always come in one order.
QStringList totalOrderOf(const QString &order, int keyAt)
{
    QStringList terms;
    if (!order.isEmpty())
        terms << order;
    return terms << QString::number(keyAt + 1);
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

// A set of keys to test rows against (the keys a statement found).
class FoundKeys
{
public:
    void insert(const QVariant &key)
    {
        qint64 id = 0;
        if (Keyset::integral(key, &id))
            m_ids.push_back(id);
        else
            m_texts.insert(key.toString());
    }
    void seal() { std::sort(m_ids.begin(), m_ids.end()); }
    bool contains(const QString &text) const
    {
        bool ok = false;
        const qint64 id = text.toLongLong(&ok);
        if (ok && std::binary_search(m_ids.cbegin(), m_ids.cend(), id))
            return true;
        return m_texts.contains(text);
    }

private:
    std::vector<qint64> m_ids;
    QSet<QString> m_texts;
};

// The keys of a result read apart, on a connection of their own: handed over once read, or taken
// by a wait when they are needed sooner.
struct KeysetRead
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool separate = true; // false: no second connection; the recordset reads them itself
    Keyset keys;
    QString error;
};

bool readKeys(const Database &database, const QString &statement, const QVariantList &values, Keyset *keys,
    QString *error)
{
    QSqlQuery query(database.sql());
    if (!Sql::exec(query, statement, values, error))
        return false;
    while (query.next())
        keys->append(query.value(0));
    if (!Sql::readToEnd(query, error))
        return false;
    keys->shrink();
    return true;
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
    QString error;
    WriteCheck check;
    int pageSize = s_defaultPageSize;
    Recordset *q = nullptr;

    // The rows. Read whole: every row in rows. Read page by page (paged): the list is the keys of
    // the statement's rows in its order, read once when the list is opened (its snapshot: what
    // colleagues write meanwhile neither adds rows to it nor moves them), followed by the rows this
    // recordset added (appended). The rows of a page are read by their keys when they are asked
    // for, a few pages kept; the rows this recordset changed stay in memory (own, by key), also
    // once they no longer meet the statement's conditions. A row a colleague deleted shows empty.
    struct Page
    {
        QList<Row> rows;
        quint64 used = 0;
    };
    bool paged = false;
    QList<Row> rows;
    Keyset keys;
    // Paged: whether keys holds every row of the statement, or only those of the first read (a page
    // and a row, shown while the keys are read apart).
    bool counted = true;
    QString keysStatement;
    QString keyName; // the key column, as the statement names it
    QString body; // the statement without its order
    std::shared_ptr<KeysetRead> keysetRead;
    QHash<int, Page> pages;
    quint64 clock = 0;
    QHash<QString, Row> own;
    QList<Row> appended;
    Row missing; // stands for a row no longer in the database
    // Paged: the current record as it was read when it became current, so that what the operator
    // saw is what a change is checked against, however pages come and go meanwhile.
    int pinnedIndex = -1;
    Row pinned;
    void pinCurrent()
    {
        pinnedIndex = -1;
        if (!paged || position < 0 || position >= keys.size())
            return;
        if (!own.isEmpty() && own.contains(keys.textAt(position)))
            return;
        pinned = pageRow(position);
        pinnedIndex = position;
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

    // The rows as known so far: every row once the keys are read; before, those of the first read.
    int known() const { return paged ? keys.size() + int(appended.size()) : int(rows.size()); }
    // The rows: the keys read first when they are not yet.
    int count()
    {
        if (!counted)
            takeKeys();
        return known();
    }
    // Whether index is a row (reading the keys only when the rows known do not tell).
    bool isRow(int index) { return index >= 0 && (index < known() || index < count()); }
    // Waits for the keys read apart (or reads them now) and takes them.
    void takeKeys();
    void adoptKeys(Keyset all);
    const Row &rowAt(int index);
    Row &rowRef(int index); // the row to change: kept in memory from now on
    void appendRow(const Row &row);
    void removeRowAt(int index);
    // The rows holding changes, in their order (all of them when read whole).
    QList<Row *> heldRows();
    // The indexes of rows that hold changes not yet written.
    QList<int> changedIndexes();
    static Row readRow(const QSqlQuery &query, const QList<int> &visible, int keyIndex);
    const Row &pageRow(int index);
    // The row at index as held in memory (own, added, current or in a page read), or null.
    const Row *heldRow(int index) const;
    // Reads the rows of keys (by key text into *found); keys not found are rows gone since.
    bool readByKeys(const QList<QVariant> &keys, QHash<QString, Row> *found, QString *message);
    bool loadPage(int page, QString *message);
    void clearRows();
    void startKeysetRead();
    Row goneRow(int index) const
    {
        Row row = missing;
        row.key = keys.at(index);
        row.gone = true;
        return row;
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

const Row &Recordset::Private::rowAt(int index)
{
    if (!paged)
        return rows.at(index);
    if (index >= keys.size())
        return appended.at(index - keys.size());
    if (!own.isEmpty()) {
        if (const auto it = own.constFind(keys.textAt(index)); it != own.cend())
            return *it;
    }
    if (index == pinnedIndex)
        return pinned;
    return pageRow(index);
}

Row &Recordset::Private::rowRef(int index)
{
    if (!paged)
        return rows[index];
    if (index >= keys.size())
        return appended[index - keys.size()];
    const QString key = keys.textAt(index);
    if (auto it = own.find(key); it != own.end())
        return *it;
    const Row row = index == pinnedIndex ? pinned : pageRow(index);
    return own[key] = row;
}

const Row *Recordset::Private::heldRow(int index) const
{
    if (!paged)
        return &rows.at(index);
    if (index >= keys.size())
        return &appended.at(index - keys.size());
    if (!own.isEmpty()) {
        if (const auto it = own.constFind(keys.textAt(index)); it != own.cend())
            return &*it;
    }
    if (index == pinnedIndex)
        return &pinned;
    if (const auto page = pages.constFind(index / pageSize); page != pages.cend()) {
        const int at = index % pageSize;
        if (at < page->rows.size())
            return &page->rows.at(at);
    }
    return nullptr;
}

void Recordset::Private::appendRow(const Row &row)
{
    count(); // a new row goes after every row of the list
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
    if (index >= keys.size()) {
        appended.removeAt(index - keys.size());
        return;
    }
    own.remove(keys.textAt(index));
    keys.removeAt(index);
    // The rows after it move up by one: the pages are read again as they are asked for.
    pages.clear();
    pinnedIndex = -1;
}

QList<Row *> Recordset::Private::heldRows()
{
    QList<Row *> held;
    if (!paged) {
        for (Row &row : rows)
            held.append(&row);
        return held;
    }
    // In the list's order, so that writes go in the order they would read whole.
    QList<QPair<int, Row *>> ordered;
    for (auto it = own.begin(); it != own.end(); ++it) {
        if (it->state != RowState::Unchanged)
            ordered.append({ keys.indexOf(it.key()), &*it });
    }
    std::sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[index, row] : std::as_const(ordered))
        held.append(row);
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
    for (auto it = own.cbegin(); it != own.cend(); ++it) {
        if (it->state != RowState::Unchanged) {
            if (const int index = keys.indexOf(it.key()); index >= 0)
                changed.append(index);
        }
    }
    std::sort(changed.begin(), changed.end());
    for (int i = 0; i < appended.size(); ++i) {
        if (appended.at(i).state != RowState::Unchanged)
            changed.append(keys.size() + i);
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

const Row &Recordset::Private::pageRow(int index)
{
    const int page = index / pageSize;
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
    const int at = index % pageSize;
    return at < it->rows.size() ? it->rows.at(at) : missing;
}

bool Recordset::Private::readByKeys(const QList<QVariant> &wanted, QHash<QString, Row> *found, QString *message)
{
    for (qsizetype from = 0; from < wanted.size(); from += s_keysPerRead) {
        const QList<QVariant> part = wanted.mid(from, s_keysPerRead);
        QStringList marks(part.size(), u"?"_s);
        QSqlQuery query(db().sql());
        if (!Sql::exec(query,
                u"select * from ("_s + body + u") q where q."_s + keyName + u" in ("_s + marks.join(u", "_s) + u')',
                values + part, message))
            return false;
        while (query.next()) {
            Row row = readRow(query, visible, keyIndex);
            found->insert(Keyset::text(query.value(keyIndex)), std::move(row));
        }
        if (!Sql::readToEnd(query, message))
            return false;
    }
    return true;
}

bool Recordset::Private::loadPage(int page, QString *message)
{
    const int from = page * pageSize;
    const int to = std::min(keys.size(), from + pageSize);
    QList<QVariant> wanted;
    wanted.reserve(to - from);
    for (int i = from; i < to; ++i)
        wanted.append(keys.at(i));
    QHash<QString, Row> found;
    if (!readByKeys(wanted, &found, message))
        return false;
    Page read;
    read.rows.reserve(to - from);
    for (int i = from; i < to; ++i) {
        auto it = found.find(keys.textAt(i));
        read.rows.append(it == found.end() ? goneRow(i) : std::move(*it));
    }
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
    own.clear();
    appended.clear();
    deleted.clear();
    keys = Keyset();
    paged = false;
    counted = true;
    keysetRead.reset(); // a read still on its way is no longer this list's
    pinnedIndex = -1;
}

void Recordset::Private::startKeysetRead()
{
    // Inside a transaction only this connection sees what the statement returns.
    if (Transaction::isOpenOn(db())) {
        takeKeys();
        return;
    }
    auto read = std::make_shared<KeysetRead>();
    keysetRead = read;
    BackgroundRead::run(db(), q,
        [read, statement = keysStatement, values = values](const Database &own) {
            Keyset keys;
            QString error;
            const bool separate = own.isValid();
            if (separate)
                readKeys(own, statement, values, &keys, &error);
            const std::lock_guard lock(read->mutex);
            read->separate = separate;
            read->keys = std::move(keys);
            read->error = error;
            read->done = true;
            read->finished.notify_all();
        },
        [this, read] {
            if (keysetRead == read)
                takeKeys();
        });
}

void Recordset::Private::takeKeys()
{
    if (counted)
        return;
    Keyset all;
    QString message;
    bool ok = false;
    if (const std::shared_ptr<KeysetRead> read = keysetRead) {
        // The read under way is waited for rather than started again.
        std::unique_lock lock(read->mutex);
        read->finished.wait(lock, [&read] { return read->done; });
        if (read->separate && read->error.isEmpty()) {
            all = std::move(read->keys);
            ok = true;
        } else {
            message = read->error;
        }
    }
    keysetRead.reset();
    if (!ok) {
        if (!message.isEmpty())
            qCWarning(lcRecordset) << "keys not read apart:" << message;
        message.clear();
        ok = readKeys(db(), keysStatement, values, &all, &message);
    }
    if (!ok) {
        // The rows known stay the rows: the list is short of its end rather than wrong.
        qCWarning(lcRecordset) << "keys not read:" << message;
        error = message;
        counted = true;
        return;
    }
    adoptKeys(std::move(all));
}

void Recordset::Private::adoptKeys(Keyset all)
{
    counted = true;
    const int before = known();
    if (all.startsLike(keys, keys.size())) {
        // As it was at the first read (the usual case): the rows shown stay, the others follow.
        const Page *first = pages.contains(0) ? &pages[0] : nullptr;
        const bool firstWhole = first && first->rows.size() == std::min(pageSize, all.size());
        keys = std::move(all);
        for (auto it = pages.begin(); it != pages.end();) {
            if (it.key() == 0 && firstWhole)
                ++it;
            else
                it = pages.erase(it);
        }
        const int after = known();
        if (before != after)
            Q_EMIT q->counted(before, after);
        return;
    }
    // Colleagues wrote between the first read and the keys': the keys are the list from now on,
    // and the current record stays current where they put it (where it was shown, when it has
    // left the statement meanwhile, as a list read whole keeps it).
    qCDebug(lcRecordset) << "keys read apart differ from the first page's: the list takes the keys";
    const bool onRow = position >= 0 && position < keys.size();
    const QVariant current = onRow ? keys.at(position) : QVariant();
    const int appendedAt = position - keys.size();
    keys = std::move(all);
    pages.clear();
    pinnedIndex = -1;
    if (onRow) {
        int index = keys.indexOf(Keyset::text(current));
        if (index < 0) {
            index = std::min(position, keys.size());
            keys.insert(index, current);
        }
        position = index;
    } else if (position >= 0) {
        position = keys.size() + std::min(std::max(appendedAt, 0), int(appended.size()));
    }
    pinCurrent();
    Q_EMIT q->reset();
    Q_EMIT q->currentChanged();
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
        *message = Recordset::conflictMessage();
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
        *message = Recordset::conflictMessage();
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
            *message = Recordset::conflictMessage();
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

QString Recordset::keyColumn() const
{
    return d->keyColumn;
}

void Recordset::setPageSize(int rows)
{
    d->pageSize = std::max(0, rows);
}

void Recordset::setDefaultPageSize(int rows)
{
    s_defaultPageSize = std::max(0, rows);
}

int Recordset::defaultPageSize()
{
    return s_defaultPageSize;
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
    // whole, more page by page. A statement that limits itself, a held recordset and a result
    // without a key to read its rows by are read whole.
    const SplitStatement split = splitStatement(d->statement);
    const bool pageable = d->pageSize > 0 && !d->held && !split.limited;
    // The result's columns, read without rows first, tell whether the result has a key.
    int keyAt = -1;
    QSqlQuery query(database.sql());
    if (pageable) {
        if (Sql::exec(query,
                split.body + (split.order.isEmpty() ? QString() : u" order by "_s + split.order) + u" limit 0"_s,
                d->values, &message)) {
            const QSqlRecord record = query.record();
            QStringList names;
            for (int i = 0; i < record.count(); ++i)
                names.append(record.fieldName(i));
            for (int i = 0; i < record.count(); ++i) {
                if (names.at(i).compare(d->keyColumn, Qt::CaseInsensitive) == 0 && nameable(names, names.at(i)))
                    keyAt = i;
            }
        }
        message.clear();
    }
    // With a key, the rows are read in the statement's order made total by the key: a page and a
    // row first; a longer result is paged, its keys read apart while the first page shows.
    const bool keyed = pageable && keyAt >= 0;
    const QString ordered = keyed ? split.body + u" order by "_s + totalOrderOf(split.order, keyAt).join(u", "_s)
                                  : QString();
    // A statement without an order of its own keeps the database's order when it is read whole,
    // and pages in the key's order: read so first, and again in the key's order when it is long.
    QString read = d->statement;
    QVariantList readValues = d->values;
    if (keyed) {
        read = (split.order.isEmpty() ? split.body : ordered) + u" limit ?"_s;
        readValues << d->pageSize + 1;
    }
    if (!Sql::exec(query, read, readValues, &message)) {
        d->error = message;
        return false;
    }

    const QSqlRecord record = query.record();
    QStringList columns;
    QStringList fields;
    int keyIndex = -1;
    QList<int> visible;
    for (int i = 0; i < record.count(); ++i) {
        fields.append(record.fieldName(i));
        const bool isKey = record.fieldName(i).compare(d->keyColumn, Qt::CaseInsensitive) == 0;
        if (isKey && (!d->table.isEmpty() || keyed))
            keyIndex = i;
        if (isKey && !d->table.isEmpty())
            continue; // the key of the update table is read, not listed
        columns.append(record.fieldName(i));
        visible.append(i);
    }
    // Read everything first: the recordset changes only when the whole query was read.
    QList<Row> rows;
    const auto readRows = [&] {
        rows.clear();
        while (query.next())
            rows.append(Private::readRow(query, visible, keyIndex));
        // A read error ends the loop as the last row does: part of a table is not the table.
        return Sql::readToEnd(query, &message);
    };
    bool ok = readRows();
    if (ok && keyed && split.order.isEmpty() && rows.size() > d->pageSize)
        ok = Sql::exec(query, ordered + u" limit ?"_s, readValues, &message) && readRows();
    if (!ok) {
        d->error = message;
        return false;
    }
    query.finish();
    const bool paged = keyed && rows.size() > d->pageSize;
    d->clearRows();
    d->visible = visible;
    d->keyIndex = keyIndex;
    d->columns = std::move(columns);
    d->fields = fields;
    d->inTableRead = false;
    d->missing = Row {};
    d->missing.values = QVariantList(d->columns.size());
    d->missing.stored = d->missing.values;
    if (paged) {
        d->paged = true;
        d->counted = false;
        d->body = split.body;
        d->keyName = fields.at(keyIndex);
        d->keysStatement = keysOnly(split.body, split.order, d->keyName);
        if (d->keysStatement.isEmpty())
            d->keysStatement = u"select q."_s + d->keyName + u" from ("_s + ordered + u") q"_s;
        // The rows known until the keys come: the first page, and the row after it.
        for (const Row &row : std::as_const(rows))
            d->keys.append(row.key);
        Private::Page first;
        first.rows = rows.mid(0, d->pageSize);
        first.used = ++d->clock;
        d->pages.insert(0, std::move(first));
        Private::Page second;
        second.rows = rows.mid(d->pageSize);
        second.used = ++d->clock;
        d->pages.insert(1, std::move(second));
    } else {
        d->rows = std::move(rows);
    }
    if (!d->table.isEmpty() && d->keyIndex < 0)
        d->table.clear(); // nothing to write by: the recordset is read-only
    d->open = true;
    d->mode = EditMode::None;
    d->position = 0; // the first record; with no rows, BOF and EOF at once (0 == count)
    d->pinCurrent();
    Q_EMIT reset();
    Q_EMIT editModeChanged();
    Q_EMIT currentChanged();
    if (d->paged)
        d->startKeysetRead();
    return true;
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

QString Recordset::conflictMessage()
{
    return u"记录已被其他用户修改或删除，请重新打开窗口后再试。"_s;
}

bool Recordset::isGone(int row) const
{
    return d->isRow(row) && d->rowAt(row).gone;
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
    // The record written stays where it is in the list, read or paged, as the operator saw it
    // placed; a requery puts it where the statement's order puts it now.
    d->mode = EditMode::None;
    Q_EMIT editModeChanged();
    Q_EMIT rowChanged(d->position);
    if (!d->held)
        Q_EMIT currentChanged(); // the record now shows its stored values
    return true;
}

bool Recordset::moveWritingFirst(int target)
{
    if (!writePending())
        return false;
    setPosition(target);
    return true;
}

bool Recordset::find(const QString &column, const QVariant &value, int startRow)
{
    d->error.clear();
    const int c = columnIndex(column);
    if (c < 0)
        return false;
    const auto matching = [&](const Row &row) {
        const QVariant held = row.values.value(c);
        return sameValue(held, value) || (!value.isNull() && Sql::text(held) == Sql::text(value));
    };
    const auto matches = [&](int r) { return matching(d->rowAt(r)); };
    int r = std::max(0, startRow);
    const int rows = d->count(); // the search runs to the last row
    if (d->paged && r < d->keys.size()) {
        // The rows the list holds in memory are searched there; the others are asked of the
        // database by their column, and what it finds is taken by key, in the list's order, and
        // checked against the row as the list shows it.
        const QString name = d->fields.value(d->visible.value(c));
        QString condition;
        QVariantList bound = d->values;
        if (value.isNull()) {
            condition = u"q."_s + name + u" is null"_s;
        } else if (Sql::text(value).isEmpty()) {
            condition = u"(q."_s + name + u" is null or q."_s + name + u" = ?)"_s;
            bound << value;
        } else {
            condition = u"q."_s + name + u" = ?"_s;
            bound << value;
        }
        FoundKeys found;
        bool asked = nameable(d->fields, name);
        if (asked) {
            QSqlQuery query(d->db().sql());
            QString message;
            asked = Sql::exec(query,
                u"select q."_s + d->keyName + u" from ("_s + d->body + u") q where "_s + condition, bound, &message);
            while (asked && query.next())
                found.insert(query.value(0));
            if (asked)
                asked = Sql::readToEnd(query, &message);
            if (!asked)
                qCWarning(lcRecordset) << "find by statement failed:" << message;
            found.seal();
        }
        for (; r < d->keys.size(); ++r) {
            // Without the database's answer every row is read and looked at.
            const Row *held = d->heldRow(r);
            if (held ? matching(*held) : (!asked || found.contains(d->keys.textAt(r))) && matches(r))
                return moveTo(r);
        }
    }
    for (; r < rows; ++r) {
        if (matches(r))
            return moveTo(r);
    }
    return false;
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
    // Whether a row follows the rows known only the keys tell; they are taken first, so that the
    // next row is the one after the current record in the list they make (they may differ from the
    // first page when colleagues wrote in between).
    if (d->position + 1 >= d->known())
        d->count();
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
        order << totalOrderOf(split.order, d->keyIndex); // the same order as the list's
    else if (!split.order.isEmpty())
        order << split.order;
    return split.body + (order.isEmpty() ? QString() : u" order by "_s + order.join(u", "_s));
}

QVariantList Recordset::sourceValues() const
{
    return d->values;
}

RecordsetSnapshot Recordset::snapshot() const
{
    const int rows = d->count(); // the keys first, when they are still on their way
    if (!d->paged) {
        QList<QVariantList> values;
        values.reserve(rows);
        for (const Row &row : std::as_const(d->rows))
            values.append(row.values);
        return RecordsetSnapshot(d->columns, values);
    }
    // The rows this recordset changed or wrote, as it holds them; the others are read afresh.
    QHash<QString, QVariantList> held;
    held.reserve(d->own.size());
    for (auto it = d->own.cbegin(); it != d->own.cend(); ++it)
        held.insert(it.key(), it->values);
    QList<QVariantList> added;
    added.reserve(d->appended.size());
    for (const Row &row : std::as_const(d->appended))
        added.append(row.values);
    return RecordsetSnapshot(
        d->columns, { d->body, d->values, d->keyIndex, d->visible }, d->keys, held, added);
}

QString Recordset::keysStatement() const
{
    return d->paged ? d->keysStatement : QString();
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
    d->count(); // the list is whole before a row leaves it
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
        // The rows written stay where they are, the current record current, read or paged.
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
    d->count(); // the list is whole before a row leaves it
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
