#include "platform/db/recordsetsnapshot.h"

#include "platform/db/sql.h"

#include <QDateTime>
#include <QSqlQuery>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// A value as it sorts: NULL first, then numbers, then dates and times, then texts, each among its
// kind as a database orders it. Values that sort equal are equal values (the value's type breaks
// the remaining ties), so equal values end up side by side and a group of them comes once.
struct SortKey
{
    enum Kind { Null, Number, Moment, Text };
    Kind kind = Null;
    bool integral = false;
    qint64 integer = 0;
    double number = 0;
    qint64 day = 0; // dates and times: the day and the time of day, as the wall clock reads them
    int msecs = 0;
    int type = 0;
    QString text;

    explicit SortKey(const QVariant &value)
        : type(value.typeId())
    {
        if (value.isNull())
            return;
        if (Keyset::integral(value, &integer) || type == QMetaType::Bool) {
            kind = Number;
            integral = true;
            integer = value.toLongLong();
            number = double(integer);
            return;
        }
        switch (type) {
        case QMetaType::Double:
        case QMetaType::Float:
            kind = Number;
            number = value.toDouble();
            return;
        case QMetaType::QDate:
            kind = Moment;
            day = value.toDate().toJulianDay();
            return;
        case QMetaType::QDateTime: {
            kind = Moment;
            const QDateTime moment = value.toDateTime();
            day = moment.date().toJulianDay();
            msecs = moment.time().msecsSinceStartOfDay();
            return;
        }
        case QMetaType::QTime:
            kind = Moment;
            msecs = value.toTime().msecsSinceStartOfDay();
            return;
        default:
            // Texts, and the dates the embedded database hands back as text, which sort as
            // dates in their one stored form (ISO).
            kind = Text;
            text = value.toString();
        }
    }
};

int compare(const SortKey &a, const SortKey &b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    switch (a.kind) {
    case SortKey::Null:
        return 0;
    case SortKey::Number:
        if (a.integral && b.integral) {
            if (a.integer != b.integer)
                return a.integer < b.integer ? -1 : 1;
        } else if (a.number != b.number) {
            return a.number < b.number ? -1 : 1;
        }
        break;
    case SortKey::Moment:
        if (a.day != b.day)
            return a.day < b.day ? -1 : 1;
        if (a.msecs != b.msecs)
            return a.msecs < b.msecs ? -1 : 1;
        break;
    case SortKey::Text:
        if (const int c = a.text.compare(b.text); c != 0)
            return c;
        break;
    }
    return a.type == b.type ? 0 : (a.type < b.type ? -1 : 1);
}

} // namespace

RecordsetSnapshot::RecordsetSnapshot(const QStringList &columns, const QList<QVariantList> &rows)
    : m_columns(columns)
    , m_rows(rows)
{
}

RecordsetSnapshot::RecordsetSnapshot(const QStringList &columns, const Source &source, const Keyset &keys,
    const QHash<QString, QVariantList> &held, const QList<QVariantList> &added)
    : m_columns(columns)
    , m_paged(true)
    , m_source(source)
    , m_keys(keys)
    , m_held(held)
    , m_added(added)
{
}

bool RecordsetSnapshot::read(const Database &database, const Progress &progress, QString *error)
{
    if (!m_paged)
        return true;
    const Keyset::Index at(m_keys);
    const int keys = m_keys.size();
    // Each row the statement returns is put at its key's place in the list; rows not in the list
    // (added by colleagues since) are passed over, and so are the rows held, taken as held.
    QList<QVariantList> found(keys);
    std::vector<bool> taken(size_t(keys), false);
    for (auto it = m_held.cbegin(); it != m_held.cend(); ++it) {
        if (const int r = at.indexOf(it.key()); r >= 0) {
            found[r] = it.value();
            taken[size_t(r)] = true;
        }
    }
    QSqlQuery query(database.sql());
    if (!Sql::exec(query, m_source.statement, m_source.values, error))
        return false;
    int read = 0;
    while (query.next()) {
        if ((++read & 1023) == 0 && progress && !progress(read)) {
            if (error)
                error->clear();
            return false;
        }
        const int r = at.indexOf(query.value(m_source.keyIndex));
        if (r < 0 || taken[size_t(r)])
            continue;
        QVariantList values;
        values.reserve(m_source.visible.size());
        for (const int i : std::as_const(m_source.visible))
            values.append(query.value(i));
        found[r] = std::move(values);
        taken[size_t(r)] = true;
    }
    if (!Sql::readToEnd(query, error))
        return false;
    QList<QVariantList> rows;
    rows.reserve(keys + m_added.size());
    for (int r = 0; r < keys; ++r) {
        if (taken[size_t(r)])
            rows.append(std::move(found[r]));
    }
    rows.append(m_added);
    m_rows = std::move(rows);
    m_paged = false; // read: the rows are the list's now
    m_keys = Keyset();
    m_held.clear();
    m_added.clear();
    return true;
}

void RecordsetSnapshot::sort(const QStringList &columns)
{
    QList<int> sortColumns;
    for (const QString &name : columns) {
        for (int c = 0; c < m_columns.size(); ++c) {
            if (m_columns.at(c).compare(name, Qt::CaseInsensitive) == 0) {
                sortColumns.append(c);
                break;
            }
        }
    }
    if (sortColumns.isEmpty() || m_rows.size() < 2)
        return;
    // Each row's sort values are made once, the rows' indexes sorted by them, then the rows moved
    // into that order.
    const size_t width = size_t(sortColumns.size());
    std::vector<SortKey> keys;
    keys.reserve(size_t(m_rows.size()) * width);
    for (const QVariantList &row : std::as_const(m_rows)) {
        for (const int c : std::as_const(sortColumns))
            keys.emplace_back(row.value(c));
    }
    std::vector<int> order(size_t(m_rows.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys, width](int a, int b) {
        for (size_t i = 0; i < width; ++i) {
            if (const int c = compare(keys[size_t(a) * width + i], keys[size_t(b) * width + i]); c != 0)
                return c < 0;
        }
        return false;
    });
    QList<QVariantList> sorted;
    sorted.reserve(m_rows.size());
    for (const int r : order)
        sorted.append(std::move(m_rows[r]));
    m_rows = std::move(sorted);
}
