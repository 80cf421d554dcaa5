#pragma once

#include "platform/report/reportdatasource.h"

#include <QPointer>


class Recordset;

// The rows a window's recordset holds, as the window shows them (pending and held changes
// included, rows deleted in held mode left out), read from the first to the last, or for a list
// read page by page in the order of leading columns (then the list's own). Reading never moves
// the recordset's current record and never writes a pending change. The recordset must stay alive
// while the report runs; one closed or destroyed before open() gives an error. A list read page by
// page is read a page's worth at a time, its rows by their keys: what prints is the list shown,
// whatever colleagues wrote since it was opened.
class RecordsetReportDataSource : public ReportDataSource
{
public:
    explicit RecordsetReportDataSource(const Recordset *recordset, const QStringList &leading = {});
    ~RecordsetReportDataSource() override;

    bool open() override;
    QStringList columnNames() const override { return m_columns; }
    bool next(QVariantList *row) override;
    QString errorString() const override { return m_error; }

private:
    QPointer<const Recordset> m_recordset;
    QStringList m_columns;
    QStringList m_leading;
    bool m_paged = false;
    QList<int> m_order; // paged: the rows' indexes in the order printed
    QList<QVariantList> m_chunk; // paged: the rows read ahead, from m_chunkStart on
    qsizetype m_chunkStart = 0;
    int m_next = 0;
    QString m_error;
};
