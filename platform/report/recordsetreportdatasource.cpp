#include "platform/report/recordsetreportdatasource.h"

#include "platform/db/recordset.h"

using namespace Qt::StringLiterals;

namespace {

// Rows read by their keys in one go while printing a list read page by page.
constexpr int s_chunk = 500;

} // namespace

RecordsetReportDataSource::RecordsetReportDataSource(const Recordset *recordset, const QStringList &leading)
    : m_recordset(recordset)
    , m_leading(leading)
{
}

RecordsetReportDataSource::~RecordsetReportDataSource() = default;

bool RecordsetReportDataSource::open()
{
    m_error.clear();
    m_columns.clear();
    m_next = 0;
    m_order.clear();
    m_chunk.clear();
    m_chunkStart = 0;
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
    m_paged = m_recordset->isPaged();
    if (m_paged) {
        m_order = m_recordset->orderedRows(m_leading, &m_error);
        if (!m_error.isEmpty())
            return false;
    }
    return true;
}

bool RecordsetReportDataSource::next(QVariantList *row)
{
    if (!m_recordset) {
        if (m_error.isEmpty() && !m_columns.isEmpty())
            m_error = u"the recordset was closed while the report read it"_s;
        return false;
    }
    if (m_paged) {
        if (m_next >= m_order.size())
            return false;
        if (m_next >= m_chunkStart + m_chunk.size()) {
            m_chunkStart = m_next;
            m_chunk = m_recordset->rowsAt(m_order.mid(m_next, s_chunk), &m_error);
            if (m_chunk.isEmpty())
                return false;
        }
        *row = m_chunk.at(m_next - m_chunkStart);
        row->resize(m_columns.size());
        ++m_next;
        return true;
    }
    if (m_columns.isEmpty() || m_next >= m_recordset->recordCount())
        return false;
    row->resize(m_columns.size());
    for (qsizetype column = 0; column < m_columns.size(); ++column)
        (*row)[column] = m_recordset->valueAt(m_next, int(column));
    ++m_next;
    return true;
}
