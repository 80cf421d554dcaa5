#include "platform/xls/xlssharedstrings.h"

#include "platform/xls/xlsrecordbuffer.h"

#include <QList>

#include <algorithm>

namespace {
constexpr quint16 RecordSst = 0x00FC;
constexpr quint16 RecordContinue = 0x003C;
constexpr quint16 RecordExtSst = 0x00FF;

// Excel reads EXTSST buckets of at least eight strings; capping the bucket count keeps the record
// well inside one record.
constexpr qsizetype MinBucketSize = 8;
constexpr qsizetype MaxBuckets = 128;
// Character count and flag byte: never split from the string's first character.
constexpr int StringHeaderSize = 3;
}

quint32 XlsSharedStrings::add(const QString &text)
{
    const auto found = m_index.constFind(text);
    if (found != m_index.constEnd())
        return *found;
    const auto index = quint32(m_strings.size());
    m_strings.append(text);
    m_index.insert(text, index);
    return index;
}

void XlsSharedStrings::write(XlsRecordBuffer &out, quint32 references) const
{
    const qsizetype bucketSize = std::max(MinBucketSize, (m_strings.size() + MaxBuckets - 1) / MaxBuckets);
    struct Bucket
    {
        quint32 streamPosition;
        quint16 offsetInRecord;
    };
    QList<Bucket> buckets;

    out.beginRecord(RecordSst);
    qint64 recordStart = out.size() - 4;
    out.appendU32(references);
    out.appendU32(quint32(m_strings.size()));

    auto continueRecord = [&out, &recordStart] {
        out.endRecord();
        recordStart = out.size();
        out.beginRecord(RecordContinue);
    };

    for (qsizetype i = 0; i < m_strings.size(); ++i) {
        const QString &text = m_strings.at(i);
        const bool wide = !XlsRecordBuffer::fitsLatin1(text);
        const int charSize = wide ? 2 : 1;
        const int flag = wide ? 0x01 : 0x00;

        // A string starts in a record with room for its header and its first character.
        if (out.recordSpace() < StringHeaderSize + (text.isEmpty() ? 0 : charSize))
            continueRecord();
        if (i % bucketSize == 0)
            buckets.append({ quint32(out.size()), quint16(out.size() - recordStart) });

        out.appendU16(quint16(text.size()));
        out.appendU8(quint8(flag));
        qsizetype written = 0;
        while (written < text.size()) {
            const qsizetype fit = std::min<qsizetype>(text.size() - written, out.recordSpace() / charSize);
            if (fit == 0) {
                // The rest goes on in a CONTINUE record that restates how its characters are stored.
                continueRecord();
                out.appendU8(quint8(flag));
                continue;
            }
            out.appendCharacters(text, written, fit, wide);
            written += fit;
        }
    }
    out.endRecord();

    out.beginRecord(RecordExtSst);
    out.appendU16(quint16(bucketSize));
    for (const Bucket &bucket : std::as_const(buckets)) {
        out.appendU32(bucket.streamPosition);
        out.appendU16(bucket.offsetInRecord);
        out.appendU16(0);
    }
    out.endRecord();
}
