#include "platform/db/documentnumber.h"

#include "platform/db/sql.h"

#include <QSqlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A longer serial is no number this service gave; reading it would only risk an overflow.
constexpr int SerialDigitLimit = 15;

} // namespace

QString DocumentNumbering::stem(const QDate &date) const
{
    return monthly ? prefix + date.toString(u"yyMM"_s) : prefix;
}

qint64 documentSerial(const QString &key, const QString &stem)
{
    if (!key.startsWith(stem)) // case-sensitive, also where the database's LIKE is not
        return -1;
    const qsizetype length = key.size() - stem.size();
    if (length < 1 || length > SerialDigitLimit)
        return -1;
    qint64 serial = 0;
    for (qsizetype i = stem.size(); i < key.size(); ++i) {
        const QChar c = key.at(i);
        if (c < u'0' || c > u'9')
            return -1;
        serial = serial * 10 + (c.unicode() - u'0');
    }
    return serial;
}

QString documentKey(const QString &stem, qint64 serial, int digits)
{
    return stem + u"%1"_s.arg(serial, digits, 10, QChar(u'0'));
}

QString NextDocumentNumber(
    const DocumentNumbering &numbering, const QDate &date, const Database &database, QString *error)
{
    const QString stem = numbering.stem(date);
    const SqlDialect &dialect = database.dialect();
    QString statement = u"select "_s + numbering.keyColumn + u" from "_s + numbering.table + u" where "_s
        + dialect.startsWithCondition(numbering.keyColumn);
    QVariantList values { SqlDialect::startsWithPattern(stem) };
    if (!numbering.dateColumn.isEmpty()) {
        // Dates bound as dates: compared with a date-time column they take midnight, and the
        // embedded database's date texts sort after the bare date of their own day.
        const QDate first(date.year(), date.month(), 1);
        statement += u" and "_s + numbering.dateColumn + u" >= ? and "_s + numbering.dateColumn + u" < ?"_s;
        values << first << first.addMonths(1);
    }
    QSqlQuery query(database.sql());
    QString message;
    if (!Sql::exec(query, statement, values, &message)) {
        if (error)
            *error = message;
        return {};
    }
    qint64 greatest = 0;
    while (query.next())
        greatest = std::max(greatest, documentSerial(Sql::text(query.value(0)), stem));
    return documentKey(stem, greatest + 1, numbering.serialDigits);
}

NumberedSave saveWithDocumentNumber(const DocumentNumbering &numbering, const QString &number,
    const DocumentSave &save, const Database &database, int attempts)
{
    NumberedSave result;
    result.number = number;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        QString message;
        if (save(result.number, &message)) {
            result.saved = true;
            result.renumbered = result.number != number;
            result.error.clear();
            return result;
        }
        result.error = message;
        // A refused duplicate shows as the number now being stored by someone else; any other
        // failure is reported as it is.
        bool read = false;
        const int taken = Sql::scalar(database,
            u"select count(*) from "_s + numbering.table + u" where "_s + numbering.keyColumn + u" = ?"_s,
            { result.number }, &message, &read)
                              .toInt();
        if (!read || taken == 0)
            return result;
        const QDate today = QDate::currentDate();
        QString next = NextDocumentNumber(numbering, today, database, &message);
        if (next.isEmpty()) {
            result.error = message;
            return result;
        }
        // Never step back: the refused number may lie beyond what the month's query sees (a date
        // range that leaves its document out).
        const QString stem = numbering.stem(today);
        const qint64 refused = documentSerial(result.number, stem);
        if (refused >= documentSerial(next, stem))
            next = documentKey(stem, refused + 1, numbering.serialDigits);
        result.number = next;
    }
    return result;
}
