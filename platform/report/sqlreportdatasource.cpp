/*
 * Runs one SQL statement as a forward-only query and hands its rows out one at a time as variant
 * lists. The constructors only store the connection, statement and values. open() prepares, binds
 * and executes the statement and records the column names, and next() then fills each row in that
 * column order. A failure leaves the driver's error text in m_error.
 */
#include "platform/report/sqlreportdatasource.h"

#include "platform/db/sqldate.h"

#include <QSqlError>
#include <QSqlRecord>

SqlReportDataSource::SqlReportDataSource(const QSqlDatabase &database, const QString &statement,
                                         const QVariantList &values)
    : m_database(database), m_statement(statement), m_values(values)
{
}

SqlReportDataSource::SqlReportDataSource(const QSqlDatabase &database, const QString &statement,
                                         const QVariantMap &namedValues)
    : m_database(database), m_statement(statement), m_namedValues(namedValues)
{
}

bool SqlReportDataSource::open()
{
    // open() may be called again: it clears the error and the columns and builds a fresh query, so
    // the earlier result is dropped.
    m_error.clear();
    m_columns.clear();
    m_query = QSqlQuery(m_database);
    m_query.setForwardOnly(true);
    if (!m_query.prepare(m_statement)) {
        m_error = m_query.lastError().text();
        return false;
    }
    for (qsizetype i = 0; i < m_values.size(); ++i)
        m_query.bindValue(int(i), SqlDate::bindable(m_values.at(i)));
    for (auto it = m_namedValues.cbegin(); it != m_namedValues.cend(); ++it)
        m_query.bindValue(it.key().startsWith(u':') ? it.key() : QLatin1Char(':') + it.key(),
            SqlDate::bindable(it.value()));
    if (!m_query.exec()) {
        m_error = m_query.lastError().text();
        return false;
    }
    const QSqlRecord record = m_query.record();
    for (int i = 0; i < record.count(); ++i)
        m_columns.append(record.fieldName(i));
    return true;
}

bool SqlReportDataSource::next(QVariantList *row)
{
    if (!m_query.isActive())
        return false;
    if (!m_query.next()) {
        // Running out of rows is not an error; only a driver error during the fetch sets m_error.
        if (m_query.lastError().isValid())
            m_error = m_query.lastError().text();
        return false;
    }
    // The row is sized to the column count taken in open(), so one list can be reused across
    // calls.
    row->resize(m_columns.size());
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        (*row)[i] = m_query.value(int(i));
    return true;
}
