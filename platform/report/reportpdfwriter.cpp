/*
 * Renders a ReportDocument to PDF bytes through QPdfWriter, then rewrites the ToUnicode CMaps in
 * those bytes so that radical code points sharing a glyph with an ideograph are extracted as that
 * ideograph. The repair scans each "begincmap" stream, rewrites its bfchar and bfrange lines, and
 * records each change as a byte-range edit to the stream's /Length digits and data. It then
 * rebuilds the xref table with shifted object offsets and writes a new startxref. Any parse
 * surprise returns the PDF unpatched. write() saves toPdf() through QSaveFile.
 */
#include "platform/report/reportpdfwriter.h"

#include "platform/common/devicewrite.h"

#include "platform/report/pagepainter.h"
#include "platform/report/reportfonts.h"

#include <QBuffer>
#include <QFont>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QSaveFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Code points below the CJK Unified Ideographs block (radicals, strokes) that the CJK fonts draw
// with an ideograph's glyph, mapped to that ideograph.
const QHash<char16_t, char16_t> &ideographOfSharedGlyph()
{
    // Built once under the mutex and returned on every later call. built is set before the scan,
    // so a scan that finds no usable font leaves an empty map for good.
    static QMutex mutex;
    static QHash<char16_t, char16_t> map;
    static bool built = false;
    const QMutexLocker locker(&mutex);
    if (built)
        return map;
    built = true;

    // Ideographs 0x4E00..0x9FFF are the targets; the codes 0x2E80..0x4DFF are the candidates that
    // may share their glyphs.
    QString ideographs;
    for (char16_t c = 0x4E00; c <= 0x9FFF; ++c)
        ideographs.append(QChar(c));
    QString lower;
    for (char16_t c = 0x2E80; c < 0x4E00; ++c)
        lower.append(QChar(c));
    // Families are tried in order, and a code mapped by an earlier family is never remapped by a
    // later one.
    QStringList families { ReportFonts::family(u"宋体"_s), ReportFonts::family(u"黑体"_s) };
    for (const QString &fallback : { u"Noto Sans CJK SC"_s, u"Noto Serif CJK SC"_s, u"Noto Sans CJK JP"_s })
        families.append(fallback);
    families.removeDuplicates();
    for (const QString &family : std::as_const(families)) {
        const QRawFont font = QRawFont::fromFont(QFont(family));
        if (!font.isValid())
            continue;
        const QList<quint32> ideographGlyphs = font.glyphIndexesForString(ideographs);
        const QList<quint32> lowerGlyphs = font.glyphIndexesForString(lower);
        // Indexes are paired with characters by position, so a font that does not return one index
        // per character is skipped.
        if (ideographGlyphs.size() != ideographs.size() || lowerGlyphs.size() != lower.size())
            continue;
        // Maps each glyph to the lowest ideograph using it. Glyph 0, the missing glyph, is
        // excluded so unsupported characters are not tied together.
        QHash<quint32, char16_t> firstIdeograph;
        for (qsizetype i = 0; i < ideographGlyphs.size(); ++i) {
            if (ideographGlyphs.at(i) != 0 && !firstIdeograph.contains(ideographGlyphs.at(i)))
                firstIdeograph.insert(ideographGlyphs.at(i), ideographs.at(i).unicode());
        }
        for (qsizetype i = 0; i < lowerGlyphs.size(); ++i) {
            const char16_t code = lower.at(i).unicode();
            if (lowerGlyphs.at(i) == 0 || map.contains(code))
                continue;
            const auto it = firstIdeograph.constFind(lowerGlyphs.at(i));
            if (it != firstIdeograph.constEnd())
                map.insert(code, *it);
        }
    }
    return map;
}

QByteArray hex4(char16_t code)
{
    // Uppercase and padded to four digits, e.g. 0x20 gives "0020" and 0x4E00 gives "4E00".
    return QByteArray::number(code, 16).toUpper().rightJustified(4, '0');
}

