#include "platform/report/recordsetreportdatasource.h"

#include "platform/db/recordset.h"

using namespace Qt::StringLiterals;

RecordsetReportDataSource::RecordsetReportDataSource(const Recordset *recordset)
    : m_recordset(recordset)
{
}

bool RecordsetReportDataSource::open()
{
    m_error.clear();
    m_columns.clear();
    m_next = 0;
    if (!m_recordset) {
        m_error = u"the report has no recordset to print"_s;
        return false;
    }
    if (!m_recordset->isOpen()) {
        m_error = u"the recordset to print is not open"_s;
        return false;
    }
    for (int column = 0; column < m_recordset->columnCount(); ++column)
        m_columns.append(m_recordset->columnName(column));
    return true;
}

bool RecordsetReportDataSource::next(QVariantList *row)
{
    if (!m_recordset) {
        if (m_error.isEmpty() && !m_columns.isEmpty())
            m_error = u"the recordset was closed while the report read it"_s;
        return false;
    }
    if (m_columns.isEmpty() || m_next >= m_recordset->recordCount())
        return false;
    row->resize(m_columns.size());
    for (qsizetype column = 0; column < m_columns.size(); ++column)
        (*row)[column] = m_recordset->valueAt(m_next, int(column));
    ++m_next;
    return true;
}
