/*
 * Writes a compound file that holds one named stream. write() sizes each region in sectors and
 * grows the FAT and DIFAT until they also count themselves. It then places the regions in a fixed
 * order: data, mini FAT, directory, FAT, DIFAT. Streams below the cutoff go into the mini stream.
 */
#include "platform/xls/xlscompoundfile.h"

#include "platform/common/devicewrite.h"

#include <QIODevice>
#include <QList>
#include <QtEndian>

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {
constexpr int SectorSize = 512;
constexpr int MiniSectorSize = 64;
// Streams shorter than this are stored in 64-byte mini sectors inside the mini stream, not in
// whole sectors.
constexpr qint64 MiniStreamCutoff = 4096;
constexpr int EntriesPerSector = SectorSize / 4;
constexpr int HeaderDifatSlots = 109;
constexpr int DirectoryEntrySize = 128;

constexpr quint32 FreeSector = 0xFFFFFFFF;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSector = 0xFFFFFFFD;
constexpr quint32 DifatSector = 0xFFFFFFFC;
constexpr quint32 NoStream = 0xFFFFFFFF;

qint64 sectorsFor(qint64 bytes, int sectorSize)
{
    // Rounds up: 1000 bytes in 512-byte sectors gives 2.
    return (bytes + sectorSize - 1) / sectorSize;
}

void put16(QByteArray &buffer, qsizetype offset, quint16 value)
{
    qToLittleEndian(value, buffer.data() + offset);
}

void put32(QByteArray &buffer, qsizetype offset, quint32 value)
{
    qToLittleEndian(value, buffer.data() + offset);
}

// Marks `count` sectors from `first` as one chain in `table`.
void chain(QList<quint32> &table, quint32 first, qint64 count)
{
    // With first 3 and count 2, entry 3 gets 4 and entry 4 gets EndOfChain; a count of 0 writes
    // nothing.
    for (qint64 i = 0; i < count; ++i)
        table[first + i] = i + 1 < count ? quint32(first + i + 1) : EndOfChain;
}

void writeDirectoryEntry(QByteArray &sector, int index, const QString &name, quint8 type, quint32 child,
    quint32 start, quint32 size)
{
    const qsizetype base = qsizetype(index) * DirectoryEntrySize;
    // Written as UTF-16 into a zero-filled buffer, so the terminator is already in place; the
    // 64-byte field holds at most 31 characters.
    for (qsizetype i = 0; i < name.size(); ++i)
        put16(sector, base + 2 * i, name.at(i).unicode());
    // The length is in bytes and includes the terminator: "Root Entry" gives (10 + 1) * 2 = 22.
    put16(sector, base + 64, quint16((name.size() + 1) * 2));
    sector[base + 66] = char(type);
    sector[base + 67] = 1; // black: a tree of one node per level needs no balancing
    put32(sector, base + 68, NoStream);
    put32(sector, base + 72, NoStream);
    put32(sector, base + 76, child);
    put32(sector, base + 116, start);
    put32(sector, base + 120, size);
}
}

