#pragma once

#include "platform/db/decimalnumber.h"

#include <QString>

// Numbers as the print routines read and write them: amounts in English words and in Chinese
// capital numerals for documents, the reading of numbers typed or stored as text, and the caption
// form of a number. Pure functions: no database, no state between calls.
//
// Rounding to cents is half to even on the decimal value the amount stands for (the digits of the
// text, or the shortest text that gives the double back), so 2.675 rounds to 2.68 and 2.665 to
// 2.66, whatever binary value lies behind them.

// The amount in upper-case English words ending in "ONLY", the cents introduced by "AND CENTS"
// ("CENTS" alone below 1). AmountText is read as LeadingNumber reads a text, rounded to cents, and
// the rounded amount is written back into it as plain decimal text (at most 15 significant digits,
// no trailing zeros, no zero before the point, "0" for zero, "-" for a negative amount).
// The blanks fall as the document layouts expect them: whole thousands and millions end with two
// blanks before "ONLY" or "AND CENTS", and an amount below 1 starts with a blank.
// A negative amount reads "MINUS" and the words of its size. From 10^12 on the amount is beyond what
// a document total can be: a critical message "位数超过16位，计算溢出！" is shown through Prompt; the
// words still follow (with "TRILLION") up to 10^15, above that the words are empty.
QString AmountInEnglishWords(QString &AmountText);

// The amount in Chinese capital numerals with 圆角分整 and 拾佰仟万亿, rounded to cents; the rounded
// amount is written back into Amount. Zero gives the empty text; a negative amount starts with 负.
// Amounts of 10^12 and more (and infinities and NaN) have no capital text: the result is empty.
QString AmountInChineseCapitals(double &Amount);

// LeadingNumber (the number that a text stands for) lives with DecimalNumber in platform/db.

// A number as caption text: a leading blank for zero and positive values, "-" in its place for
// negative ones, "." as the decimal point, no grouping, no exponent, no trailing zeros and no zero
// before the point (0.5 gives " .5", 1000 gives " 1000"). The value is written with 15 significant
// digits, so the noise of binary arithmetic (0.1 + 0.2) does not reach a document.
QString NumberText(double value);
