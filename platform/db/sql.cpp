#include "platform/db/sql.h"

#include "platform/db/sqldate.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace Sql {

QString nulRefusal()
{
    return u"文字中含有空字符（NUL），请删去后再试。"_s;
}

QString controlCharacterRefusal(const QString &text)
{
    // By code point: the tag characters lie beyond the first plane, as a pair of UTF-16 units.
    // The format characters (zero-width space and joiners, the byte order mark, the word joiner,
    // the soft hyphen, the tags, the bidirectional controls) show nothing; the line and paragraph
    // separators show as blanks that trimming would take away. U+034F and U+180E are named as well,
    // since Unicode has not always put them among the format characters.
    const auto isInvisible = [](char32_t c) {
        return (c > 0 && c < 0x20) || (c >= 0x7f && c <= 0x9f) || c == 0x034f || c == 0x180e || c == 0x2028
            || c == 0x2029 || (c >= 0xe0000 && c <= 0xe007f) || QChar::category(c) == QChar::Other_Format;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        if (isInvisible(c))
            return u"编号中含有看不见的控制字符（U+%1），请删去后再试。"_s.arg(
                QString::number(c, 16).toUpper().rightJustified(4, u'0'));
    }
    return {};
}

bool exec(QSqlQuery &query, const QString &statement, const QVariantList &values, QString *error)
{
    query.setForwardOnly(true);
    // Statements without values run unprepared: the server driver cannot prepare DDL.
    if (values.isEmpty()) {
        if (!query.exec(statement)) {
            if (error)
                *error = Database::errorText(query.lastError(), query.driver());
            return false;
        }
        return true;
    }
    // The server's text cannot hold a NUL, and its driver would cut the statement at it. The embedded
    // database binds it as it is: a text an earlier version stored with one is compared, corrected
    // and deleted as stored (what is typed is refused a NUL where it is typed).
    // A LIKE pattern is refused one on both: SQLite reads a pattern only up to a NUL, so it would
    // look for less than was typed (patterns are made of typed filters only).
    const bool server = query.driver() && query.driver()->dbmsType() == QSqlDriver::PostgreSQL;
    const bool pattern = statement.contains(u" like "_s, Qt::CaseInsensitive);
    for (const QVariant &value : values) {
        if ((server || pattern) && value.typeId() == QMetaType::QString && value.toString().contains(QChar(0))) {
            if (error)
                *error = nulRefusal();
            return false;
        }
    }
    if (!query.prepare(statement)) {
        if (error)
            *error = Database::errorText(query.lastError(), query.driver());
        return false;
    }
    // Dates and date-times by the one rule of both databases (sqldate.h).
    for (const QVariant &value : values)
        query.addBindValue(SqlDate::bindable(value));
    if (!query.exec()) {
        if (error)
            *error = Database::errorText(query.lastError(), query.driver());
        return false;
    }
    return true;
}

bool readToEnd(const QSqlQuery &query, QString *error)
{
    if (!query.lastError().isValid())
        return true;
    if (error)
        *error = Database::errorText(query.lastError(), query.driver());
    return false;
}

bool execute(const Database &database, const QString &statement, const QVariantList &values, QString *error,
             int *rowsAffected)
{
    QSqlQuery query(database.sql());
    if (!exec(query, statement, values, error))
        return false;
    if (rowsAffected)
        *rowsAffected = query.numRowsAffected();
    return true;
}

QVariant scalar(const Database &database, const QString &statement, const QVariantList &values, QString *error,
                bool *ok)
{
    QSqlQuery query(database.sql());
    const bool ran = exec(query, statement, values, error);
    if (ok)
        *ok = ran;
    if (ran && query.next())
        return query.value(0);
    return {};
}

QStringList column(const Database &database, const QString &statement, const QVariantList &values, QString *error)
{
    QStringList result;
    QSqlQuery query(database.sql());
    if (!exec(query, statement, values, error))
        return result;
    while (query.next())
        result.append(text(query.value(0)));
    if (!readToEnd(query, error))
        return {};
    return result;
}

bool rows(const Database &database, const QString &statement, const QVariantList &values,
          QList<QVariantMap> *rows, QString *error)
{
    QSqlQuery query(database.sql());
    if (!exec(query, statement, values, error))
        return false;
    while (query.next()) {
        QVariantMap row;
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i).toLower(), query.value(i));
        rows->append(row);
    }
    return readToEnd(query, error);
}

QString text(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? u"True"_s : u"False"_s;
    // The server hands dates back as date-times: shown as the embedded database stores them
    // ("2026-12-15", or with the clock time when there is one), not as "2026-12-15T00:00:00.000".
    if (value.typeId() == QMetaType::QDateTime)
        return SqlDate::dateTimeText(value.toDateTime());
    if (value.typeId() == QMetaType::QDate)
        return SqlDate::dateText(value.toDate());
    return value.toString();
}

bool flag(const QVariant &value)
{
    if (value.isNull())
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed();
    return text == u"True" || text == u"1";
}

} // namespace Sql
