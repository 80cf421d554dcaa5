#include "platform/db/uniquekey.h"

#include "platform/db/sql.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace Sql {

bool keyTaken(const Database &database, const QString &table, const QString &column, const QString &key,
    const QString &keyColumn, const QVariant &ownKey, QString *error)
{
    QString statement
        = u"select count(*) from "_s + table + u" where lower(trim("_s + column + u")) = lower(trim(?))"_s;
    QVariantList values { key };
    if (ownKey.isValid() && !ownKey.isNull()) {
        statement += u" and "_s + keyColumn + u" <> ?"_s;
        values.append(ownKey);
    }
    bool ok = false;
    const int count = scalar(database, statement, values, error, &ok).toInt();
    return ok && count > 0;
}

Refusal refusalOf(const QString &error)
{
    struct Pattern
    {
        Refusal::Kind kind;
        QRegularExpression expression;
    };
    // SQLite: "UNIQUE constraint failed: t.c" or "… failed: index 'name'"; PostgreSQL: "… violates
    // unique constraint \"name\"" and the like.
    static const QList<Pattern> patterns {
        { Refusal::Kind::Unique,
            QRegularExpression(u"UNIQUE constraint failed: (?:index '([^']+)'|([\\w.]+))"_s) },
        { Refusal::Kind::Unique, QRegularExpression(u"unique constraint \"([^\"]+)\""_s) },
        { Refusal::Kind::NotNull, QRegularExpression(u"NOT NULL constraint failed: ([\\w.]+)"_s) },
        { Refusal::Kind::NotNull, QRegularExpression(u"column \"([^\"]+)\".*not-null constraint"_s) },
        { Refusal::Kind::Check, QRegularExpression(u"CHECK constraint failed: (\\S+)"_s) },
        { Refusal::Kind::Check, QRegularExpression(u"check constraint \"([^\"]+)\""_s) },
        { Refusal::Kind::ForeignKey, QRegularExpression(u"FOREIGN KEY constraint failed()"_s) },
        { Refusal::Kind::ForeignKey, QRegularExpression(u"foreign key constraint \"([^\"]+)\""_s) },
        { Refusal::Kind::Busy, QRegularExpression(u"database (?:table )?is locked|database is busy"_s) },
        { Refusal::Kind::Busy,
            QRegularExpression(u"could not obtain lock|deadlock detected|could not serialize access|"
                               "canceling statement due to lock timeout"_s) },
        { Refusal::Kind::OutOfRange,
            QRegularExpression(u"numeric field overflow|out of range for type|integer out of range|"
                               "integer overflow"_s) },
    };
    for (const Pattern &pattern : patterns) {
        const QRegularExpressionMatch match = pattern.expression.match(error);
        if (!match.hasMatch())
            continue;
        Refusal refusal;
        refusal.kind = pattern.kind;
        for (int i = 1; i <= match.lastCapturedIndex(); ++i) {
            if (!match.captured(i).isEmpty()) {
                refusal.name = match.captured(i);
                break;
            }
        }
        return refusal;
    }
    return {};
}

bool Refusal::names(const QString &table, const QString &column) const
{
    const QString index = table + u'_' + column;
    return name.compare(table + u'.' + column, Qt::CaseInsensitive) == 0
        || name.compare(index, Qt::CaseInsensitive) == 0 || name.startsWith(index + u'_', Qt::CaseInsensitive);
}

} // namespace Sql
