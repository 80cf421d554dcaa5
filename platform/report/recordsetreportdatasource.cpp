#include "platform/report/recordsetreportdatasource.h"

#include "platform/db/recordset.h"
#include "platform/report/sqlreportdatasource.h"

#include <algorithm>

using namespace Qt::StringLiterals;

RecordsetReportDataSource::RecordsetReportDataSource(const Recordset *recordset)
    : m_recordset(recordset)
{
}

RecordsetReportDataSource::~RecordsetReportDataSource() = default;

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
    m_stream.reset();
    m_streamColumns.clear();
    if (m_recordset->isPaged() && !m_recordset->hasHeldChanges()) {
        m_stream = std::make_unique<SqlReportDataSource>(
            m_recordset->database().sql(), m_recordset->orderedStatement(), m_recordset->sourceValues());
        if (!m_stream->open()) {
            m_error = m_stream->errorString();
            m_stream.reset();
            return false;
        }
        const QStringList streamed = m_stream->columnNames();
        for (const QString &name : std::as_const(m_columns)) {
            const auto at = std::find_if(streamed.cbegin(), streamed.cend(),
                [&name](const QString &s) { return s.compare(name, Qt::CaseInsensitive) == 0; });
            m_streamColumns.append(at == streamed.cend() ? -1 : int(at - streamed.cbegin()));
        }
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
    if (m_stream) {
        QVariantList streamed;
        if (!m_stream->next(&streamed)) {
            m_error = m_stream->errorString();
            return false;
        }
        row->resize(m_columns.size());
        for (qsizetype column = 0; column < m_columns.size(); ++column)
            (*row)[column] = streamed.value(m_streamColumns.at(column));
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
