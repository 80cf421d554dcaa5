/*
 * Represents a decimal value exactly as a sign, a string of significant digits and a power-of-ten
 * exponent, so the value is digits × 10^exponent. parseLeading reads a number loosely from the
 * start of a text. parseTyped accepts only a complete typed entry, with optional thousands groups
 * and full-width characters, and passes the cleaned text to parseLeading. Parsing ends in
 * normalize, which the rounding and text methods rely on: no leading or trailing zeros in digits,
 * and zero as empty digits with exponent 0 and no sign.
 */
#include "platform/db/decimalnumber.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Exponents beyond this give an infinity or zero in a double anyway; saturating keeps an absurd
// "1e999999999" from building a text of a billion zeros.
constexpr int ExponentLimit = 10000;

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

int asciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : -1;
}

} // namespace

void DecimalNumber::normalize()
{
    // Example: digits "0120" with exponent -3 (0.120) become "120", then "12" with exponent -2.
    const auto first = digits.find_first_not_of('0');
    // No nonzero digit means zero; clearing the sign keeps -0 from differing from 0.
    if (first == std::string::npos) {
        digits.clear();
        exponent = 0;
        negative = false;
        return;
    }
    digits.erase(0, first);
    const auto last = digits.find_last_not_of('0');
    exponent += int(digits.size() - 1 - last);
    digits.erase(last + 1);
}

void DecimalNumber::roundAt(int lowestExponent, Rounding rounding)
{
    if (isZero() || exponent >= lowestExponent)
        return;
    // Example: digits "12345" with exponent -4 (1.2345), rounded at -2, keep "123" and drop "45";
    // 4 rounds down, giving 1.23.
    const int dropCount = lowestExponent - exponent;
    const int size = int(digits.size());
    if (dropCount > size) {
        // Everything dropped lies below a tenth of the last kept place: less than a half.
        digits.clear();
        normalize();
        return;
    }
    std::string kept = digits.substr(0, std::size_t(size - dropCount));
    const std::string dropped = digits.substr(std::size_t(size - dropCount));
    bool up = false;
    // A lone 5 is an exact half: 1.25 rounded at -1 gives 1.3 away from zero, but 1.2 with
    // half-even because the kept 2 is even.
    if (dropped.front() != '5')
        up = dropped.front() > '5';
    else if (dropped.size() > 1) // normalized: a digit after the 5 is not zero
        up = true;
    else if (rounding == Rounding::HalfAwayFromZero)
        up = true;
    else
        up = !kept.empty() && (kept.back() - '0') % 2 == 1;
    if (up) {
        // The carry turns trailing nines to zeros; with all nines, or kept empty (0.6 rounded at
        // 0), a leading 1 is added: "999" becomes "1000".
        int i = int(kept.size()) - 1;
        for (; i >= 0 && kept[std::size_t(i)] == '9'; --i)
            kept[std::size_t(i)] = '0';
        if (i >= 0)
            ++kept[std::size_t(i)];
        else
            kept.insert(kept.begin(), '1');
    }
    digits = kept;
    exponent = lowestExponent;
    normalize();
}

void DecimalNumber::roundToSignificant(int count, Rounding rounding)
{
    // Example: "12345" with exponent -2 (123.45) and count 3 rounds at exponent 0, giving 123.
    if (int(digits.size()) > count)
        roundAt(exponent + int(digits.size()) - count, rounding);
}