// The destination code a glyph should read as; control characters (a space glyph shared with
// the tab) read as a space.
char16_t repaired(char16_t code)
{
    // E.g. a tab, 0x09, reads as 0x20. Code 0 is not included here and goes to the map lookup.
    if (code > 0 && code < 0x20)
        return 0x20;
    // Codes without an entry come back unchanged, e.g. 0x41 stays 0x41.
    return ideographOfSharedGlyph().value(code, code);
}

bool parseHex(const QByteArray &token, uint *value)
{
    // The token must be "<", at least one hex digit, then ">"; "<>" and non-hex content fail.
    if (token.size() < 3 || !token.startsWith('<') || !token.endsWith('>'))
        return false;
    bool ok = false;
    *value = token.mid(1, token.size() - 2).toUInt(&ok, 16);
    return ok;
}

// Rewrites the destinations of a ToUnicode CMap; returns the CMap unchanged when nothing maps.
QByteArray repairCMap(const QByteArray &cmap)
{
    QList<QByteArray> lines = cmap.split('\n');
    // Line-by-line state machine: block says whether the current line lies in a bfchar or bfrange
    // section. Opening lines are matched by their ending because they begin with an entry count.
    enum class Block { None, Char, Range } block = Block::None;
    bool changed = false;
    for (QByteArray &line : lines) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.endsWith("beginbfchar")) {
            block = Block::Char;
            continue;
        }
        if (trimmed.endsWith("beginbfrange")) {
            block = Block::Range;
            continue;
        }
        if (trimmed == "endbfchar" || trimmed == "endbfrange") {
            block = Block::None;
            continue;
        }
        if (block == Block::None)
            continue;
        // Split into <..> tokens and brackets.
        QList<QByteArray> tokens;
        bool bracket = false;
        // Only <..> tokens are kept; other characters are skipped, and bracket records whether the
        // line uses the array form of a range.
        for (qsizetype i = 0; i < trimmed.size();) {
            const char c = trimmed.at(i);
            if (c == '<') {
                const qsizetype end = trimmed.indexOf('>', i);
                // An unterminated token abandons the whole CMap, discarding changes already made
                // to earlier lines.
                if (end < 0)
                    return cmap;
                tokens.append(trimmed.mid(i, end - i + 1));
                i = end + 1;
            } else if (c == '[' || c == ']') {
                bracket = true;
                ++i;
            } else {
                ++i;
            }
        }
        auto mapToken = [](const QByteArray &token) {
            uint code = 0;
            // Six bytes means "<" plus four hex digits, one UTF-16 unit.
            if (token.size() != 6 || !parseHex(token, &code))
                return token; // several code units: a ligature or a surrogate pair, left alone
            return '<' + hex4(repaired(char16_t(code))) + '>';
        };
        QByteArray rebuilt;
        // E.g. "<0003> <2F00>" becomes "<0003> <4E00>" when the font draws U+2F00 with the glyph
        // of U+4E00. Rebuilt lines use single spaces, so spacing differences alone also count as a
        // change below.
        if (block == Block::Char && tokens.size() == 2) {
            rebuilt = tokens.at(0) + ' ' + mapToken(tokens.at(1));
        } else if (block == Block::Range && tokens.size() >= 3 && bracket) {
            rebuilt = tokens.at(0) + ' ' + tokens.at(1) + " [";
            for (qsizetype i = 2; i < tokens.size(); ++i)
                rebuilt += mapToken(tokens.at(i)) + ' ';
            rebuilt += ']';
        } else if (block == Block::Range && tokens.size() == 3) {
            uint first = 0;
            uint last = 0;
            uint destination = 0;
            if (!parseHex(tokens.at(0), &first) || !parseHex(tokens.at(1), &last) || !parseHex(tokens.at(2), &destination)
                || last < first || tokens.at(2).size() != 6)
                continue;
            bool any = false;
            for (uint i = 0; i <= last - first; ++i)
                any = any || repaired(char16_t(destination + i)) != char16_t(destination + i);
            if (!any)
                continue;
            rebuilt = tokens.at(0) + ' ' + tokens.at(1) + " [";
            for (uint i = 0; i <= last - first; ++i)
                rebuilt += '<' + hex4(repaired(char16_t(destination + i))) + "> ";
            rebuilt += ']';
        } else {
            continue;
        }
        if (rebuilt != trimmed) {
            line = rebuilt;
            changed = true;
        }
    }
    // Returning the input itself when nothing changed lets the caller's equality test skip that
    // stream.
    return changed ? lines.join('\n') : cmap;
}

