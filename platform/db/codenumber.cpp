/*
 * Proposes the next code for a code table by reading every non-null code of the column in sorted
 * order, taking the serial from the last four characters of the greatest code and adding one, then
 * stepping past codes already present. Serials are zero-padded to at least four digits.
 */
#include "platform/db/codenumber.h"

#include "platform/db/sql.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// The leading decimal digits of a text as a number ("12ab" is 12, "X" is 0).
qint64 leadingNumber(const QString &text)
{
    qint64 n = 0;
    for (const QChar c : text) {
        if (!c.isDigit() || c.unicode() > 0x7f)
            break;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

QString padded(qint64 serial)
{
    QString text = QString::number(serial);
    if (text.size() < 4)
        text.prepend(QString(4 - text.size(), u'0'));
    return text;
}

} // namespace

QString nextSerial(const QString &greatestCode)
{
    // The same step without the lookup: "A0099" gives "0099", then 99, then "0100".
    return padded(leadingNumber(greatestCode.right(4).trimmed()) + 1);
}

QString NextCodeNumber(const QString &table, const QString &column, const QString &prefix, const Database &database,
                       QString *error)
{
    QString message;
    const QStringList codes = Sql::column(database, u"select "_s + column + u" from "_s + table + u" where "_s + column
                                              + u" is not null order by "_s + column,
                                          {}, &message);
    if (!message.isEmpty()) {
        if (error)
            *error = message;
        return {};
    }
    if (codes.isEmpty())
        return prefix + padded(1);

    qint64 serial = leadingNumber(codes.last().right(4).trimmed()) + 1;
    const QSet<QString> taken(codes.cbegin(), codes.cend());
    QString code = prefix + padded(serial);
    // Codes sort as text, so the last code may not hold the largest serial: with P9999 and P10000
    // both present, P9999 sorts last, P10000 is found taken, and P10001 results.
    while (taken.contains(code))
        code = prefix + padded(++serial);
    return code;
}
