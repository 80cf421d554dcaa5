#pragma once

#include <QList>
#include <QString>

#include <utility>

class Recordset;

// Finding a window's record from a node of its tree: the first record, in the window's record
// order, whose columns hold the node's texts.
namespace RecordMatch {

// Column and the text it must hold (compared as text; NULL reads as empty).
using Criteria = QList<std::pair<QString, QString>>;

// The row of the first record matching every criterion, or -1.
int firstRow(const Recordset &recordset, const Criteria &criteria);

// Shows the record at row, or stands past the last record when row is -1, unless keepCurrent: a
// window in the middle of an edit keeps the record being edited when nothing matches, so that
// what the operator types next still has a record to go to. The caller has written any pending
// change first, so these moves write nothing.
void showRow(Recordset &recordset, int row, bool keepCurrent = false);

} // namespace RecordMatch