// Replaces bytes [start, end) of the original PDF. Edits are appended in ascending,
// non-overlapping order: the scan moves forward, and each /Length number precedes its data.
struct Edit
{
    qsizetype start;
    qsizetype end; // exclusive
    QByteArray replacement;
};

// Repairs every ToUnicode CMap of a PDF that QPdfWriter wrote, and rewrites the cross-reference
// table for the shifted objects. Anything unexpected leaves the PDF as it was: its pages are
// right either way, only the extracted text would be poorer.
QByteArray repairToUnicode(const QByteArray &pdf)
{
    QList<Edit> edits;
    qsizetype from = 0;
    while (true) {
        const qsizetype cmapAt = pdf.indexOf("begincmap", from);
        if (cmapAt < 0)
            break;
        from = cmapAt + 9;
        // Takes the nearest "stream\n" before the CMap and the nearest "/Length " before that as
        // the same object's. Only a direct decimal length is read.
        const qsizetype streamKeyword = pdf.lastIndexOf("stream\n", cmapAt);
        const qsizetype lengthKey = pdf.lastIndexOf("/Length ", streamKeyword);
        if (streamKeyword < 0 || lengthKey < 0)
            return pdf;
        const qsizetype numberStart = lengthKey + 8;
        qsizetype numberEnd = numberStart;
        while (numberEnd < pdf.size() && std::isdigit(static_cast<unsigned char>(pdf.at(numberEnd))))
            ++numberEnd;
        bool ok = false;
        const qsizetype length = pdf.mid(numberStart, numberEnd - numberStart).toLongLong(&ok);
        const qsizetype dataStart = streamKeyword + 7;
        // The stream must fit in the file and contain the "begincmap" match.
        if (!ok || dataStart + length > pdf.size() || cmapAt >= dataStart + length)
            return pdf;
        const QByteArray data = pdf.mid(dataStart, length);
        const QByteArray fixed = repairCMap(data);
        if (fixed == data)
            continue;
        // Two edits per repaired stream: the length digits and the stream data.
        edits.append({ numberStart, numberEnd, QByteArray::number(fixed.size()) });
        edits.append({ dataStart, dataStart + length, fixed });
    }
    if (edits.isEmpty())
        return pdf;

    // Only a classic xref table is handled: the last startxref must point at "xref".
    const qsizetype startxrefAt = pdf.lastIndexOf("startxref");
    if (startxrefAt < 0)
        return pdf;
    bool ok = false;
    const qsizetype xrefAt = pdf.mid(startxrefAt + 9, 32).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok || pdf.mid(xrefAt, 4) != "xref")
        return pdf;
    // Every edit must precede the table so the rebuilt table can follow the edited body.
    for (const Edit &edit : std::as_const(edits)) {
        if (edit.end > xrefAt)
            return pdf;
    }
    // Adds the size change of every edit ending at or before offset. E.g. replacing 100 bytes at
    // 500..600 with 130 moves offset 1000 to 1030 and leaves offset 400 as it is.
    auto shifted = [&edits](qsizetype offset) {
        qsizetype delta = 0;
        for (const Edit &edit : edits) {
            if (edit.end <= offset)
                delta += edit.replacement.size() - (edit.end - edit.start);
        }
        return offset + delta;
    };

    // The xref table: "xref\n", then sections "first count\n" of 20-byte entries.
    QByteArray xref = "xref\n";
    qsizetype at = xrefAt + 5;
    // Reads subsections, each a "first count" header followed by entries, until "trailer".
    while (at < pdf.size() && !pdf.mid(at).startsWith("trailer")) {
        const qsizetype eol = pdf.indexOf('\n', at);
        if (eol < 0)
            return pdf;
        const QList<QByteArray> header = pdf.mid(at, eol - at).trimmed().split(' ');
        if (header.size() != 2)
            return pdf;
        const int count = header.at(1).toInt(&ok);
        if (!ok)
            return pdf;
        xref += pdf.mid(at, eol - at + 1);
        at = eol + 1;
        for (int i = 0; i < count; ++i) {
            const QByteArray entry = pdf.mid(at, 20);
            if (entry.size() != 20)
                return pdf;
            // Entry layout: 10-digit offset, space, 5-digit generation, space, type at index 17,
            // then 2 end-of-line bytes. Only in-use ("n") entries are shifted; free entries are
            // copied as they are.
            if (entry.at(17) == 'n') {
                const qsizetype offset = entry.left(10).toLongLong(&ok);
                if (!ok)
                    return pdf;
                xref += QByteArray::number(shifted(offset)).rightJustified(10, '0') + entry.mid(10);
            } else {
                xref += entry;
            }
            at += 20;
        }
    }
    // Running off the end without a trailer leaves the PDF unchanged.
    if (at >= pdf.size())
        return pdf;

    QByteArray out;
    out.reserve(pdf.size() + 4096);
    qsizetype copied = 0;
    // Copies the unchanged gaps between edits, which relies on their ascending order.
    for (const Edit &edit : std::as_const(edits)) {
        out += pdf.mid(copied, edit.start - copied);
        out += edit.replacement;
        copied = edit.end;
    }
    out += pdf.mid(copied, xrefAt - copied);
    out += xref;
    QByteArray tail = pdf.mid(at);
    const qsizetype tailStartxref = tail.lastIndexOf("startxref");
    // The trailer is kept up to its last startxref, which is replaced with the shifted table
    // offset and a new %%EOF.
    tail = tail.left(tailStartxref) + "startxref\n" + QByteArray::number(shifted(xrefAt)) + "\n%%EOF\n";
    out += tail;
    return out;
}

} // namespace

