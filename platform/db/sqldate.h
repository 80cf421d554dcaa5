#pragma once

#include "platform/db/database.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

// Dates and date-times in the database: one rule for every statement, on both databases and in
// every time zone.
//
// A date is a calendar date, with no time and no zone; a date-time is the wall-clock time the
// operator typed or the workstation's clock gave, with no zone. Both enter a statement as text in
// one form each, "yyyy-MM-dd" for a date and "yyyy-MM-dd HH:mm:ss" for a date-time (to the second):
// the embedded database stores that text as it is; the server reads it into its date or timestamp
// (without time zone) column as the same day and clock time, whatever the zones of the workstation
// and of the server. (The server's driver would send a QDateTime converted to UTC, while the
// columns read back as wall-clock time: every date moved by the workstation's offset, and a
// record's dates never matched what was read.) A date-time at midnight is a date: a value started
// from a QDateTime and one started from a QDate store the same text.
//
// Sql::exec binds every value through bindable(), so every write and every condition follows the
// rule; a statement never formats a date itself.
//
// Reading: the server hands back a QDateTime in local time that holds the stored clock time; the
// embedded database hands back its text. date() and dateTime() read both, and also the texts that
// earlier versions stored ("2026-12-14T00:00:00.000", with or without the milliseconds or a zone
// designator, read as the clock time written). Such texts compare with bound dates as their day
// does (they sort between the day and the next); rewriteTexts() brings them into the one form.
namespace SqlDate {

QString dateText(const QDate &date);
// The date-time's own clock time ("yyyy-MM-dd HH:mm:ss"), or dateText() of its day at midnight.
QString dateTimeText(const QDateTime &dateTime);

// The value as a statement binds it: a QDate or QDateTime as the text above (an invalid one as
// NULL); any other value unchanged.
QVariant bindable(const QVariant &value);

// A stored value (QDate, QDateTime or text in either form) as a date or date-time; invalid when it
// is none. dateTime() gives a date at midnight.
QDate date(const QVariant &value);
QDateTime dateTime(const QVariant &value);

// A stored text in the one form: a text of the earlier form ("2026-12-14T10:30:00.000") or with a
// time of midnight rewritten; any other text returned as it is.
QString normalized(const QString &text);

// Rewrites the texts of the given date columns of a table of the embedded database into the one
// form (nothing to do on the server, whose columns hold typed values). For a schema upgrade.
bool rewriteTexts(const Database &database, const QString &table, const QStringList &columns,
                  QString *error = nullptr);

} // namespace SqlDate
