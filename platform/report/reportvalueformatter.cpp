/*
 * Turns field values into printed text. format() routes a value by its format string: no format
 * gives plainText(), an unquoted date letter sends it through toDateTime() to formatDate(), and a
 * 0 or # sends it through toNumber() to formatNumber(). A value that path cannot read falls back
 * to plainText(). formatNumber() and shortestDecimal() share roundDecimal(), so numbers round on
 * 15 significant decimal digits rather than on their binary value.
 */
#include "platform/report/reportvalueformatter.h"

#include "platform/db/decimalnumber.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// True at the first y, m, d, h, n or s, in either case, that is outside double quotes and not
// right after a backslash; so "#,##0 \"days\"" is a number format.
bool isDateFormat(const QString &format)
{
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && c == u'\\') {
            ++i;
        } else if (!quoted) {
            const char16_t l = c.toLower().unicode();
            if (l == u'y' || l == u'm' || l == u'd' || l == u'h' || l == u'n' || l == u's')
                return true;
        }
    }
    return false;
}

// A date becomes its midnight. Text is trimmed and tried against each listed format in order,
// first as a date-time and then as a bare date, and the first valid reading wins. Other types,
// numbers included, give nullopt.
std::optional<QDateTime> toDateTime(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        for (const QString &f : { u"yyyy-MM-dd"_s, u"yyyy-MM-dd hh:mm:ss"_s, u"yyyy-MM-ddThh:mm:ss"_s,
                                  u"yyyy-MM-dd hh:mm:ss.zzz"_s, u"yyyy-MM-ddThh:mm:ss.zzz"_s, u"yyyy/M/d"_s, u"yyyy/M/d h:mm:ss"_s }) {
            QDateTime dt = QDateTime::fromString(text, f);
            if (dt.isValid())
                return dt;
            const QDate d = QDate::fromString(text, f);
            if (d.isValid())
                return QDateTime(d, QTime(0, 0));
        }
    }
    return std::nullopt;
}

