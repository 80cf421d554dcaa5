/*
 * Serves rows from an in-memory list. open() rewinds the cursor, next() copies out each row in
 * order, and rowCount() is known at once. Rows added with addRow() after open() are still read.
 */
#pragma once

#include "platform/report/reportdatasource.h"

#include <QList>

// Rows held in memory: a recordset's copy, a test fixture, rows built by code.
class ListReportDataSource : public ReportDataSource
{
public:
    ListReportDataSource() = default;
    ListReportDataSource(const QStringList &columns, const QList<QVariantList> &rows);

    void setColumns(const QStringList &columns) { m_columns = columns; }
    void addRow(const QVariantList &row) { m_rows.append(row); }
    qsizetype rowCount() const override { return m_rows.size(); }

    bool open() override;
    QStringList columnNames() const override { return m_columns; }
    bool next(QVariantList *row) override;
    QString errorString() const override { return {}; }

private:
    QStringList m_columns;
    QList<QVariantList> m_rows;
    // The index of the row next() hands out next; open() resets it to 0.
    qsizetype m_next = 0;
};
