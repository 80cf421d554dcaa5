/*
 * Looks a record up by column texts and then positions the recordset on it. firstRow turns each
 * criterion's column name into an index once, then walks the rows in order and returns the first
 * whose values, read as text, equal every wanted text. showRow takes that row or -1 and moves the
 * recordset.
 */
#include "settings/recordmatch.h"

#include "platform/db/recordset.h"
#include "platform/db/sql.h"

#include <algorithm>

namespace RecordMatch {

int firstRow(const Recordset &recordset, const Criteria &criteria)
{
    QList<std::pair<int, QString>> columns;
    for (const auto &[name, text] : criteria) {
        const int column = recordset.columnIndex(name);
        // An unknown column name ends the search before any row is read, so it reads the same as
        // no match.
        if (column < 0)
            return -1;
        columns.append({ column, text });
    }
    for (int row = 0; row < recordset.recordCount(); ++row) {
        // With no criteria all_of is true for every row, so row 0 is returned whenever there is a
        // record.
        const bool matches = std::all_of(columns.cbegin(), columns.cend(), [&](const auto &criterion) {
            return Sql::text(recordset.valueAt(row, criterion.first)) == criterion.second;
        });
        if (matches)
            return row;
    }
    return -1;
}

void showRow(Recordset &recordset, int row, bool keepCurrent)
{
    if (row >= 0) {
        recordset.moveTo(row);
        return;
    }
    if (keepCurrent && recordset.hasCurrent())
        return;
    // On an empty recordset nothing moves; otherwise moveLast then moveNext steps one past the
    // last record, and the second step is skipped if moveLast fails.
    if (recordset.recordCount() > 0 && recordset.moveLast())
        recordset.moveNext();
}

} // namespace RecordMatch
