#pragma once

#include "platform/db/database.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// Unique codes and document numbers: how a window asks whether a key is taken before it writes, and
// how it reads which key a database refused a write by, so that the operator hears the window's
// words and never the database's text.
namespace Sql {

// The codes as stored in column of the rows of table, other than the one whose keyColumn is ownKey
// (an invalid or NULL ownKey: any row), that are key without regard to case (of every letter, not
// only A-Z) and surrounding blanks ("s001 " is "S001", "äb1" is "ÄB1"). Empty when the row ownKey
// holds key already (less blanks): a record that keeps its code is not checked, so that look-alikes
// stored before codes were compared this way stay usable. table, column and keyColumn are the
// caller's own names, never typed text. Empty with *error when a statement fails.
QStringList keysLike(const Database &database, const QString &table, const QString &column,
    const QString &key, const QString &keyColumn, const QVariant &ownKey, QString *error = nullptr);

// The condition that a row's column names the text bound as its one parameter as an operator means
// it: without regard to case and surrounding blanks ("k001 " names "K001"); the embedded database
// folds A-Z only. column is the caller's own name, never typed text. Pick boxes look typed text
// up with it.
QString keyMatches(const QString &column);

// Whether keysLike() finds a row. False with *error when the statement fails.
bool keyTaken(const Database &database, const QString &table, const QString &column, const QString &key,
    const QString &keyColumn, const QVariant &ownKey, QString *error = nullptr);

// What a database's refusal of a write names, read from the driver's text (SQLite or PostgreSQL):
// the kind of rule the row broke and the rule as the database names it: an index or constraint
// name ("yy_gyszl_gfbh_ci"), or for SQLite's column keys "table.column". Busy: another session
// held the data longer than the connection waits (a lock, a deadlock); OutOfRange: a number the
// column cannot hold; neither names anything. Kind None: the text is no such refusal (a lost
// connection, an error of our own).
struct Refusal
{
    enum class Kind { None, Unique, NotNull, Check, ForeignKey, Busy, OutOfRange };
    Kind kind = Kind::None;
    QString name;

    // Whether the refusal names the key of column in table: "table.column", the index
    // "table_column" or an index named "table_column_…".
    bool names(const QString &table, const QString &column) const;
};
Refusal refusalOf(const QString &error);

} // namespace Sql
