#pragma once

#include "platform/db/database.h"
#include "platform/db/keyset.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <utility>

// The rows of a recordset's list as one set, for a print or an export: taken on the recordset's
// thread (Recordset::snapshot()), then read and sorted on any thread and connection, apart from
// the recordset, which may go on being shown, moved and read meanwhile.
//
// A list read whole is its rows as the recordset holds them. A list read page by page is the rows
// of its keys, in its order, with the values the database holds when the snapshot is read (every
// row in one statement: the list's own statement, without its order), except the rows the
// recordset holds changed, written or added, which are taken as it holds them. A row whose key the
// statement no longer returns (a colleague deleted it, or changed it so that it left the list's
// conditions) is left out: the list shows it empty, and there is nothing to print for it. Sorted
// by columns, the rows are sorted by the values they print with, so every group of equal values
// comes once.
class RecordsetSnapshot
{
public:
    // What a list read page by page is read with: its statement without its order (placeholders
    // bound to values), and where the key and the listed columns are in the statement's result.
    struct Source
    {
        QString statement;
        QVariantList values;
        int keyIndex = -1;
        QList<int> visible;
    };

    RecordsetSnapshot() = default;
    // A list read whole: these rows.
    RecordsetSnapshot(const QStringList &columns, const QList<QVariantList> &rows);
    // A list read page by page: the rows of keys (held: those the recordset holds, by
    // Keyset::text() of their key), then the rows added after them.
    RecordsetSnapshot(const QStringList &columns, const Source &source, const Keyset &keys,
        const QHash<QString, QVariantList> &held, const QList<QVariantList> &added);

    QStringList columns() const { return m_columns; }
    // The rows the list holds (before read(): as many as it lists).
    int listed() const { return m_paged ? m_keys.size() + int(m_added.size()) : int(m_rows.size()); }

    // Called now and then while the rows are read, with the rows read so far; returning false
    // stops the read.
    using Progress = std::function<bool(int read)>;
    // Reads the rows of a list read page by page on database (any connection to the recordset's
    // database, on the thread that owns it); a list read whole has nothing to read. False on
    // failure with *error, or when progress stopped it (*error then empty). Reads once: later
    // calls return at once.
    bool read(const Database &database, const Progress &progress, QString *error);
    // Sorts the rows read by the named columns (a name the list lacks is passed over), each in
    // the order a database gives: NULL first, numbers as numbers, dates and times as such, texts
    // by their characters; rows of equal values keep the list's order.
    void sort(const QStringList &columns);
    // The rows read (and sorted), each with every column.
    const QList<QVariantList> &rows() const { return m_rows; }
    QList<QVariantList> takeRows() { return std::exchange(m_rows, {}); }

private:
    QStringList m_columns;
    QList<QVariantList> m_rows;
    bool m_paged = false;
    Source m_source;
    Keyset m_keys;
    QHash<QString, QVariantList> m_held;
    QList<QVariantList> m_added;
};
