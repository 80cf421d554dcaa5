#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// Writes an OLE2 compound document (Compound File Binary, version 3, 512-byte sectors) that holds
// one stream under the root storage, as an .xls file holds its "Workbook" stream. A stream shorter
// than 4096 bytes lives in the mini stream as the format requires; a long one gets as many FAT
// sectors as it needs, listed past the header's 109 slots in DIFAT sectors.
class XlsCompoundFile
{
public:
    // Largest stream this writer accepts (version 3 keeps sizes in 32 bits; readers treat them as
    // signed).
    static constexpr qint64 MaxStreamSize = 0x7FFF0000;

    // Writes the whole compound document to `device`. `streamName` has at most 31 characters.
    // Returns false with the reason in `error` when the stream is too large or the device fails.
    static bool write(QIODevice &device, const QString &streamName, const QByteArray &stream, QString *error);
};