// Each run of one letter, case ignored, is consumed as one field, and other characters are copied.
// afterHour remembers that an h run came last, carried across spaces and colons only. So "hh:mm"
// prints minutes after the hour, while in "hh/mm" the slash clears the flag and the month is
// printed.
QString formatDate(const QDateTime &dt, const QString &format)
{
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    QString out;
    bool afterHour = false;
    qsizetype i = 0;
    auto run = [&](QChar c) {
        qsizetype n = 0;
        while (i + n < format.size() && format.at(i + n).toLower() == c)
            ++n;
        return n;
    };
    while (i < format.size()) {
        const QChar c = format.at(i);
        const QChar l = c.toLower();
        if (c == u'"') {
            const qsizetype end = format.indexOf(u'"', i + 1);
            out += format.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        if (c == u'\\' && i + 1 < format.size()) {
            out += format.at(i + 1);
            i += 2;
            continue;
        }
        if (l == u'y') {
            const qsizetype n = run(l);
            // Three or more y give the full year; one or two give its last two digits,
            // zero-padded.
            out += n >= 3 ? QString::number(dt.date().year()) : u"%1"_s.arg(dt.date().year() % 100, 2, 10, QChar(u'0'));
            i += n;
        } else if (l == u'm') {
            const qsizetype n = run(l);
            // Only one or two m after an hour mean minutes; mmm and mmmm stay month names even
            // there.
            if (afterHour && n <= 2) {
                out += n == 2 ? u"%1"_s.arg(dt.time().minute(), 2, 10, QChar(u'0')) : QString::number(dt.time().minute());
            } else if (n >= 4) {
                out += english.monthName(dt.date().month(), QLocale::LongFormat);
            } else if (n == 3) {
                out += english.monthName(dt.date().month(), QLocale::ShortFormat);
            } else {
                out += n == 2 ? u"%1"_s.arg(dt.date().month(), 2, 10, QChar(u'0')) : QString::number(dt.date().month());
            }
            afterHour = false;
            i += n;
        } else if (l == u'd') {
            const qsizetype n = run(l);
            if (n >= 4)
                out += english.dayName(dt.date().dayOfWeek(), QLocale::LongFormat);
            else if (n == 3)
                out += english.dayName(dt.date().dayOfWeek(), QLocale::ShortFormat);
            else
                out += n == 2 ? u"%1"_s.arg(dt.date().day(), 2, 10, QChar(u'0')) : QString::number(dt.date().day());
            i += n;
        } else if (l == u'h') {
            const qsizetype n = run(l);
            out += n >= 2 ? u"%1"_s.arg(dt.time().hour(), 2, 10, QChar(u'0')) : QString::number(dt.time().hour());
            afterHour = true;
            i += n;
            continue;
        } else if (l == u'n' || l == u's') {
            const qsizetype n = run(l);
            const int v = l == u'n' ? dt.time().minute() : dt.time().second();
            out += n >= 2 ? u"%1"_s.arg(v, 2, 10, QChar(u'0')) : QString::number(v);
            i += n;
        } else {
            out += c;
            ++i;
            if (c.isSpace() || c == u':')
                continue; // "hh:mm" still means minutes
        }
        if (l != u'h' && l != u':' && !c.isSpace())
            afterHour = false;
    }
    return out;
}

// value rounded half away from zero to `decimals` places, as the digits of its integer part and
// of its fraction; the value's 15 significant digits are rounded, not its binary expansion.
void roundDecimal(double value, int decimals, QString *integerDigits, QString *fractionDigits)
{
    // Scientific form with 14 decimals holds exactly 15 significant digits. The sign is dropped
    // here, and callers add it back.
    const QString e = QString::number(std::fabs(value), 'e', 14); // d.dddddddddddddde±XX
    QString digits = e.left(1) + e.mid(2, 14);
    const int exponent = e.mid(e.indexOf(u'e') + 1).toInt();
    // digits[0] stands for 10^exponent; keep the ones down to 10^-decimals.
    int keep = exponent + 1 + decimals;
    // Here the first digit lies at least two places below the last kept one, so the value rounds
    // to zero. At keep 0 the next branch still rounds: 0.05 to 1 place has keep 0, and its '5'
    // carries into an empty string, giving "1", i.e. 0.1.
    if (keep < 0) {
        digits = QString();
        keep = 0;
    } else if (keep < digits.size()) {
        const bool up = digits.at(keep) >= u'5';
        digits.truncate(keep);
        // Carries through trailing nines; when all are 9 a digit is gained, so 9.995 to 2 places
        // becomes "1000" with keep 4, i.e. 10.00.
        if (up) {
            int i = int(digits.size()) - 1;
            while (i >= 0 && digits.at(i) == u'9') {
                digits[i] = u'0';
                --i;
            }
            if (i >= 0) {
                digits[i] = QChar(digits.at(i).unicode() + 1);
            } else {
                digits.prepend(u'1');
                ++keep;
            }
        }
    }
    // When keep reaches past the 15 digits held, as for 1e20 at 0 places, zeros fill the remaining
    // places.
    while (digits.size() < keep)
        digits.append(u'0');
    // digits now holds the value times 10^decimals as a whole number.
    const qsizetype intLength = digits.size() - decimals;
    // Fewer digits than places means a value below 1: 0.0012 at 4 places gives digits "12", so the
    // fraction is "0012" and the integer part is empty.
    if (intLength > 0) {
        *integerDigits = digits.left(intLength);
        *fractionDigits = digits.mid(intLength);
    } else {
        *integerDigits = QString();
        *fractionDigits = QString(-intLength, u'0') + digits;
    }
    while (integerDigits->size() > 1 && integerDigits->startsWith(u'0'))
        integerDigits->remove(0, 1);
    if (integerDigits->size() == 1 && integerDigits->at(0) == u'0')
        integerDigits->clear();
}

QString formatNumber(double value, const QString &format)
{
    // prefix, the pattern of 0 # , . and suffix; only the first pattern counts.
    qsizetype start = 0;
    // The prefix ends at the first of 0 # . , so "$#,##0.00 USD" splits into "$", "#,##0.00" and "
    // USD".
    while (start < format.size() && QStringView(u"0#.,").indexOf(format.at(start)) < 0)
        ++start;
    qsizetype end = start;
    while (end < format.size() && QStringView(u"0#.,").indexOf(format.at(end)) >= 0)
        ++end;
    const QString prefix = format.left(start);
    const QString suffix = format.mid(end);
    const QString pattern = format.mid(start, end - start);
    const qsizetype point = pattern.indexOf(u'.');
    const QString intPattern = point < 0 ? pattern : pattern.left(point);
    const QString fracPattern = point < 0 ? QString() : pattern.mid(point + 1);
    const bool grouping = intPattern.contains(u',');
    const int minInteger = int(intPattern.count(u'0'));
    // Every 0 or # after the point is a place to round to, but only the leading zeros are shown
    // when zero. For example, "0.0#" rounds to 2 places and shows at least 1.
    const int decimals = int(fracPattern.count(u'0') + fracPattern.count(u'#'));
    int minDecimals = 0;
    for (QChar c : fracPattern) {
        if (c == u'0')
            ++minDecimals;
        else
            break;
    }
    // A percent sign scales the value, so 0.125 under "0.0%" rounds as 12.5 and prints "12.5%".
    if (suffix.contains(u'%') || prefix.contains(u'%'))
        value *= 100;

    QString integerDigits;
    QString fractionDigits;
    roundDecimal(value, decimals, &integerDigits, &fractionDigits);
    while (fractionDigits.size() > minDecimals && fractionDigits.endsWith(u'0'))
        fractionDigits.chop(1);
    while (integerDigits.size() < minInteger)
        integerDigits.prepend(u'0');
    if (grouping) {
        // Inserting from the right leaves earlier positions valid: "1234567" becomes "1234,567",
        // then "1,234,567".
        for (qsizetype i = integerDigits.size() - 3; i > 0; i -= 3)
            integerDigits.insert(i, u',');
    }
    // A result of all zeros, commas ignored, gets no minus sign, so -0.001 under "0.00" prints
    // "0.00".
    const bool zero = !std::any_of(integerDigits.cbegin(), integerDigits.cend(), [](QChar c) { return c > u'0' && c <= u'9'; })
        && !std::any_of(fractionDigits.cbegin(), fractionDigits.cend(), [](QChar c) { return c != u'0'; });
    QString number = integerDigits;
    // With no 0 in the integer pattern, a value below 1 has no integer digit: "#.00" with 0.5
    // prints ".50".
    if (!fractionDigits.isEmpty() || (point >= 0 && minDecimals > 0))
        number += u'.' + fractionDigits;
    if (value < 0 && !zero)
        number.prepend(u'-');
    return prefix + number + suffix;
}

// The shortest decimal of at most `significant` significant digits: 100 x 1.1 prints "110", not
// "110.00000000000001" nor "110.".
QString shortestDecimal(double value, int significant)
{
    if (value == 0)
        return u"0"_s;
    const QString e = QString::number(std::fabs(value), 'e', significant - 1);
    const int exponent = e.mid(e.indexOf(u'e') + 1).toInt();
    QString integerDigits;
    QString fractionDigits;
    // Chooses places so that `significant` digits survive. 110.00000000000001 has exponent 2, so
    // it gets 12 places, all zeros, and chopping them leaves "110". A float 0.1, read as
    // 0.100000001490116, at 7 digits keeps 7 places and prints "0.1".
    roundDecimal(value, std::max(0, significant - 1 - exponent), &integerDigits, &fractionDigits);
    while (fractionDigits.endsWith(u'0'))
        fractionDigits.chop(1);
    QString text = integerDigits.isEmpty() ? u"0"_s : integerDigits;
    if (!fractionDigits.isEmpty())
        text += u'.' + fractionDigits;
    if (value < 0 && text != u"0")
        text.prepend(u'-');
    return text;
}

// Text that holds a date and time as a database or a program writes it ("2026-12-14T00:00:00.000",
// "2026-12-14 09:30:00"): a date stored as text.
bool isStoredDateTime(const QString &text)
{
    static const QRegularExpression pattern(u"^\\d{4}-\\d{2}-\\d{2}[T ]\\d{2}:\\d{2}(:\\d{2}(\\.\\d{1,6})?)?Z?$"_s);
    return text.size() >= 16 && text.size() <= 27 && pattern.match(text).hasMatch();
}

QString dateTimeText(const QDateTime &dt)
{
    return dt.time() == QTime(0, 0) ? dt.toString(u"yyyy-MM-dd"_s) : dt.toString(u"yyyy-MM-dd hh:mm:ss"_s);
}

} // namespace