QByteArray ReportPdfWriter::toPdf(const ReportDocument &document)
{
    if (document.pages.isEmpty())
        return {};
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(u"Corvane"_s);
        writer.setTitle(document.caption.isEmpty() ? document.layoutName : document.caption);
        // One device unit per twip: the page model's coordinates go straight through.
        writer.setResolution(1440);
        // Twips divided by 20 give points, e.g. 11906 × 16838 twips becomes 595.3 × 841.9 pt.
        // ExactMatch keeps that size instead of a nearby standard one.
        writer.setPageSize(QPageSize(QSizeF(document.pageSize.width() / 20.0, document.pageSize.height() / 20.0),
                                     QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        for (qsizetype i = 0; i < document.pages.size(); ++i) {
            // A new page before every page but the first gives one PDF page per document page.
            if (i > 0)
                writer.newPage();
            // Scale 1.0 because one device unit already equals one twip.
            PagePainter::paint(&painter, document.pages.at(i), 1.0);
        }
        painter.end();
    }
    return repairToUnicode(buffer.data());
}

bool ReportPdfWriter::write(const ReportDocument &document, const QString &fileName, QString *errorString)
{
    // Stores the message only when the caller passed a pointer, and always yields false.
    auto failed = [errorString](const QString &message) {
        if (errorString)
            *errorString = message;
        return false;
    };
    if (document.pages.isEmpty())
        return failed(u"the report has no page"_s);
    const QByteArray pdf = toPdf(document);
    QSaveFile file(fileName);
    // Unbuffered, so that a failing write (a full disk) reports the system's reason; a buffered one
    // fails only in commit(), whose error text no longer says why.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(u"cannot write %1: %2"_s.arg(fileName, file.errorString()));
    // The message is built before cancelWriting() so the failed write's error text is the one
    // reported. Cancelling keeps the partial file from being committed.
    if (!writeFully(file, pdf)) {
        const QString message = u"cannot write %1: %2"_s.arg(fileName, file.errorString());
        file.cancelWriting();
        return failed(message);
    }
    // commit() puts the finished file in place; if it fails, an existing file keeps its old
    // contents.
    if (!file.commit())
        return failed(u"cannot write %1: %2"_s.arg(fileName, file.errorString()));
    return true;
}
