#pragma once

#include <QByteArray>
#include <QIODevice>

// Writes all of data to device. A device that takes only part of a write (a disk that fills up
// part-way) is written to again, so that the failing write sets the device's errorString() to the
// system's reason ("No space left on device") instead of leaving it empty. True when every byte
// was written.
inline bool writeFully(QIODevice &device, const QByteArray &data)
{
    qint64 written = 0;
    while (written < data.size()) {
        const qint64 n = device.write(data.constData() + written, data.size() - written);
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}
