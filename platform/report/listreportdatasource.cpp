#include "platform/report/listreportdatasource.h"

ListReportDataSource::ListReportDataSource(const QStringList &columns, const QList<QVariantList> &rows)
    : m_columns(columns), m_rows(rows)
{
}

bool ListReportDataSource::open()
{
    m_next = 0;
    return true;
}

bool ListReportDataSource::next(QVariantList *row)
{
    if (m_next >= m_rows.size())
        return false;
    *row = m_rows.at(m_next++);
    // A short row reads as nulls in its missing columns rather than shifting anything.
    while (row->size() < m_columns.size())
        row->append(QVariant());
    return true;
}
