/*
 * Builds BIFF8 records in one growing byte array. beginRecord() writes a type and a zero length,
 * the append calls add little-endian fields after them, and endRecord() patches the length once
 * the contents are complete. m_recordStart marks the open record's header and is -1 between
 * records, so records are written strictly one after another.
 */
#include "platform/xls/xlsrecordbuffer.h"

#include <QtEndian>

#include <cstring>

void XlsRecordBuffer::beginRecord(quint16 type)
{
    Q_ASSERT(m_recordStart < 0);
    m_recordStart = m_data.size();
    appendU16(type);
    appendU16(0);
}

void XlsRecordBuffer::endRecord()
{
    Q_ASSERT(m_recordStart >= 0);
    // The four header bytes do not count toward the length. For example, a record opened at offset
    // 100 that holds 6 bytes of data leaves the buffer at 110, so the length is 110 - 100 - 4 = 6.
    const int length = recordDataSize();
    Q_ASSERT(length <= MaxRecordData);
    patchU16(m_recordStart + 2, quint16(length));
    m_recordStart = -1;
}

int XlsRecordBuffer::recordDataSize() const
{
    return m_recordStart < 0 ? 0 : int(m_data.size() - m_recordStart - 4);
}

void XlsRecordBuffer::appendU8(quint8 value)
{
    m_data.append(char(value));
}

void XlsRecordBuffer::appendU16(quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    m_data.append(bytes, 2);
}

void XlsRecordBuffer::appendU32(quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    m_data.append(bytes, 4);
}

void XlsRecordBuffer::appendDouble(double value)
{
    quint64 bits = 0;
    static_assert(sizeof bits == sizeof value);
    // The double's IEEE 754 bits are copied unchanged and stored least significant byte first,
    // which is how a NUMBER record holds them.
    std::memcpy(&bits, &value, sizeof bits);
    char bytes[8];
    qToLittleEndian(bits, bytes);
    m_data.append(bytes, 8);
}

void XlsRecordBuffer::appendZeros(int count)
{
    m_data.append(count, '\0');
}

void XlsRecordBuffer::appendCharacters(const QString &text, qsizetype from, qsizetype count, bool wide)
{
    const QChar *chars = text.constData() + from;
    if (wide) {
        for (qsizetype i = 0; i < count; ++i)
            appendU16(chars[i].unicode());
    } else {
        for (qsizetype i = 0; i < count; ++i)
            m_data.append(char(chars[i].unicode()));
    }
}

void XlsRecordBuffer::appendUnicodeString(const QString &text, bool shortLength)
{
    const bool wide = !fitsLatin1(text);
    if (shortLength)
        appendU8(quint8(text.size()));
    else
        appendU16(quint16(text.size()));
    // Bit 0 of the flag byte tells a reader whether each character takes two bytes.
    appendU8(wide ? 0x01 : 0x00);
    appendCharacters(text, 0, text.size(), wide);
}

void XlsRecordBuffer::patchU16(qint64 position, quint16 value)
{
    qToLittleEndian(value, m_data.data() + position);
}

void XlsRecordBuffer::patchU32(qint64 position, quint32 value)
{
    qToLittleEndian(value, m_data.data() + position);
}

bool XlsRecordBuffer::fitsLatin1(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}
