/*
 * Converts between stored column values and the text a bound box shows and reads back, by kind:
 * text, code, date (optionally with a time) or number. The static factories set the kind, the
 * pattern and the time flag. display() turns a stored value into text, falling back to Sql::text
 * for text, codes and values not of the kind. read() turns typed text into a QVariant or refuses
 * it with a message. toDate() and toTime() accept a QDate, a QDateTime or the ISO text a database
 * returns, and serve display().
 */
#include "platform/ui/fieldformat.h"

#include "platform/db/decimalnumber.h"
#include "platform/db/sql.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

FieldFormat FieldFormat::date(const QString &pattern)
{
    FieldFormat format;
    format.m_kind = Kind::Date;
    format.m_pattern = pattern;
    return format;
}

FieldFormat FieldFormat::dateTime(const QString &pattern)
{
    FieldFormat format = date(pattern);
    format.m_withTime = true;
    return format;
}

FieldFormat FieldFormat::code()
{
    FieldFormat format;
    format.m_kind = Kind::Code;
    return format;
}

FieldFormat FieldFormat::generalNumber()
{
    FieldFormat format;
    format.m_kind = Kind::Number;
    return format;
}

QDate FieldFormat::toDate(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    // The embedded database hands dates back as ISO text, with or without a time: the date is
    // its first ten characters, read directly (parsing it as a date and time would look up the
    // local time zone on every call, which sorting thousands of rows cannot afford).
    const QString text = value.toString().trimmed();
    // Only text that starts with a digit or a sign can be an ISO date; anything else returns
    // invalid without trying the slower parsers below.
    if (text.isEmpty() || !(text.at(0).isDigit() || text.at(0) == u'+' || text.at(0) == u'-'))
        return {};
    // Only ASCII digits count, so the toInt calls below read each field as the plain number.
    const auto digitAt = [&text](qsizetype i) { return text.at(i).unicode() >= u'0' && text.at(i).unicode() <= u'9'; };
    if (text.size() >= 10 && text.at(4) == u'-' && text.at(7) == u'-' && digitAt(0) && digitAt(1) && digitAt(2)
        && digitAt(3) && digitAt(5) && digitAt(6) && digitAt(8) && digitAt(9)) {
        return QDate(QStringView(text).left(4).toInt(), QStringView(text).mid(5, 2).toInt(),
            QStringView(text).mid(8, 2).toInt());
    }
    // Text that does not start with a plain yyyy-MM-dd falls through to the ISO, the
    // space-separated and the date-only parsers in turn.
    const QDateTime dateTime = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (dateTime.isValid())
        return dateTime.date();
    const QDateTime spaced = QDateTime::fromString(text.left(19), u"yyyy-MM-dd HH:mm:ss"_s);
    if (spaced.isValid())
        return spaced.date();
    return QDate::fromString(text.left(10), Qt::ISODate);
}

QString FieldFormat::display(const QVariant &value) const
{
    switch (m_kind) {
    case Kind::Text:
    case Kind::Code:
        break;
    case Kind::Date: {
        const QDate date = toDate(value);
        if (!date.isValid())
            break;
        QString shown = date.toString(m_pattern);
        if (m_withTime) {
            const QTime time = toTime(value);
            // Midnight shows as the date alone, and seconds show only when nonzero: 14:30:00 shows
            // " 14:30", 14:30:05 shows " 14:30:05".
            if (time.isValid() && time != QTime(0, 0))
                shown += time.toString(time.second() ? u" HH:mm:ss"_s : u" HH:mm"_s);
        }
        return shown;
    }
    case Kind::Number: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        // Fifteen significant digits drop binary noise: 0.1 + 0.2, stored as 0.30000000000000004,
        // shows as "0.3". Text that is not numeric, infinities and NaN fall through to Sql::text.
        if (!value.isNull() && ok && std::isfinite(number))
            return QLocale::c().toString(number, 'g', 15);
        break;
    }
    }
    return Sql::text(value);
}

