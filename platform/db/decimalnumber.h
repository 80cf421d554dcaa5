#pragma once

#include <QString>
#include <QStringView>

#include <string>

// A decimal number as digits and a power of ten, value = digits × 10^exponent, so that rounding to
// cents sees the decimal value an amount stands for and not its binary neighbour (2.675 is the
// double 2.67499999…, yet an amount typed as 2.675 means 2.675). The digits carry no leading or
// trailing zeros; zero has none and is never negative.
struct DecimalNumber
{
    enum class Rounding {
        HalfEven, // a half goes to the even neighbour: 2.665 -> 2.66, 2.675 -> 2.68
        HalfAwayFromZero, // a half goes away from zero (commercial rounding): 2.665 -> 2.67
    };

    bool negative = false;
    std::string digits;
    int exponent = 0;

    // The longest leading part of text that reads as a decimal number: blanks, tabs and line feeds
    // anywhere are skipped; an optional sign, ASCII digits with at most one "." as the decimal point
    // (whatever the locale) and an optional exponent (E or e, counted only when a digit follows).
    // A text without a number gives zero; *found (when given) says whether a digit was read.
    static DecimalNumber parseLeading(QStringView text, bool *found = nullptr);
    // A number as an operator types one into a box or a cell, the whole text: blanks around it, an
    // optional sign, digits with at most one decimal point ".", thousands separators "," in their
    // places ("1,200", "1,234.5"; not "1,20" nor "12,00.5"); full-width digits, signs, point and
    // separators read as their ASCII forms. Anything else ("12 kg", "1e3", "7,25", "abc") is
    // refused: false, and *number is left alone. An empty text is refused too.
    static bool parseTyped(QStringView text, DecimalNumber *number);
    // The decimal a finite double stands for: the shortest text that reads back as the same double.
    static DecimalNumber fromDouble(double value);

    bool isZero() const { return digits.empty(); }
    // Digits before the decimal point: 13 for any amount from 10^12 to just below 10^13.
    int integerDigits() const { return isZero() ? 0 : int(digits.size()) + exponent; }

    // Rounds to a multiple of 10^lowestExponent (-2: to cents).
    void roundAt(int lowestExponent, Rounding rounding = Rounding::HalfEven);
    void roundToSignificant(int count, Rounding rounding = Rounding::HalfEven);

    // Plain decimal text of the size, without sign: "0", "1234.5", ".05", "1000000".
    QString plainText() const;
    // The nearest double; beyond the range of a double an infinity (or 0 far below it).
    double toDouble() const;

    void normalize();
};

// The number that a text stands for, as every number typed or stored as text is read (grid cells,
// amounts passed as text): DecimalNumber::parseLeading() as a double. A text without a number reads
// as 0, so "1,200" reads 1 and "12 kg" reads 12. A number too large for a double reads as an infinity.
double LeadingNumber(const QString &text);

// The number an operator typed (DecimalNumber::parseTyped) as a double; false when the text is no
// number or is too large for a double, and then *value is left alone.
bool TypedNumber(const QString &text, double *value);

// What a number column can hold: a money column on the server keeps 15 digits before the point,
// and a larger figure is a slip of the keyboard, not an amount. Typed numbers reach below it.
constexpr double TypedNumberLimit = 1e15;
