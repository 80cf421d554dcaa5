/*
 * Converts between Qt date values and the text forms that statements bind and tables store.
 * parse() reads a text by fixed character positions into a date and an optional clock time.
 * textOf() writes them back as the day alone, or as the day plus " HH:mm:ss" when the time is not
 * midnight. bindable() sends statement values through that writer, date() and dateTime() read
 * stored values back through parse(), and normalized() chains the two for a single text.
 * rewriteTexts() applies the same rule to whole SQLite columns: first with one bulk SQL update,
 * then value by value for the texts that update leaves.
 */
#include "platform/db/sqldate.h"

#include "platform/db/sql.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// Result of parse(). date is invalid when the text holds no date. time is invalid when no clock
// time was read, and also when the clock is out of range (hour 25, say), because QTime refuses it.
struct Parts
{
    QDate date;
    QTime time; // invalid: no time given
};

bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Decimal value of length characters starting at from; nothing is checked here, so callers test
// the span with digitsAt() first.
int number(QStringView text, qsizetype from, qsizetype length)
{
    int value = 0;
    for (qsizetype i = from; i < from + length; ++i)
        value = value * 10 + (text.at(i).unicode() - u'0');
    return value;
}

// False when the span runs past the end, so callers can test fixed positions on short texts
// without reading out of bounds.
bool digitsAt(QStringView text, qsizetype from, qsizetype length)
{
    if (from + length > text.size())
        return false;
    for (qsizetype i = from; i < from + length; ++i) {
        if (!isDigit(text.at(i)))
            return false;
    }
    return true;
}

// "yyyy-MM-dd", optionally followed by "T" or a space and "HH:mm", ":ss", ".zzz…" and anything
// after (a zone designator, ignored: the clock time is the one written). Read directly: parsing
// through QDateTime would look up the local zone for every value of a long list.
Parts parse(QStringView text)
{
    // Blanks around the value are ignored, so a padded stored text parses like a bare one.
    text = text.trimmed();
    Parts parts;
    if (text.size() < 10 || !digitsAt(text, 0, 4) || text.at(4) != u'-' || !digitsAt(text, 5, 2)
        || text.at(7) != u'-' || !digitsAt(text, 8, 2))
        return parts;
    const QDate date(number(text, 0, 4), number(text, 5, 2), number(text, 8, 2));
    // A day the calendar lacks (month 13, or day 31 of a 30-day month) is no date. So is a text
    // whose eleventh character is another digit, as with a longer number.
    if (!date.isValid() || (text.size() > 10 && isDigit(text.at(10))))
        return parts;
    parts.date = date;
    // A time needs at least hour and minute after a "T" or a space; otherwise the date stands
    // alone and whatever follows is ignored.
    if (text.size() >= 16 && (text.at(10) == u'T' || text.at(10) == u' ') && digitsAt(text, 11, 2)
        && text.at(13) == u':' && digitsAt(text, 14, 2)) {
        int seconds = 0;
        int milliseconds = 0;
        if (text.size() >= 19 && text.at(16) == u':' && digitsAt(text, 17, 2)) {
            seconds = number(text, 17, 2);
            // Either a dot or a comma starts the fraction, and only its first three digits are
            // read, so ".1234" reads as 123.
            if (text.size() >= 21 && (text.at(19) == u'.' || text.at(19) == u',') && isDigit(text.at(20))) {
                qsizetype end = 20;
                while (end < text.size() && end < 23 && isDigit(text.at(end)))
                    ++end;
                milliseconds = number(text, 20, end - 20);
                // The digits read are scaled to milliseconds: ".5" reads 5 and becomes 50, then
                // 500; ".25" becomes 250.
                for (qsizetype i = end - 20; i < 3; ++i)
                    milliseconds *= 10;
            }
        }
        parts.time = QTime(number(text, 11, 2), number(text, 14, 2), seconds, milliseconds);
    }
    return parts;
}

QString textOf(const QDate &date, const QTime &time)
{
    // A time of 00:00:00 counts as midnight whatever its milliseconds, and an invalid time gives
    // the day alone; any other time keeps its seconds but loses its milliseconds.
    if (!time.isValid() || (time.hour() == 0 && time.minute() == 0 && time.second() == 0))
        return SqlDate::dateText(date);
    return SqlDate::dateText(date) + u' ' + time.toString(u"HH:mm:ss"_s);
}

} // namespace