QString DecimalNumber::plainText() const
{
    if (isZero())
        return u"0"_s;
    std::string text;
    const int before = integerDigits();
    // No exponent notation is used and the sign is not written; a value below one begins with the
    // point and has no leading 0.
    if (exponent >= 0)
        text = digits + std::string(std::size_t(exponent), '0');
    else if (before > 0)
        text = digits.substr(0, std::size_t(before)) + '.' + digits.substr(std::size_t(before));
    else
        text = '.' + std::string(std::size_t(-before), '0') + digits;
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

double DecimalNumber::toDouble() const
{
    if (isZero())
        return 0.0;
    // Building "digits e exponent" lets the library conversion round only once.
    const QString text
        = QString::fromLatin1(digits.data(), qsizetype(digits.size())) + u'e' + QString::number(exponent);
    // Beyond the range of a double this gives an infinity (or 0 far below it), as wanted.
    const double size = text.toDouble();
    return negative ? -size : size;
}

DecimalNumber DecimalNumber::parseLeading(QStringView text, bool *found)
{
    DecimalNumber number;
    if (found)
        *found = false;
    const qsizetype size = text.size();
    qsizetype i = 0;
    // Blanks are skipped between digits too, so "1 2.5" reads 12.5 and "- 3" reads -3.
    const auto skipBlanks = [&](qsizetype &at) {
        while (at < size && isBlank(text[at]))
            ++at;
    };

    skipBlanks(i);
    if (i < size && (text[i] == u'-' || text[i] == u'+')) {
        number.negative = text[i] == u'-';
        ++i;
    }
    bool seenPoint = false;
    bool seenDigit = false;
    int pointShift = 0;
    for (;;) {
        skipBlanks(i);
        if (i >= size)
            break;
        const QChar c = text[i];
        if (const int d = asciiDigit(c); d >= 0) {
            number.digits.push_back(char('0' + d));
            if (seenPoint)
                --pointShift;
            seenDigit = true;
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
        ++i;
    }
    // Text with no digit, such as "-" or ".", gives zero and leaves *found false.
    if (!seenDigit)
        return {};
    if (found)
        *found = true;

    int exponent = 0;
    if (i < size && (text[i] == u'E' || text[i] == u'e')) {
        // The exponent counts only when a digit follows; "12E" reads 12.
        qsizetype at = i + 1;
        skipBlanks(at);
        bool negativeExponent = false;
        if (at < size && (text[at] == u'-' || text[at] == u'+')) {
            negativeExponent = text[at] == u'-';
            ++at;
        }
        for (;;) {
            skipBlanks(at);
            const int d = at < size ? asciiDigit(text[at]) : -1;
            if (d < 0)
                break;
            exponent = std::min(exponent * 10 + d, ExponentLimit);
            ++at;
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    // Each fraction digit lowers pointShift: "12.34e1" yields digits "1234" and exponent -2 + 1 =
    // -1, which is 123.4.
    number.exponent = pointShift + exponent;
    number.normalize();
    return number;
}

DecimalNumber DecimalNumber::fromDouble(double value)
{
    // The shortest round-trip text keeps 0.1 as digits "1" with exponent -1 instead of its full
    // binary expansion.
    return parseLeading(QString::number(value, 'g', QLocale::FloatingPointShortest));
}

double LeadingNumber(const QString &text)
{
    return DecimalNumber::parseLeading(text).toDouble();
}

bool DecimalNumber::parseTyped(QStringView text, DecimalNumber *number)
{
    // Full-width forms (typed with a Chinese input method) read as their ASCII forms.
    QString plain;
    plain.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The full-width block maps onto printable ASCII one to one, so full-width "１,２３４" reads
        // as "1,234".
        if (u >= 0xFF01 && u <= 0xFF5E)
            plain.append(QChar(char16_t(u - 0xFF01 + 0x21)));
        else if (u == 0x3000)
            plain.append(u' ');
        else
            plain.append(c);
    }
    const QString typed = plain.trimmed();
    qsizetype i = 0;
    const qsizetype size = typed.size();
    if (i < size && (typed[i] == u'-' || typed[i] == u'+'))
        ++i;
    // The whole part: digits, or groups of three digits after a first group of one to three.
    const qsizetype wholeStart = i;
    int groupDigits = 0;
    bool grouped = false;
    while (i < size) {
        if (asciiDigit(typed[i]) >= 0) {
            ++groupDigits;
        } else if (typed[i] == u',') {
            // Examples: "1,234" passes; "1234,567" fails at the comma (first group over three);
            // ",5" fails (empty group); "12,34" fails after the loop.
            if (groupDigits == 0 || (grouped ? groupDigits != 3 : groupDigits > 3))
                return false;
            grouped = true;
            groupDigits = 0;
        } else {
            break;
        }
        ++i;
    }
    if (grouped && groupDigits != 3)
        return false;
    // "5." and ".5" are accepted; "." alone is not.
    bool digitSeen = i > wholeStart;
    if (i < size && typed[i] == u'.') {
        ++i;
        const qsizetype fractionStart = i;
        while (i < size && asciiDigit(typed[i]) >= 0)
            ++i;
        digitSeen = digitSeen || i > fractionStart;
    }
    // Any character left over rejects the entry, so "12abc" is false here even though parseLeading
    // would read 12.
    if (!digitSeen || i != size)
        return false;
    QString digitsOnly = typed;
    digitsOnly.remove(u',');
    *number = parseLeading(digitsOnly);
    return true;
}

bool TypedNumber(const QString &text, double *value)
{
    DecimalNumber number;
    if (!DecimalNumber::parseTyped(text, &number))
        return false;
    const double n = number.toDouble();
    // A digit string too long for a double gives infinity and is refused, and *value stays
    // unchanged on every failure.
    if (!std::isfinite(n))
        return false;
    *value = n;
    return true;
}
