#include "platform/db/uniquekey.h"

#include "platform/db/sql.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace Sql {

QString keyMatches(const QString &column)
{
    return u"lower(trim("_s + column + u")) = lower(trim(?))"_s;
}

QStringList keysLike(const Database &database, const QString &table, const QString &column,
    const QString &key, const QString &keyColumn, const QVariant &ownKey, QString *error)
{
    const QString wanted = key.trimmed();
    const bool own = ownKey.isValid() && !ownKey.isNull();
    if (own) {
        // A record that keeps its code keeps it, whatever look-alikes were stored before codes were
        // compared this way: only a new or changed code is checked.
        bool ok = false;
        const QVariant stored = scalar(database,
            u"select "_s + column + u" from "_s + table + u" where "_s + keyColumn + u" = ?"_s, { ownKey },
            error, &ok);
        if (!ok)
            return {};
        if (!stored.isNull() && text(stored).trimmed() == wanted)
            return {};
    }
    // The embedded database's lower() folds A-Z only: a code with other letters is looked for by a
    // pattern that takes any character in their place, and the rows found are compared here.
    bool ascii = true;
    for (const QChar c : wanted)
        ascii = ascii && c.unicode() < 0x80;
    QString statement;
    QVariantList values;
    if (database.kind() == Database::Kind::Sqlite && !ascii) {
        QString pattern;
        for (const char32_t c : wanted.toUcs4()) {
            if (c >= 0x80)
                pattern += u'_';
            else if (c == u'%' || c == u'_' || c == u'\\')
                pattern += u'\\' + QChar(char16_t(c));
            else
                pattern += QChar(char16_t(c));
        }
        statement = u"select "_s + column + u" from "_s + table + u" where trim("_s + column
            + u") like ? escape '\\'"_s;
        values.append(pattern);
    } else {
        statement = u"select "_s + column + u" from "_s + table + u" where "_s + keyMatches(column);
        values.append(key);
    }
    // Matching rows hold a code that is not blank: said so, a key that leaves blank codes out (a
    // partial index) answers.
    if (!wanted.isEmpty())
        statement += u" and trim("_s + column + u") <> ''"_s;
    if (own) {
        statement += u" and "_s + keyColumn + u" <> ?"_s;
        values.append(ownKey);
    }
    QString failure;
    const QStringList found = Sql::column(database, statement, values, &failure);
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return {};
    }
    QStringList same;
    const QString folded = wanted.toCaseFolded();
    for (const QString &code : found) {
        if (code.trimmed().toCaseFolded() == folded)
            same.append(code);
    }
    return same;
}

bool keyTaken(const Database &database, const QString &table, const QString &column, const QString &key,
    const QString &keyColumn, const QVariant &ownKey, QString *error)
{
    return !keysLike(database, table, column, key, keyColumn, ownKey, error).isEmpty();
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
