#pragma once

#include "platform/db/database.h"

// The code for a new entry of a code table: the prefix and a serial of at least four digits, one
// above the serial read from the last four characters of the greatest code (leading digits count;
// no leading digit reads as 0). It never proposes a code the column already holds.
// table and column are names of our own, never input. Returns an empty string with *error when
// the table cannot be read.
QString NextCodeNumber(const QString &table, const QString &column, const QString &prefix,
                       const Database &database = Database::shared(), QString *error = nullptr);

// The serial step on its own: the number read from a code's last four characters, plus one,
// zero-padded to four digits.
QString nextSerial(const QString &greatestCode);
