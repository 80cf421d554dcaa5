/*
 * Rounds a double through DecimalNumber: its shortest decimal text, rounded half away from zero at
 * 10^-decimals, then back to the nearest double.
 */
#include "platform/db/money.h"

#include "platform/db/decimalnumber.h"

#include <cmath>

namespace Money {

double roundTo(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    DecimalNumber number = DecimalNumber::fromDouble(value);
    number.roundAt(-decimals, DecimalNumber::Rounding::HalfAwayFromZero);
    return number.toDouble();
}

double roundToCents(double amount)
{
    return roundTo(amount, 2);
}

} // namespace Money