bool XlsCompoundFile::write(
    QIODevice &device, const QString &streamName, const QByteArray &stream, QString *error)
{
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (stream.size() > MaxStreamSize)
        return fail(u"the workbook is too large for an .xls file"_s);
    Q_ASSERT(streamName.size() <= 31);

    // For a 1000-byte stream this gives 16 mini sectors and a 1024-byte mini stream in 2 sectors.
    // It also needs one mini FAT sector for the 64 bytes of its 16 entries.
    const bool inMiniStream = stream.size() < MiniStreamCutoff;
    const qint64 miniSectors = inMiniStream ? sectorsFor(stream.size(), MiniSectorSize) : 0;
    const qint64 miniStreamSize = miniSectors * MiniSectorSize;
    // Sectors holding either the stream itself or the mini stream that contains it.
    const qint64 dataSectors
        = inMiniStream ? sectorsFor(miniStreamSize, SectorSize) : sectorsFor(stream.size(), SectorSize);
    const qint64 miniFatSectors = sectorsFor(miniSectors * 4, SectorSize);
    const qint64 directorySectors = 1;

    // The FAT maps every sector including its own, and the DIFAT sectors list the FAT sectors the
    // header has no slot for: grow both until they cover themselves.
    qint64 fatSectors = 0;
    qint64 difatSectors = 0;
    // For that stream, data 2 + mini FAT 1 + directory 1 gives 4 sectors, which need one FAT
    // sector. With that sector added, 5 sectors still need only one, so the loop stops on its
    // second pass.
    for (;;) {
        const qint64 total = dataSectors + miniFatSectors + directorySectors + fatSectors + difatSectors;
        const qint64 neededFat = sectorsFor(total, EntriesPerSector);
        // Each DIFAT sector lists 127 FAT sectors, and its last entry links to the next DIFAT
        // sector.
        const qint64 neededDifat = neededFat > HeaderDifatSlots
            ? sectorsFor(neededFat - HeaderDifatSlots, EntriesPerSector - 1)
            : 0;
        if (neededFat == fatSectors && neededDifat == difatSectors)
            break;
        fatSectors = neededFat;
        difatSectors = neededDifat;
    }

    const auto firstMiniFat = quint32(dataSectors);
    const auto directoryStart = quint32(firstMiniFat + miniFatSectors);
    const auto firstFat = quint32(directoryStart + directorySectors);
    const auto firstDifat = quint32(firstFat + fatSectors);

    QList<quint32> fat(fatSectors * EntriesPerSector, FreeSector);
    // The data chain begins at sector 0, whether it holds the stream itself or the mini stream.
    chain(fat, 0, dataSectors);
    chain(fat, firstMiniFat, miniFatSectors);
    chain(fat, directoryStart, directorySectors);
    for (qint64 i = 0; i < fatSectors; ++i)
        fat[firstFat + i] = FatSector;
    for (qint64 i = 0; i < difatSectors; ++i)
        fat[firstDifat + i] = DifatSector;

    QByteArray header(SectorSize, '\0');
    static const unsigned char signature[8] = { 0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1 };
    std::copy(std::begin(signature), std::end(signature), header.begin());
    put16(header, 0x18, 0x003E); // minor version
    put16(header, 0x1A, 0x0003); // major version 3: 512-byte sectors
    put16(header, 0x1C, 0xFFFE); // little-endian
    put16(header, 0x1E, 9); // sector size 2^9
    put16(header, 0x20, 6); // mini sector size 2^6
    put32(header, 0x2C, quint32(fatSectors));
    put32(header, 0x30, directoryStart);
    put32(header, 0x38, quint32(MiniStreamCutoff));
    put32(header, 0x3C, miniFatSectors > 0 ? firstMiniFat : EndOfChain);
    put32(header, 0x40, quint32(miniFatSectors));
    put32(header, 0x44, difatSectors > 0 ? firstDifat : EndOfChain);
    put32(header, 0x48, quint32(difatSectors));
    // The header lists the first 109 FAT sectors; any more are listed in the DIFAT sectors.
    for (int i = 0; i < HeaderDifatSlots; ++i)
        put32(header, 0x4C + 4 * i, i < fatSectors ? quint32(firstFat + i) : FreeSector);

    QByteArray miniFat(miniFatSectors * SectorSize, '\0');
    {
        QList<quint32> entries(miniFatSectors * EntriesPerSector, FreeSector);
        // The stream fills mini sectors from 0 in one chain. With no mini stream, both counts are
        // 0 and nothing is written.
        chain(entries, 0, miniSectors);
        for (qsizetype i = 0; i < entries.size(); ++i)
            put32(miniFat, 4 * i, entries.at(i));
    }

    QByteArray directory(directorySectors * SectorSize, '\0');
    for (int i = 0; i < SectorSize / DirectoryEntrySize; ++i) {
        // Unused entries still carry "no sibling, no child".
        put32(directory, i * DirectoryEntrySize + 68, NoStream);
        put32(directory, i * DirectoryEntrySize + 72, NoStream);
        put32(directory, i * DirectoryEntrySize + 76, NoStream);
    }
    writeDirectoryEntry(
        directory, 0, u"Root Entry"_s, 5, 1, miniSectors > 0 ? 0 : EndOfChain, quint32(miniStreamSize));
    writeDirectoryEntry(
        directory, 1, streamName, 2, NoStream, stream.isEmpty() ? EndOfChain : 0, quint32(stream.size()));

    QByteArray fatBytes(fatSectors * SectorSize, '\0');
    for (qsizetype i = 0; i < fat.size(); ++i)
        put32(fatBytes, 4 * i, fat.at(i));

    QByteArray difat(difatSectors * SectorSize, '\0');
    for (qint64 s = 0; s < difatSectors; ++s) {
        const qsizetype base = s * SectorSize;
        for (int i = 0; i < EntriesPerSector - 1; ++i) {
            // The first DIFAT sector starts at FAT sector 109, the second at 236.
            const qint64 fatIndex = HeaderDifatSlots + s * (EntriesPerSector - 1) + i;
            put32(difat, base + 4 * i, fatIndex < fatSectors ? quint32(firstFat + fatIndex) : FreeSector);
        }
        put32(difat, base + SectorSize - 4, s + 1 < difatSectors ? quint32(firstDifat + s + 1) : EndOfChain);
    }

    // Fills the data region out to whole sectors. A 1000-byte stream takes 24 bytes of padding,
    // which also completes its 1024-byte mini stream.
    const QByteArray padding(dataSectors * SectorSize - stream.size(), '\0');
    const QByteArray *parts[] = { &header, &stream, &padding, &miniFat, &directory, &fatBytes, &difat };
    for (const QByteArray *part : parts) {
        if (!writeFully(device, *part))
            return fail(device.errorString());
    }
    return true;
}
