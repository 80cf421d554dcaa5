#pragma once

#include <QString>
#include <QVariant>

class Database;

// A company's data as operators really type it, for the tests that look at what windows show:
// every table of the schema gets two rows whose values have real lengths (names and addresses of
// 35–45 characters, amounts over a million, quantities of thousands, today's date, the usual
// document numbers and currencies), linked as a real company's are (the sheet's invoice number in
// its lines, the booking note and the register; the contract's number everywhere it is named).
namespace RealValues {

// The value row (0 or 1) of table's column. Text by the column's meaning; numbers, dates and
// yes/no values by its type (typeWord as the schema files write it: TEXT, NUMBER, MONEY, INT,
// DATETIME, BOOL).
QVariant value(const QString &table, const QString &column, const QString &typeWord, int row);

// Inserts the rows into every table of the schema; false with *error when a statement fails.
bool fill(const Database &database, QString *error = nullptr);

} // namespace RealValues
