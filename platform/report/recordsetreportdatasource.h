#pragma once

#include "platform/report/reportdatasource.h"

#include <QList>
#include <QPointer>

#include <functional>

class Recordset;

// The rows a window's recordset holds, as one set (RecordsetSnapshot): a list read whole as the
// window shows it (pending and held changes included, rows deleted in held mode left out); a list
// read page by page as the rows of its keys with the values the database holds when the print
// reads them, in one statement (rows the recordset holds changed or added as it holds them, rows
// deleted meanwhile left out). Sorted by the leading columns, then in the list's order, so that
// the rows are sorted and grouped by the values they print.
//
// Each open() reads the rows anew (never moving the recordset's current record nor writing a
// pending change). The recordset must be open; one closed or destroyed before gives an error.
class RecordsetReportDataSource : public ReportDataSource
{
public:
    explicit RecordsetReportDataSource(const Recordset *recordset, const QStringList &leading = {});
    ~RecordsetReportDataSource() override;

    // Called on the calling thread now and then while the rows are read, with the rows read so
    // far and the rows the list holds; false cancels the read (open() then fails, wasCancelled()
    // true, errorString() empty). With it, the rows are read on a connection and a thread of their
    // own while the calling thread goes on with its events (the window paints, the operator can
    // cancel); without it, at once on the recordset's connection.
    using Progress = std::function<bool(int read, int total)>;
    void setProgress(Progress progress) { m_progress = std::move(progress); }

    bool open() override;
    QStringList columnNames() const override { return m_columns; }
    bool next(QVariantList *row) override;
    QString errorString() const override { return m_error; }
    qsizetype rowCount() const override { return m_rows.size(); }

    bool wasCancelled() const { return m_cancelled; }
    // The rows the last open() read, in the order they print.
    const QList<QVariantList> &rows() const { return m_rows; }

private:
    bool read();

    QPointer<const Recordset> m_recordset;
    QStringList m_leading;
    Progress m_progress;
    QStringList m_columns;
    QList<QVariantList> m_rows;
    bool m_cancelled = false;
    qsizetype m_next = 0;
    QString m_error;
};
