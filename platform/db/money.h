#pragma once

// Money amounts are rounded to cents where they are computed (line amounts, totals, sums that
// feed words or stored totals) through this one helper, so that a figure and its words, a stored
// total and its capitals, always state one amount. Unit prices keep their digits.
namespace Money {

// The amount rounded to cents, half away from zero (commercial rounding: 1.665 -> 1.67,
// -1.665 -> -1.67), on the decimal value the double stands for (its shortest decimal text), so
// the binary noise of 3 × 1.1 = 3.3000000000000003 or 1.005 = 1.00499999… never decides the cent.
// An infinity or NaN comes back unchanged; callers refuse those before they store anything.
double roundToCents(double amount);

// The same rounding to any number of decimal places (0 and more).
double roundTo(double value, int decimals);

} // namespace Money
