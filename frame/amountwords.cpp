#include "frame/amountwords.h"

#include "platform/db/decimalnumber.h"
#include "platform/ui/prompt.h"

#include <QStringView>

#include <algorithm>
#include <cmath>
#include <string>

using namespace Qt::StringLiterals;

namespace {

constexpr int CentsExponent = -2;
// What a double keeps of a money amount, and what the written-back amount text carries.
constexpr int SignificantDigits = 15;

using Decimal = DecimalNumber;

constexpr QStringView Units[]
    = { u"", u"ONE", u"TWO", u"THREE", u"FOUR", u"FIVE", u"SIX", u"SEVEN", u"EIGHT", u"NINE" };
constexpr QStringView Teens[] = { u"TEN", u"ELEVEN", u"TWELVE", u"THIRTEEN", u"FOURTEEN", u"FIFTEEN",
    u"SIXTEEN", u"SEVENTEEN", u"EIGHTEEN", u"NINETEEN" };
constexpr QStringView Tens[]
    = { u"", u"", u"TWENTY", u"THIRTY", u"FORTY", u"FIFTY", u"SIXTY", u"SEVENTY", u"EIGHTY", u"NINETY" };
// Group 4 has a word of its own so that amounts from 10^12 (which the overflow message flags) do
// not read as billions.
constexpr QStringView Scales[] = { u"", u"THOUSAND", u"MILLION", u"BILLION", u"TRILLION" };
constexpr int EnglishGroupLimit = 5;

QString tensAndUnits(int tens, int units)
{
    if (tens == 0)
        return Units[units].toString();
    if (tens == 1)
        return Teens[units].toString();
    if (units == 0)
        return Tens[tens].toString();
    return Tens[tens].toString() + u' ' + Units[units].toString();
}

QString groupWords(int hundreds, int tens, int units)
{
    if (hundreds == 0)
        return tensAndUnits(tens, units);
    if (tens == 0 && units == 0)
        return Units[hundreds].toString() + u" HUNDRED"_s;
    return Units[hundreds].toString() + u" HUNDRED AND "_s + tensAndUnits(tens, units);
}

int digitAt(const QString &text, qsizetype index)
{
    return text.at(index).unicode() - u'0';
}

constexpr QStringView Capitals = u"零壹贰叁肆伍陆柒捌玖";
constexpr QStringView PositionUnits = u"分角圆拾佰仟万拾佰仟亿拾佰仟";

} // namespace

QString NumberText(double value)
{
    if (!std::isfinite(value)) {
        const QString text = QString::number(value);
        return text.startsWith(u'-') ? text : u' ' + text;
    }
    const Decimal number = Decimal::parseLeading(QString::number(value, 'e', SignificantDigits - 1));
    return (number.negative ? u'-' : u' ') + number.plainText();
}

QString AmountInEnglishWords(QString &AmountText)
{
    Decimal amount = Decimal::parseLeading(AmountText);
    amount.roundAt(CentsExponent);
    amount.roundToSignificant(SignificantDigits);
    const QString size = amount.plainText();
    AmountText = amount.negative ? u'-' + size : size;

    // Document totals stay below 10^12. Above, the operator is warned even while the amount text is
    // still short enough to be exact: an amount of that size is most likely a slip of the keyboard.
    const int integerDigits = amount.integerDigits();
    if (integerDigits > 12)
        Prompt::message(u"位数超过16位，计算溢出！"_s, 16, u"系统提示"_s);
    if (integerDigits > 3 * EnglishGroupLimit)
        return {};

    const qsizetype point = size.indexOf(u'.');
    QString integerPart = point < 0 ? size : size.left(point);
    const QString cents = point < 0 ? QString() : size.mid(point + 1, 2);
    const bool belowOne = integerPart.isEmpty();
    integerPart.prepend(QString((3 - integerPart.size() % 3) % 3, u'0'));

    // The blanks around a scale word stay even when the groups below it are all zero: the layouts
    // were drawn for "ONE MILLION  ONLY".
    QString words;
    const qsizetype groupCount = integerPart.size() / 3;
    for (qsizetype group = 0; group < groupCount; ++group) {
        const qsizetype at = integerPart.size() - 3 * (group + 1);
        const int hundreds = digitAt(integerPart, at);
        const int tens = digitAt(integerPart, at + 1);
        const int units = digitAt(integerPart, at + 2);
        if (hundreds == 0 && tens == 0 && units == 0)
            continue;
        const QString groupText = groupWords(hundreds, tens, units);
        words = group == 0 ? groupText : groupText + u' ' + Scales[group].toString() + u' ' + words;
    }

    QString centsWords;
    if (point >= 0) {
        const int tens = digitAt(cents, 0);
        const int units = cents.size() > 1 ? digitAt(cents, 1) : 0;
        centsWords = (belowOne ? u"CENTS "_s : u"AND CENTS "_s) + tensAndUnits(tens, units) + u' ';
    }

    const QString result = words + u' ' + centsWords + u"ONLY"_s;
    if (!amount.negative)
        return result;
    return (result.startsWith(u' ') ? u"MINUS"_s : u"MINUS "_s) + result;
}

QString AmountInChineseCapitals(double &Amount)
{
    if (!std::isfinite(Amount))
        return {};
    Decimal amount = Decimal::fromDouble(Amount);
    amount.roundAt(CentsExponent);
    Amount = amount.toDouble();
    // The positions end at 仟亿; a larger amount has no capital text rather than a wrong one.
    if (amount.integerDigits() > 12)
        return {};

    const std::string fen = amount.isZero()
        ? std::string("0")
        : amount.digits + std::string(std::size_t(amount.exponent - CentsExponent), '0');
    const int length = int(fen.size());
    // The digit at position i counted from the fen; -1 above the highest digit.
    const auto digit = [&](int i) { return i < length ? fen[std::size_t(length - 1 - i)] - '0' : -1; };
    const auto unit = [](int i) { return PositionUnits.mid(i, 1).toString(); };
    const auto capital = [&](int i) { return Capitals.mid(digit(i), 1).toString() + unit(i); };

    QString text;
    for (int i = int(PositionUnits.size()) - 1; i >= 0; --i) {
        if (i >= length)
            continue;
        const bool zero = digit(i) == 0;
        switch (i) {
        case 0:
            if (!zero)
                text += capital(i);
            break;
        case 1:
            text += !zero ? capital(i) : digit(0) == 0 ? u"整"_s : u"零"_s;
            break;
        case 2:
        case 10:
            text += !zero ? capital(i) : unit(i);
            break;
        case 6:
            if (length >= 11 && zero && digit(7) == 0 && digit(8) == 0 && digit(9) == 0) {
                // A whole 万 group of zeros under the 亿: only the gap down to the thousands shows.
                if (digit(5) != 0)
                    text += u"零"_s;
            } else {
                text += !zero ? capital(i) : u"万"_s;
            }
            break;
        default:
            if (!zero)
                text += capital(i);
            else if (digit(i - 1) != 0)
                text += u"零"_s;
            break;
        }
    }
    return amount.negative ? u"负"_s + text : text;
}
