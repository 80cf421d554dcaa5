#include "platform/db/documentnumber.h"

#include "platform/db/sql.h"
#include "platform/db/uniquekey.h"

#include <QSqlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A longer serial is no number this service gave; reading it would only risk an overflow.
constexpr int SerialDigitLimit = 15;

// The first key of the numbering's PostgreSQL advisory locks (the second is the stem's hash), so
// that they never meet the single-key locks of other parts of the program.
constexpr int NumberingLockSpace = 0x4e554d42;

// A hash of the stem that is the same in every process and on every machine (FNV-1a over UTF-8).
qint32 stemHash(const QString &stem)
{
    quint32 hash = 2166136261u;
    for (const char byte : stem.toUtf8()) {
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    return qint32(hash);
}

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

bool lockDocumentNumbering(
    const DocumentNumbering &numbering, const QDate &date, const Database &database, QString *error)
{
    QString message;
    bool ok = false;
    if (database.kind() == Database::Kind::Postgres) {
        QSqlQuery query(database.sql());
        ok = Sql::exec(query, u"select pg_advisory_xact_lock(?, ?)"_s,
                 { NumberingLockSpace, stemHash(numbering.stem(date)) }, &message)
            && query.next();
        if (ok)
            ok = Sql::readToEnd(query, &message);
    } else {
        // A statement that writes takes the write lock even when it changes no row.
        ok = Sql::execute(database,
            u"update "_s + numbering.table + u" set "_s + numbering.keyColumn + u" = "_s + numbering.keyColumn
                + u" where 1 = 0"_s,
            {}, &message);
    }
    if (!ok && error)
        *error = message;
    return ok;
}

bool documentNumberTaken(const DocumentNumbering &numbering, const QString &number, const Database &database,
    bool *taken, QString *error)
{
    // A header's number is unique without regard to case and surrounding blanks, as its key is;
    // lines carry the numbers the program wrote, compared as they are (and by their index).
    QString failure;
    *taken = !Sql::keysLike(
        database, numbering.table, numbering.keyColumn, number, QString(), QVariant(), &failure)
                  .isEmpty();
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return false;
    }
    if (*taken)
        return true;
    QList<QPair<QString, QString>> places;
    if (!numbering.linesTable.isEmpty())
        places.append({ numbering.linesTable, numbering.linesColumn + u" = ?"_s });
    for (const auto &[table, condition] : std::as_const(places)) {
        bool read = false;
        const int count = Sql::scalar(database,
            u"select count(*) from "_s + table + u" where "_s + condition, { number }, error, &read)
                              .toInt();
        if (!read)
            return false;
        if (count > 0) {
            *taken = true;
            return true;
        }
    }
    return true;
}

QString takeDocumentNumber(
    const DocumentNumbering &numbering, const QString &proposed, const Database &database, QString *error)
{
    const QDate today = QDate::currentDate();
    if (!lockDocumentNumbering(numbering, today, database, error))
        return {};
    bool taken = false;
    if (!documentNumberTaken(numbering, proposed, database, &taken, error))
        return {};
    if (!taken)
        return proposed;
    const QString next = NextDocumentNumber(numbering, today, database, error);
    if (next.isEmpty())
        return {};
    // Never step back: the refused number may lie beyond what the month's query sees (a date range
    // that leaves its document out).
    const QString stem = numbering.stem(today);
    qint64 serial = std::max(documentSerial(next, stem), documentSerial(proposed, stem) + 1);
    for (;; ++serial) {
        const QString candidate = documentKey(stem, serial, numbering.serialDigits);
        if (!documentNumberTaken(numbering, candidate, database, &taken, error))
            return {};
        if (!taken)
            return candidate;
    }
}

NumberedSave saveWithDocumentNumber(const DocumentNumbering &numbering, const QString &number,
    const DocumentSave &save, const Database &database, int attempts)
{
    NumberedSave result;
    result.number = number;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        QString message;
        Transaction transaction(database);
        if (!transaction.isActive()) {
            result.error = transaction.error();
            return result;
        }
        const QString taken = takeDocumentNumber(numbering, result.number, database, &message);
        if (taken.isEmpty()) {
            result.error = message;
            return result;
        }
        result.number = taken;
        if (save(result.number, &message)) {
            if (transaction.commit()) {
                result.saved = true;
                result.renumbered = result.number != number;
                result.error.clear();
                return result;
            }
            message = transaction.error();
        }
        transaction.rollback();
        result.error = message;
        // A refused duplicate shows as the number now being stored by someone else; any other
        // failure is reported as it is. The next attempt takes the next free number.
        bool nowTaken = false;
        if (!documentNumberTaken(numbering, result.number, database, &nowTaken, &message) || !nowTaken)
            return result;
    }
    return result;
}
