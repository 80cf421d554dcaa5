#pragma once

#include "platform/report/reportdatasource.h"

#include <QPointer>

class Recordset;

// The rows a window's recordset holds, as the window shows them (pending and held changes
// included, rows deleted in held mode left out), read from the first to the last. Reading never
// moves the recordset's current record and never writes a pending change. The recordset must stay
// alive while the report runs; one closed or destroyed before open() gives an error.
class RecordsetReportDataSource : public ReportDataSource
{
public:
    explicit RecordsetReportDataSource(const Recordset *recordset);

    bool open() override;
    QStringList columnNames() const override { return m_columns; }
    bool next(QVariantList *row) override;
    QString errorString() const override { return m_error; }

private:
    QPointer<const Recordset> m_recordset;
    QStringList m_columns;
    int m_next = 0;
    QString m_error;
};
