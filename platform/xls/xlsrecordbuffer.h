#pragma once

#include <QByteArray>
#include <QString>

// A BIFF8 record stream under construction: little-endian values inside records framed by their
// type and length. Positions are offsets into this buffer; the workbook adds the buffer's own place
// in the Workbook stream where a record needs an absolute stream position.
class XlsRecordBuffer
{
public:
    // The most data one BIFF8 record may carry; longer contents continue in CONTINUE records.
    static constexpr int MaxRecordData = 8224;

    qint64 size() const { return m_data.size(); }
    const QByteArray &data() const { return m_data; }

    // Opens a record; its length is filled in by endRecord(). Records do not nest.
    void beginRecord(quint16 type);
    void endRecord();
    // Bytes written into the open record so far.
    int recordDataSize() const;
    // Room left in the open record.
    int recordSpace() const { return MaxRecordData - recordDataSize(); }

    void appendU8(quint8 value);
    void appendU16(quint16 value);
    void appendU32(quint32 value);
    void appendDouble(double value);
    void appendZeros(int count);
    // Characters of `text` from `from`, `count` of them, as Latin-1 bytes or as UTF-16LE.
    void appendCharacters(const QString &text, qsizetype from, qsizetype count, bool wide);
    // An XLUnicodeString (16-bit length) or, with shortLength, a ShortXLUnicodeString (8-bit
    // length): length, a flag byte, then the characters, one byte each when they all fit.
    void appendUnicodeString(const QString &text, bool shortLength);

    void patchU16(qint64 position, quint16 value);
    void patchU32(qint64 position, quint32 value);

    // Whether every character of `text` fits into one byte (BIFF's "compressed" strings).
    static bool fitsLatin1(const QString &text);

private:
    QByteArray m_data;
    qint64 m_recordStart = -1;
};
