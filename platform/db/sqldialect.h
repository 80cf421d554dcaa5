#pragma once

#include <QString>

// What differs between the embedded database (SQLite) and the server (PostgreSQL). Statements
// carry placeholders only; the dialect supplies expressions and type names, never values.
class SqlDialect
{
public:
    virtual ~SqlDialect() = default;

    virtual QString name() const = 0;

    // Maps a portable schema type word (ID, TEXT, MONEY, NUMBER, INT, DATETIME, BOOL) to a column type.
    virtual QString columnType(const QString &word) const = 0;

    // A case-insensitive "contains" test of an expression against one bound pattern made by
    // containsPattern(): "lower(expr) like ? escape '\'".
    QString containsCondition(const QString &expression) const;
    // The pattern for containsCondition(): "%" + text with %, _ and \ escaped, lower-cased + "%".
    // Both patterns keep a NUL character, which the statement then refuses (Sql::nulRefusal()).
    static QString containsPattern(const QString &text);

    // A "starts with" test of an expression against one bound pattern made by startsWithPattern():
    // "expr like ? escape '\'". Case-sensitive on PostgreSQL; SQLite's LIKE ignores the case of
    // ASCII letters, so callers that care compare the case themselves.
    QString startsWithCondition(const QString &expression) const;
    // The pattern for startsWithCondition(): the text with %, _ and \ escaped + "%".
    static QString startsWithPattern(const QString &text);

    // " limit n" (appended to a select).
    QString limit(int rows) const;

    // Integer year, month and day of a date-time expression.
    virtual QString yearOf(const QString &expression) const = 0;
    virtual QString monthOf(const QString &expression) const = 0;
    virtual QString dayOf(const QString &expression) const = 0;
    // The date part of a date-time expression, comparable with a bound QDate.
    virtual QString dateOf(const QString &expression) const = 0;

    // Appended to an insert so that it returns the new row's key; empty where the driver reports it.
    virtual QString returningKey(const QString &keyColumn) const = 0;

    static const SqlDialect &sqlite();
    static const SqlDialect &postgres();
};
