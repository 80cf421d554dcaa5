#pragma once

#include "platform/db/database.h"

#include <QList>
#include <QSqlQuery>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// Small statement helpers: prepare, bind every value, run, and hand back errors as text the
// windows can show (the driver's description, never the statement or connection details).
namespace Sql {

// Prepares and runs a statement on the database; the query is left positioned before its first row.
// Returns false with *error on failure. On the server a bound text holding a NUL character is
// refused, with nulRefusal() as the error, before anything runs (its texts cannot hold one); the
// embedded database binds it as it is, so that a text stored with one by an earlier version can be
// found, corrected and deleted. Typed text is refused a NUL where it is typed (field binding, line
// grid).
QString nulRefusal();
// The refusal of a code, a number or a document number that holds a control character other than
// NUL (which nulRefusal() answers): a C0 control (BEL, ESC, a tab...), DEL or a C1 control, a
// format character (Unicode category Cf: the bidirectional controls, the zero-width space and
// joiners U+200B to U+200D, the word joiner U+2060, the byte order mark U+FEFF, the soft hyphen
// U+00AD, the tag characters U+E0000 to U+E007F...), the combining grapheme joiner U+034F, the
// Mongolian vowel separator U+180E, or the line and paragraph separators U+2028 and U+2029. They
// are invisible or show as a blank: a code holding one looks like another, or shows reversed. The
// text is read by code point; the message names the first one found. Empty when the text holds
// none. A code is checked before it is trimmed, so that trimming never takes one away unseen.
QString controlCharacterRefusal(const QString &text);
bool exec(QSqlQuery &query, const QString &statement, const QVariantList &values = {}, QString *error = nullptr);

// After a reading loop (while (query.next()) …): false with *error when the rows ended on a read
// error (a damaged page, a lost connection) rather than after the last row. A loop that stops early
// on purpose must not call it.
bool readToEnd(const QSqlQuery &query, QString *error = nullptr);

// Runs a statement that returns no rows. *rowsAffected receives the count when given.
bool execute(const Database &database, const QString &statement, const QVariantList &values = {},
             QString *error = nullptr, int *rowsAffected = nullptr);

// The first column of the first row, or an invalid QVariant when there is no row or on error
// (*ok says which).
QVariant scalar(const Database &database, const QString &statement, const QVariantList &values = {},
                QString *error = nullptr, bool *ok = nullptr);

// Every value of the first column (for the drop-down lists the windows fill). On any error, also
// one met while reading the rows, the list is empty and *error says why.
QStringList column(const Database &database, const QString &statement, const QVariantList &values = {},
                   QString *error = nullptr);

// Every row of a statement, each with all its columns by lower-case name, appended to *rows.
// False with *error when the statement fails or its rows end on a read error.
bool rows(const Database &database, const QString &statement, const QVariantList &values,
          QList<QVariantMap> *rows, QString *error = nullptr);

// A value read as text the way the windows read it: NULL gives an empty string, a yes/no value
// gives "True" or "False", a date or date-time its stored text (SqlDate::dateTimeText) on both
// databases.
QString text(const QVariant &value);

// A yes/no value as the windows read it: granted only when it reads "True" (a boolean true, or 1
// where the database stores yes/no as a number). NULL and anything else read as not granted.
bool flag(const QVariant &value);

} // namespace Sql
