#pragma once

#include <QString>

class Database;

// A verification-form number: 9 characters once trimmed, the first 3 the series prefix (compared
// as text), the last 6 the serial (compared as a number; leading zeros carry no value).
struct FormNumber
{
    QString text; // trimmed
    QString prefix; // first 3 characters
    int serial = -1; // the last 6 characters as a number; -1 when they are not 6 digits

    static FormNumber parse(const QString &typed);

    bool hasNineCharacters() const { return text.size() == 9; }
    // Whether the serial can be compared: 9 characters ending in 6 digits.
    bool isComparable() const { return serial >= 0; }
    // Whether two numbers are of one series with comparable serials.
    bool sameSeries(const FormNumber &other) const
    {
        return isComparable() && other.isComparable() && prefix == other.prefix;
    }

    // An SQL expression for the serial of a number column: an integer when the column holds 9
    // characters ending in 6 digits, NULL otherwise (the column name is ours, never input).
    static QString serialExpression(const Database &database, const QString &column);
    // An SQL expression for the prefix of a number column.
    static QString prefixExpression(const QString &column);
};