namespace SqlDate {

QString dateText(const QDate &date)
{
    return date.toString(u"yyyy-MM-dd"_s);
}

QString dateTimeText(const QDateTime &dateTime)
{
    return textOf(dateTime.date(), dateTime.time());
}

QVariant bindable(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        // An invalid date binds as a null QVariant of string type, that is SQL NULL, never as an
        // empty text.
        return date.isValid() ? QVariant(dateText(date)) : QVariant(QMetaType(QMetaType::QString));
    }
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        return dateTime.isValid() ? QVariant(dateTimeText(dateTime)) : QVariant(QMetaType(QMetaType::QString));
    }
    default:
        return value;
    }
}

// QDate and QDateTime values pass through, a text goes through parse(), and any other type, such
// as a number, is no date.
QDate date(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    if (value.typeId() != QMetaType::QString)
        return {};
    return parse(value.toString()).date;
}

QDateTime dateTime(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() != QMetaType::QString)
        return {};
    const Parts parts = parse(value.toString());
    if (!parts.date.isValid())
        return {};
    // A text without a readable clock time reads as midnight, as a QDate does.
    return QDateTime(parts.date, parts.time.isValid() ? parts.time : QTime(0, 0));
}

QString normalized(const QString &text)
{
    const Parts parts = parse(text);
    // Texts that hold no date, an empty one included, come back unchanged, so rewriteTexts() can
    // compare the result with its input to find the work left.
    if (!parts.date.isValid())
        return text;
    return textOf(parts.date, parts.time);
}

bool rewriteTexts(const Database &database, const QString &table, const QStringList &columns, QString *error)
{
    // Only the embedded database keeps dates as text, so any other kind succeeds at once.
    if (database.kind() != Database::Kind::Sqlite)
        return true;
    for (const QString &column : columns) {
        // The texts of a day and a clock time with seconds ("2026-12-14T10:30:00.000"), which is what
        // earlier versions wrote, are rewritten in one statement as normalized() would (the date, and
        // " HH:mm:ss" unless midnight; anything after the seconds is dropped). One value at a time took
        // minutes on a company's years of rows.
        const QString c = column;
        // True only for a text value with a four-digit year other than 0000 and a day that
        // SQLite's date() reproduces unchanged (month 02 day 30 fails). Hour must be below 24, and
        // minute and second below 60. coalesce turns a NULL test into false, so such rows are left
        // to the second pass.
        const QString wellFormed = u"coalesce(typeof("_s + c + u") = 'text' and "_s + c
            + u" glob '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9][T ][0-9][0-9]:[0-9][0-9]:[0-9][0-9]*'"
              " and substr("_s
            + c + u", 1, 4) <> '0000' and date(julianday(substr("_s + c + u", 1, 10))) = substr("_s + c
            + u", 1, 10) and substr("_s + c + u", 12, 2) < '24' and substr("_s + c
            + u", 15, 2) < '60' and substr("_s + c + u", 18, 2) < '60', 0)"_s;
        // Touches only rows that would change: those with a "T" separator, with anything after the
        // seconds, or with a midnight time that collapses to the day.
        if (!Sql::execute(database,
                u"update "_s + table + u" set "_s + c + u" = case when substr("_s + c
                    + u", 12, 8) = '00:00:00' then substr("_s + c + u", 1, 10) else substr("_s + c
                    + u", 1, 10) || ' ' || substr("_s + c + u", 12, 8) end where "_s + wellFormed
                    + u" and (substr("_s + c + u", 11, 1) = 'T' or length("_s + c + u") > 19 or substr("_s + c
                    + u", 12, 8) = '00:00:00')"_s,
                {}, error))
            return false;
        // Any other text (no seconds, blanks around it) one distinct value at a time: there are few.
        QSqlQuery query(database.sql());
        // Picks the texts the first pass left that are longer than a bare day. normalized()
        // returns any it cannot read unchanged, and those are skipped below.
        if (!Sql::exec(query,
                u"select distinct "_s + c + u" from "_s + table + u" where typeof("_s + c
                    + u") = 'text' and length("_s + c + u") > 10 and not "_s + wellFormed,
                {}, error))
            return false;
        // Every value is read and the query finished before any update runs, so no update changes
        // the table under an open cursor.
        QStringList texts;
        while (query.next())
            texts.append(query.value(0).toString());
        if (!Sql::readToEnd(query, error))
            return false;
        query.finish();
        for (const QString &text : std::as_const(texts)) {
            const QString one = normalized(text);
            // One update rewrites every row that holds that exact text, which is why distinct
            // values suffice.
            if (one != text
                && !Sql::execute(database,
                    u"update "_s + table + u" set "_s + c + u" = ? where "_s + c + u" = ?"_s, { one, text },
                    error))
                return false;
        }
    }
    return true;
}

} // namespace SqlDate
