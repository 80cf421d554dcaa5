/*
 * open() copies the recordset into a snapshot, reads its rows, sorts them by the leading columns
 * and keeps them for next() to hand out one by one. Without a progress callback the read runs at
 * once on the recordset's database. With one, BackgroundRead runs it and calls the callback as the
 * rows come in. Each open() first clears the rows, the error and the cancelled flag.
 */
#include "platform/report/recordsetreportdatasource.h"

#include "platform/db/backgroundread.h"
#include "platform/db/recordset.h"

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

RecordsetReportDataSource::RecordsetReportDataSource(const Recordset *recordset, const QStringList &leading)
    : m_recordset(recordset)
    , m_leading(leading)
{
}

RecordsetReportDataSource::~RecordsetReportDataSource() = default;

bool RecordsetReportDataSource::open()
{
    m_next = 0;
    m_rows.clear();
    m_error.clear();
    m_cancelled = false;
    if (!m_recordset) {
        m_error = u"the report has no recordset to print"_s;
        return false;
    }
    if (!m_recordset->isOpen()) {
        m_error = u"the recordset to print is not open"_s;
        return false;
    }
    return read();
}

bool RecordsetReportDataSource::read()
{
    // The snapshot is the reading's own: a read abandoned on its thread touches nothing here.
    const auto snapshot = std::make_shared<RecordsetSnapshot>(m_recordset->snapshot());
    m_columns = snapshot->columns();
    const int total = snapshot->listed();
    if (!m_progress) {
        if (!snapshot->read(m_recordset->database(), {}, &m_error))
            return false;
        snapshot->sort(m_leading);
        m_rows = snapshot->takeRows();
        return true;
    }
    struct Shared
    {
        // The reading side writes this and the progress callback on the calling thread reads it,
        // hence the atomic.
        std::atomic_int read = 0;
        bool ok = false;
        QString error;
    };
    const auto shared = std::make_shared<Shared>();
    const QStringList leading = m_leading;
    const bool ended = BackgroundRead::runAndWait(
        m_recordset->database(),
        [snapshot, shared, leading](const Database &db, const BackgroundRead::Poll &poll) {
            shared->ok = snapshot->read(
                db,
                [shared, &poll](int read) {
                    shared->read = read;
                    return poll();
                },
                &shared->error);
            if (shared->ok && poll())
                snapshot->sort(leading);
        },
        [this, shared, total] { return m_progress(shared->read.load(), total); });
    // Counted as a cancel: the wait ended early, the read failed without a message (its poll
    // stopped it), or the final progress call, with read equal to total, returned false.
    if (!ended || (!shared->ok && shared->error.isEmpty()) || !m_progress(total, total)) {
        m_cancelled = true;
        return false;
    }
    if (!shared->ok) {
        m_error = shared->error;
        return false;
    }
    m_rows = snapshot->takeRows();
    return true;
}

bool RecordsetReportDataSource::next(QVariantList *row)
{
    if (m_next >= m_rows.size())
        return false;
    *row = m_rows.at(m_next++);
    // A short row is padded with nulls and a long one is cut to the column count.
    row->resize(m_columns.size());
    return true;
}
