#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// Turns a field's value into the text a report prints, with the format strings the layouts use:
// numbers "0", "0.00", "#,##0.00", "0.0%" (0 a digit always shown, # a digit shown when
// significant, "," thousands separators, "%" percent; text before and after is kept), and dates
// "yyyy-mm-dd", "mmmm d, yyyy", "yyyy年m月d日", "dd/mm/yy hh:nn:ss" (yyyy yy, mmmm mmm mm m,
// dddd ddd dd d, hh h, nn n, ss s; an "m" right after an hour means minutes; "..." and \x are
// literal). Month and weekday names are English: the documents that use them are English.
// Rounding is half away from zero on the value's 15 significant decimal digits, as an accountant
// expects 2.675 to read 2.68. A null value prints as nothing; a value the format does not fit
// (text under a number format) prints unformatted.
class ReportValueFormatter
{
public:
    static QString format(const QVariant &value, const QString &format = {});
    // The unformatted text of a value: numbers as the shortest decimal of at most 15 significant
    // digits (100 x 1.1 prints "110", never "110." or "110.00000000000001"), dates as yyyy-MM-dd
    // (with hh:mm:ss when the time is not midnight), also when a date and time is stored as text
    // ("2026-12-14T00:00:00.000" prints "2026-12-14").
    static QString plainText(const QVariant &value);
    // value rounded to 15 significant digits, the digits plainText() prints: a sum of weights,
    // volumes or counts computed in binary (0.1 + 0.2) stored and printed alike.
    static double rounded(double value);
    // A value as a number if it is one or is text holding one; nullopt otherwise.
    static std::optional<double> toNumber(const QVariant &value);
    // Whether the value is held as a number (text holding one is not).
    static bool isNumberType(const QVariant &value);
};
