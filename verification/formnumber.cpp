#include "verification/formnumber.h"

#include "platform/db/database.h"

using namespace Qt::StringLiterals;

FormNumber FormNumber::parse(const QString &typed)
{
    FormNumber number;
    number.text = typed.trimmed();
    if (number.text.size() != 9)
        return number;
    number.prefix = number.text.left(3);
    const QString digits = number.text.right(6);
    bool allDigits = true;
    for (const QChar c : digits)
        allDigits = allDigits && c >= u'0' && c <= u'9';
    if (allDigits)
        number.serial = digits.toInt();
    return number;
}

QString FormNumber::serialExpression(const Database &database, const QString &column)
{
    // A serial that is not 6 digits reads as NULL on both databases: SQLite's cast would read a
    // leading number and PostgreSQL's would fail the statement.
    const QString digits = u"substr("_s + column + u", 4, 6)"_s;
    const QString test = database.kind() == Database::Kind::Postgres
        ? digits + u" ~ '^[0-9]{6}$'"_s
        : digits + u" glob '[0-9][0-9][0-9][0-9][0-9][0-9]'"_s;
    return u"(case when length("_s + column + u") = 9 and "_s + test + u" then cast("_s + digits
        + u" as integer) end)"_s;
}

QString FormNumber::prefixExpression(const QString &column)
{
    return u"substr("_s + column + u", 1, 3)"_s;
}
