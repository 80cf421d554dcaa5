#pragma once

#include "platform/report/reportdatasource.h"

#include <QPointer>

#include <memory>

class Recordset;
class SqlReportDataSource;

// The rows a window's recordset holds, as the window shows them (pending and held changes
// included, rows deleted in held mode left out), read from the first to the last. Reading never
// moves the recordset's current record and never writes a pending change. The recordset must stay
// alive while the report runs; one closed or destroyed before open() gives an error. A recordset
// read page by page without changes of its own is printed from its statement, in its order, as
// one stream rather than page after page.
class RecordsetReportDataSource : public ReportDataSource
{
public:
    explicit RecordsetReportDataSource(const Recordset *recordset);
    ~RecordsetReportDataSource() override;

    bool open() override;
    QStringList columnNames() const override { return m_columns; }
    bool next(QVariantList *row) override;
    QString errorString() const override { return m_error; }

private:
    QPointer<const Recordset> m_recordset;
    QStringList m_columns;
    std::unique_ptr<SqlReportDataSource> m_stream;
    QList<int> m_streamColumns; // for each column, its place in the stream's rows
    int m_next = 0;
    QString m_error;
};