double ReportValueFormatter::rounded(double value)
{
    if (!std::isfinite(value) || value == 0)
        return value;
    // Rounds through DecimalNumber to 15 significant digits, half away from zero, the same digit
    // count plainText() prints for a double.
    DecimalNumber number = DecimalNumber::fromDouble(value);
    number.roundToSignificant(15, DecimalNumber::Rounding::HalfAwayFromZero);
    return number.toDouble();
}

std::optional<double> ReportValueFormatter::toNumber(const QVariant &value)
{
    if (isNumberType(value))
        return value.toDouble();
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    bool ok = false;
    const double d = value.toString().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

bool ReportValueFormatter::isNumberType(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

QString ReportValueFormatter::plainText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return QString::number(d);
        return shortestDecimal(d, value.typeId() == QMetaType::Float ? 7 : 15);
    }
    case QMetaType::QDate:
        return value.toDate().toString(u"yyyy-MM-dd"_s);
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    case QMetaType::QString: {
        const QString text = value.toString();
        // Normalized only when the trimmed text both matches and parses; otherwise the original,
        // untrimmed text is returned. The Z is removed because none of the parse formats has one.
        if (isStoredDateTime(text.trimmed())) {
            if (const std::optional<QDateTime> dt = toDateTime(text.trimmed().remove(u'Z')))
                return dateTimeText(*dt);
        }
        return text;
    }
    default:
        return value.toString();
    }
}

QString ReportValueFormatter::format(const QVariant &value, const QString &format)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (format.isEmpty())
        return plainText(value);
    // Date formats are tested first, so a format holding both a date letter and a 0 or # formats a
    // date.
    if (isDateFormat(format)) {
        const std::optional<QDateTime> dt = toDateTime(value);
        return dt ? formatDate(*dt, format) : plainText(value);
    }
    if (format.contains(u'0') || format.contains(u'#')) {
        const std::optional<double> number = toNumber(value);
        return number ? formatNumber(*number, format) : plainText(value);
    }
    return plainText(value);
}