bool FieldFormat::read(const QString &text, QVariant *value, QString *message) const
{
    const QString typed = text.trimmed();
    if (m_kind == Kind::Code) {
        // Checked on the untrimmed text, since text and codes are stored exactly as typed, blanks
        // included.
        if (const QString refusal = Sql::controlCharacterRefusal(text); !refusal.isEmpty()) {
            *message = refusal;
            return false;
        }
    }
    if (m_kind == Kind::Text || m_kind == Kind::Code) {
        *value = text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
        return true;
    }
    // For dates and numbers, blanks alone count as empty; the null variant carries the column's
    // type, QDate or double.
    if (typed.isEmpty()) {
        *value = QVariant(m_kind == Kind::Date ? QMetaType(QMetaType::QDate) : QMetaType(QMetaType::Double));
        return true;
    }
    if (m_kind == Kind::Number) {
        double number = 0;
        if (!TypedNumber(typed, &number)) {
            *message = u"“%1”不是有效的数字，请输入数字，如 7.25。"_s.arg(typed);
            return false;
        }
        // As the line grids refuse it: no column holds it, and the server would refuse it with its
        // own words (the embedded database would keep it rounded).
        if (std::fabs(number) >= TypedNumberLimit) {
            *message = u"“%1”的数值超出范围，请重新输入！"_s.arg(typed);
            return false;
        }
        *value = number;
        return true;
    }
    // A time after the date, where the format takes one.
    QTime time;
    QString datePart = typed;
    if (m_withTime) {
        // The time must come last: "x 9:05" splits into date part "x" and 9:05:00, an absent
        // seconds group reading as 0.
        static const QRegularExpression timed(u"^(\\S+)\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"_s);
        const QRegularExpressionMatch match = timed.match(typed);
        if (match.hasMatch()) {
            datePart = match.captured(1);
            time = QTime(match.captured(2).toInt(), match.captured(3).toInt(), match.captured(4).toInt());
            // Hours or minutes out of range, such as 25:00, make the QTime invalid, and the text
            // is refused rather than stored as a date alone.
            if (!time.isValid()) {
                *message = u"“%1”不是有效的时间。"_s.arg(typed);
                return false;
            }
        }
    }
    // Dates: the pattern itself, and the same order of year, month and day with any of the usual
    // separators and with or without leading zeros (2026.3.5, 2026-03-05, 2026/3/5).
    QDate date = QDate::fromString(datePart, m_pattern);
    // Only patterns that begin with the year get the loose form, since the expression reads year,
    // month and day in that order; a month of 13 still yields an invalid date.
    if (!date.isValid() && m_pattern.startsWith(u"yyyy"_s)) {
        static const QRegularExpression loose(u"^(\\d{4})[./-](\\d{1,2})[./-](\\d{1,2})$"_s);
        const QRegularExpressionMatch match = loose.match(datePart);
        if (match.hasMatch())
            date = QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    }
    if (!date.isValid()) {
        *message = u"“%1”不是有效的日期，请按 %2 的格式输入，如 %3。"_s.arg(
            typed, m_pattern, QDate(2026, 3, 5).toString(m_pattern));
        return false;
    }
    // time stays invalid when no time was typed or the format takes none, so the value is then a
    // QDate.
    if (time.isValid())
        *value = QDateTime(date, time);
    else
        *value = date;
    return true;
}

QTime FieldFormat::toTime(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().time();
    // A null value gives empty text, which fails both parses and returns an invalid time.
    const QString text = value.toString().trimmed();
    const QDateTime dateTime = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (dateTime.isValid())
        return dateTime.time();
    const QDateTime spaced = QDateTime::fromString(text.left(19), u"yyyy-MM-dd HH:mm:ss"_s);
    return spaced.isValid() ? spaced.time() : QTime();
}
