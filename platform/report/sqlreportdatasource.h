#pragma once

#include "platform/report/reportdatasource.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantMap>

// The rows of one SELECT statement with its values bound as parameters: positional ("?", bound
// in order from a list) or named (":name", from a map). The statement runs on open(), forward
// only.
class SqlReportDataSource : public ReportDataSource
{
public:
    SqlReportDataSource(const QSqlDatabase &database, const QString &statement, const QVariantList &values = {});
    SqlReportDataSource(const QSqlDatabase &database, const QString &statement, const QVariantMap &namedValues);

    bool open() override;
    QStringList columnNames() const override { return m_columns; }
    bool next(QVariantList *row) override;
    QString errorString() const override { return m_error; }

private:
    QSqlDatabase m_database;
    QString m_statement;
    QVariantList m_values;
    QVariantMap m_namedValues;
    QSqlQuery m_query;
    QStringList m_columns;
    QString m_error;
};
