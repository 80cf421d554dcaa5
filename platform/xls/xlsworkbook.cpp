/*
 * Holds a workbook in memory and writes it as a BIFF8 .xls file. Each format is resolved as it is
 * added into the numbers of an XF record, and its font, number format and colours go into tables
 * kept in Private. Each text cell stores an index into the shared string table. save() writes the
 * globals substream and then every sheet into one XlsRecordBuffer, patching each sheet's position
 * into its BOUNDSHEET record, and hands the buffer to XlsCompoundFile as the "Workbook" stream.
 */
#include "platform/xls/xlsworkbook.h"

#include "platform/xls/xlscompoundfile.h"
#include "platform/xls/xlsrecordbuffer.h"
#include "platform/xls/xlssharedstrings.h"

#include <QDir>
#include <QHash>
#include <QList>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
namespace Record {
// Record type numbers, written into each record header by beginRecord().
constexpr quint16 Bof = 0x0809;
constexpr quint16 Eof = 0x000A;
constexpr quint16 CodePage = 0x0042;
constexpr quint16 Window1 = 0x003D;
constexpr quint16 DateMode = 0x0022;
constexpr quint16 Precision = 0x000E;
constexpr quint16 Font = 0x0031;
constexpr quint16 Format = 0x041E;
constexpr quint16 Xf = 0x00E0;
constexpr quint16 Style = 0x0293;
constexpr quint16 Palette = 0x0092;
constexpr quint16 BoundSheet = 0x0085;
constexpr quint16 Index = 0x020B;
constexpr quint16 PrintHeaders = 0x002A;
constexpr quint16 PrintGridLines = 0x002B;
constexpr quint16 GridSet = 0x0082;
constexpr quint16 Guts = 0x0080;
constexpr quint16 DefaultRowHeight = 0x0225;
constexpr quint16 WsBool = 0x0081;
constexpr quint16 DefColWidth = 0x0055;
constexpr quint16 ColInfo = 0x007D;
constexpr quint16 Dimensions = 0x0200;
constexpr quint16 Row = 0x0208;
constexpr quint16 LabelSst = 0x00FD;
constexpr quint16 Number = 0x0203;
constexpr quint16 Rk = 0x027E;
constexpr quint16 Blank = 0x0201;
constexpr quint16 DbCell = 0x00D7;
constexpr quint16 Window2 = 0x023E;
constexpr quint16 MergedCells = 0x00E5;
}

// BOF field values: the BIFF version and the substream types. Code page 1200 marks the workbook's
// strings as UTF-16.
constexpr quint16 BiffVersion8 = 0x0600;
constexpr quint16 SubstreamGlobals = 0x0005;
constexpr quint16 SubstreamWorksheet = 0x0010;
constexpr quint16 CodePageUtf16 = 1200;

// BIFF reserves XFs 0 to 14 for cell styles; 15 is the default cell format, ours follow.
constexpr int StyleXfCount = 15;
// Format index k is written as XF 15 + k, so the default format 0 is XF 15.
constexpr int DefaultCellXf = 15;
// Excel 97 refuses files with more XF records than about 4000.
constexpr int MaxFormats = 4000 - StyleXfCount;
constexpr int MaxFonts = 500;
// Custom number formats are numbered from 164 up, past the built-in ones; the first custom code is
// 164 and the 200th is 363.
constexpr int FirstCustomNumberFormat = 164;
constexpr int MaxCustomNumberFormats = 200;
constexpr int MaxNumberFormatLength = 255;
constexpr int MaxFontNameLength = 31;

// These stand for "automatic" in the font, pattern and background colour fields and lie outside
// the palette indexes 8 to 63.
constexpr quint16 AutomaticFontColour = 0x7FFF;
constexpr quint16 AutomaticPatternColour = 0x40;
constexpr quint16 AutomaticBackgroundColour = 0x41;
// 255 twips is 12.75 points.
constexpr quint16 DefaultRowHeightTwips = 255;
constexpr int MaxRowHeightTwips = 8192;
constexpr int RowsPerBlock = 32;
// Each range takes 8 bytes after a 2-byte count, so one MERGEDCELLS record holds (8224 - 2) / 8 =
// 1027 ranges.
constexpr int MergesPerRecord = (XlsRecordBuffer::MaxRecordData - 2) / 8;

// Excel sizes columns in 1/256 of the default font's digit width; for Arial 10 at 96 dpi that
// digit is 7 pixels, and a column shows 5 pixels of padding beside its characters.
constexpr double DigitPixels = 7.0;
constexpr double ColumnPaddingPixels = 5.0;
// 1440 twips per inch at 96 pixels per inch gives 15 twips per pixel.
constexpr double TwipsPerPixel = 15.0;

// Excel 97's default colour palette, indexes 8 to 63.
constexpr std::array<quint32, 56> DefaultPalette = {
    0x000000,
    0xFFFFFF,
    0xFF0000,
    0x00FF00,
    0x0000FF,
    0xFFFF00,
    0xFF00FF,
    0x00FFFF,
    0x800000,
    0x008000,
    0x000080,
    0x808000,
    0x800080,
    0x008080,
    0xC0C0C0,
    0x808080,
    0x9999FF,
    0x993366,
    0xFFFFCC,
    0xCCFFFF,
    0x660066,
    0xFF8080,
    0x0066CC,
    0xCCCCFF,
    0x000080,
    0xFF00FF,
    0xFFFF00,
    0x00FFFF,
    0x800080,
    0x800000,
    0x008080,
    0x0000FF,
    0x00CCFF,
    0xCCFFFF,
    0xCCFFCC,
    0xFFFF99,
    0x99CCFF,
    0xFF99CC,
    0xCC99FF,
    0xFFCC99,
    0x3366FF,
    0x33CCCC,
    0x99CC00,
    0xFFCC00,
    0xFF9900,
    0xFF6600,
    0x666699,
    0x969696,
    0x003366,
    0x339966,
    0x003300,
    0x333300,
    0x993300,
    0x993366,
    0x333399,
    0x333333,
};
// Array slot i of the palette is colour index 8 + i; slot 0 is index 8 and slot 55 is index 63.
constexpr int FirstPaletteIndex = 8;
// The first eight palette entries (black, white and the primaries) are never replaced, so a
// border asking for black always gets black.
constexpr int FirstReplaceableSlot = 8;

enum class CellKind : quint8 { Blank, Text, Number };

// One stored cell. string is the shared string index of a Text cell and number the value of a
// Number cell; xf is the XF record number, 15 plus the format index.
struct Cell
{
    quint16 column = 0;
    quint16 xf = DefaultCellXf;
    CellKind kind = CellKind::Blank;
    quint32 string = 0;
    double number = 0.0;
};

// cells is kept sorted by column with no column twice, as putCell() maintains, so writeSheet()
// takes the front and back cells as the row's first and last columns.
struct SheetRow
{
    std::vector<Cell> cells;
    int height = -1; // twips; -1 keeps the default height
};

// All four bounds are inclusive, as MERGEDCELLS stores them.
struct MergedRange
{
    int firstRow;
    int firstColumn;
    int lastRow;
    int lastColumn;
};

// rows is indexed by row number and ends at the last row touched. columnWidths is ordered by
// column so that writeSheet() can join neighbouring columns into one COLINFO.
struct Sheet
{
    QString name;
    std::vector<SheetRow> rows;
    std::map<int, quint16> columnWidths; // 1/256 of a digit; 0 hides the column
    std::vector<MergedRange> merges;
    // The merges that cover each row, so that an overlap check reads only the rows it spans.
    std::unordered_map<int, std::vector<size_t>> mergesByRow;
};

// height is in twips (1/20 point), so 200 is 10 points. colour is a palette index or
// AutomaticFontColour. Equality over all fields lets resolve() reuse a font already in the table.
struct FontKey
{
    QString name;
    quint16 height = 200;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    quint16 colour = AutomaticFontColour;

    bool operator==(const FontKey &other) const = default;
};

// An XlsCellFormat turned into the numbers its XF record holds.
struct ResolvedFormat
{
    quint16 font = 0;
    quint16 numberFormat = 0;
    quint8 alignment = 0;
    quint32 borderLines = 0;
    quint32 borderColoursAndFill = 0;
    quint16 patternColours = 0;
};

// Number format codes Excel knows by a fixed index and does not need spelled out.
int builtInNumberFormat(const QString &code)
{
    static const QHash<QString, int> builtIn = {
        { u"General"_s, 0 },
        { u"0"_s, 1 },
        { u"0.00"_s, 2 },
        { u"#,##0"_s, 3 },
        { u"#,##0.00"_s, 4 },
        { u"0%"_s, 9 },
        { u"0.00%"_s, 10 },
        { u"0.00E+00"_s, 11 },
        { u"@"_s, 49 },
    };
    // An empty code means General (0). A code not in the table gives -1, which resolve() turns
    // into a custom format numbered from 164.
    if (code.isEmpty())
        return 0;
    return builtIn.value(code, -1);
}

// The RK form of `value` when it holds the number exactly: a 30-bit integer, or a double whose
// low 34 bits are zero. Anything else goes into a NUMBER record.
std::optional<quint32> rkValue(double value)
{
    // Negative zero would pass the integer test below and come out as plain 0, losing its sign, so
    // it goes into a NUMBER record.
    if (value == 0.0 && std::signbit(value))
        return std::nullopt;
    constexpr double RkIntegerLimit = 1 << 29;
    // An integer goes into the upper 30 bits with 0x02 marking it as an integer, and bit 0 clear
    // means not divided by 100. For example, 5.0 becomes (5 << 2) | 2 = 22 and -1.0 becomes
    // 0xFFFFFFFE. The range -2^29 to 2^29 - 1 is what 30 signed bits hold.
    if (value == std::floor(value) && value >= -RkIntegerLimit && value < RkIntegerLimit)
        return (quint32(qint32(value)) << 2) | 0x02;
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // Otherwise the RK value is the double's top 32 bits, whose two lowest bits double as the
    // flags and so must be zero. 0.5 has bits 0x3FE0000000000000 and becomes 0x3FE00000, while 1.1
    // has low bits set and needs NUMBER.
    if ((bits & 0x3FFFFFFFFull) == 0)
        return quint32(bits >> 32);
    return std::nullopt;
}

bool isNonAscii(const QString &name)
{
    return std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() > 0x7F; });
}

void writeBof(XlsRecordBuffer &out, quint16 substream)
{
    out.beginRecord(Record::Bof);
    out.appendU16(BiffVersion8);
    out.appendU16(substream);
    out.appendU16(0x0DBB); // build and year of the Excel 97 release files carry
    out.appendU16(0x07CC);
    out.appendU32(0); // file history flags
    out.appendU32(BiffVersion8 >> 8); // lowest BIFF version that can read the file
    out.endRecord();
}

// A record whose only contents are one 16-bit value.
void writeSimple(XlsRecordBuffer &out, quint16 type, quint16 value)
{
    out.beginRecord(type);
    out.appendU16(value);
    out.endRecord();
}

void writeEof(XlsRecordBuffer &out)
{
    out.beginRecord(Record::Eof);
    out.endRecord();
}

// Fields go out in XF record order: font, number format, type and protection, alignment, three
// zero bytes for rotation and indent, the used-attribute flags, then the border and fill words
// resolve() built.
void writeXf(
    XlsRecordBuffer &out, const ResolvedFormat &format, quint16 typeAndProtection, quint8 usedAttributes)
{
    out.beginRecord(Record::Xf);
    out.appendU16(format.font);
    out.appendU16(format.numberFormat);
    out.appendU16(typeAndProtection);
    out.appendU8(format.alignment);
    out.appendU8(0); // rotation
    out.appendU8(0); // indent, shrink, reading order
    out.appendU8(usedAttributes);
    out.appendU32(format.borderLines);
    out.appendU32(format.borderColoursAndFill);
    out.appendU16(format.patternColours);
    out.endRecord();
}
}

// m_formats and m_resolved always grow together, so index k in both means the same format, and
// m_resolved[k] becomes XF 15 + k.
class XlsWorkbook::Private
{
public:
    Private();

    bool refuse(const QString &message);
    bool checkSheet(int sheet);
    bool checkCell(int sheet, int row, int column, int formatIndex);
    void putCell(int sheet, int row, const Cell &cell);
    void removeCell(int sheet, int row, int column);

    quint16 colourIndex(quint32 rgb);
    // The XF contents of `format`, adding its font and number format to the workbook's tables;
    // none (with m_error set and those tables unchanged) when one of them is full.
    std::optional<ResolvedFormat> resolve(const XlsCellFormat &format);

    void writeGlobals(XlsRecordBuffer &out, std::vector<qint64> &sheetOffsetFields) const;
    void writeSheet(XlsRecordBuffer &out, int sheetIndex) const;
    static void writeCell(XlsRecordBuffer &out, int row, const Cell &cell);

    std::vector<Sheet> m_sheets;
    std::vector<XlsCellFormat> m_formats;
    std::vector<ResolvedFormat> m_resolved;
    std::vector<FontKey> m_fonts;
    QStringList m_numberFormats;
    std::array<quint32, 56> m_palette = DefaultPalette;
    // The next palette slot colourIndex() replaces, counting down from the last; once it falls
    // below FirstReplaceableSlot, new colours map to the nearest existing one.
    int m_nextPaletteSlot = int(DefaultPalette.size()) - 1;
    XlsSharedStrings m_strings;
    QString m_error;
};

XlsWorkbook::Private::Private()
{
    // Font 0 is the default font and format 0 the default XlsCellFormat, resolved here so that
    // format index 0 (XF 15) exists before any caller adds a format.
    m_fonts.push_back(FontKey { u"Arial"_s });
    m_formats.push_back(XlsCellFormat());
    m_resolved.push_back(*resolve(m_formats.front()));
}

bool XlsWorkbook::Private::refuse(const QString &message)
{
    m_error = message;
    return false;
}

bool XlsWorkbook::Private::checkSheet(int sheet)
{
    if (sheet < 0 || sheet >= int(m_sheets.size()))
        return refuse(u"there is no sheet %1"_s.arg(sheet));
    return true;
}

bool XlsWorkbook::Private::checkCell(int sheet, int row, int column, int formatIndex)
{
    if (!checkSheet(sheet))
        return false;
    // Every cell, width, height and merge setter passes through here, so a failed check leaves its
    // reason in m_error and the sheet unchanged.
    if (row < 0 || row >= MaxRows)
        return refuse(u"row %1 is outside the sheet (rows 0 to %2)"_s.arg(row).arg(MaxRows - 1));
    if (column < 0 || column >= MaxColumns)
        return refuse(u"column %1 is outside the sheet (columns 0 to %2)"_s.arg(column).arg(MaxColumns - 1));
    if (formatIndex < 0 || formatIndex >= int(m_formats.size()))
        return refuse(u"there is no cell format %1"_s.arg(formatIndex));
    return true;
}

void XlsWorkbook::Private::putCell(int sheet, int row, const Cell &cell)
{
    std::vector<SheetRow> &rows = m_sheets[sheet].rows;
    // Growing the row list adds empty rows with height -1, which writeSheet() skips.
    if (int(rows.size()) <= row)
        rows.resize(row + 1);
    std::vector<Cell> &cells = rows[row].cells;
    // Rows are mostly filled left to right.
    if (cells.empty() || cells.back().column < cell.column) {
        cells.push_back(cell);
        return;
    }
    // A binary search finds the column. An existing cell there is replaced, so a column is never
    // stored twice; otherwise the new cell goes in before the first larger column.
    auto at = std::lower_bound(cells.begin(), cells.end(), cell.column,
        [](const Cell &c, quint16 column) { return c.column < column; });
    if (at != cells.end() && at->column == cell.column)
        *at = cell;
    else
        cells.insert(at, cell);
}

void XlsWorkbook::Private::removeCell(int sheet, int row, int column)
{
    std::vector<SheetRow> &rows = m_sheets[sheet].rows;
    // A row never created holds no cell to remove.
    if (int(rows.size()) <= row)
        return;
    std::vector<Cell> &cells = rows[row].cells;
    auto at = std::lower_bound(cells.begin(), cells.end(), quint16(column),
        [](const Cell &c, quint16 col) { return c.column < col; });
    if (at != cells.end() && at->column == column)
        cells.erase(at);
}

quint16 XlsWorkbook::Private::colourIndex(quint32 rgb)
{
    // Only the low 24 bits, red, green and blue, count.
    rgb &= 0xFFFFFF;
    // An exact match anywhere, default or added, is reused without touching the palette.
    for (size_t i = 0; i < m_palette.size(); ++i) {
        if (m_palette[i] == rgb)
            return quint16(FirstPaletteIndex + i);
    }
    // New colours take slots from 55 downward, so the first gets index 63 and the 48th takes slot
    // 8, index 16; slots 0 to 7 stay as they are.
    if (m_nextPaletteSlot >= FirstReplaceableSlot) {
        const int slot = m_nextPaletteSlot--;
        m_palette[slot] = rgb;
        return quint16(FirstPaletteIndex + slot);
    }
    // The palette is full of our own colours: the nearest one has to do.
    auto distance = [rgb](quint32 other) {
        const int dr = int((rgb >> 16) & 0xFF) - int((other >> 16) & 0xFF);
        const int dg = int((rgb >> 8) & 0xFF) - int((other >> 8) & 0xFF);
        const int db = int(rgb & 0xFF) - int(other & 0xFF);
        return dr * dr + dg * dg + db * db;
    };
    // The search is by squared RGB distance over all 56 slots, and a tie keeps the lower slot.
    size_t best = 0;
    for (size_t i = 1; i < m_palette.size(); ++i) {
        if (distance(m_palette[i]) < distance(m_palette[best]))
            best = i;
    }
    return quint16(FirstPaletteIndex + best);
}

std::optional<ResolvedFormat> XlsWorkbook::Private::resolve(const XlsCellFormat &format)
{
    // Points times 20 give twips: 10 points is 200 and 10.5 points is 210.
    const FontKey font { format.fontName, quint16(std::lround(format.fontHeightPoints * 20)), format.bold,
        format.italic, format.underline,
        format.fontColour ? colourIndex(*format.fontColour) : AutomaticFontColour };
    const auto knownFont = std::find(m_fonts.cbegin(), m_fonts.cend(), font);
    // A font already in the table is reused, so the limit stops only new fonts; the same holds for
    // custom number formats below.
    if (knownFont == m_fonts.cend() && int(m_fonts.size()) >= MaxFonts) {
        refuse(u"the workbook already holds %1 fonts"_s.arg(MaxFonts));
        return std::nullopt;
    }
    int numberFormat = builtInNumberFormat(format.numberFormat);
    qsizetype custom = -1;
    if (numberFormat < 0) {
        custom = m_numberFormats.indexOf(format.numberFormat);
        if (custom < 0 && m_numberFormats.size() >= MaxCustomNumberFormats) {
            refuse(u"the workbook already holds %1 number formats"_s.arg(MaxCustomNumberFormats));
            return std::nullopt;
        }
    }

    ResolvedFormat resolved;
    // For a new font knownFont is the end, so fontPosition is the old table size, the index
    // push_back gives it; position 1 ends up as font 5.
    qsizetype fontPosition = knownFont - m_fonts.cbegin();
    if (knownFont == m_fonts.cend())
        m_fonts.push_back(font);
    // Font records 0 to 3 all repeat the default font, and BIFF has no font number 4.
    resolved.font = quint16(fontPosition == 0 ? 0 : fontPosition + 4);
    if (numberFormat < 0) {
        if (custom < 0) {
            custom = m_numberFormats.size();
            m_numberFormats.append(format.numberFormat);
        }
        // The first custom code becomes 164 and the next distinct one 165; a repeated code keeps
        // its first number.
        numberFormat = FirstCustomNumberFormat + int(custom);
    }
    resolved.numberFormat = quint16(numberFormat);

    quint8 horizontal = 0;
    switch (format.horizontalAlignment) {
    case XlsHorizontalAlignment::General:
        horizontal = 0;
        break;
    case XlsHorizontalAlignment::Left:
        horizontal = 1;
        break;
    case XlsHorizontalAlignment::Center:
        horizontal = 2;
        break;
    case XlsHorizontalAlignment::Right:
        horizontal = 3;
        break;
    }
    // Vertical alignment defaults to bottom (2).
    quint8 vertical = 2;
    switch (format.verticalAlignment) {
    case XlsVerticalAlignment::Top:
        vertical = 0;
        break;
    case XlsVerticalAlignment::Center:
        vertical = 1;
        break;
    case XlsVerticalAlignment::Bottom:
        vertical = 2;
        break;
    }
    // Horizontal alignment takes bits 0 to 2, wrap bit 3 and vertical alignment bits 4 to 6.
    // Centre, wrapped and vertically centred gives 2 | 0x08 | 0x10 = 0x1A.
    resolved.alignment = quint8(horizontal | (format.wrap ? 0x08 : 0) | (vertical << 4));

    constexpr quint32 Thin = 1;
    // Black is always index 8, because slot 0 holds black, is never replaced and is the first slot
    // searched.
    const quint32 black = colourIndex(0x000000);
    // Line styles take four bits per side (left, right, top, bottom from bit 0), and the left and
    // right colours take bits 16 and 23. A thin left border alone gives 1 | 8 << 16 = 0x00080001.
    resolved.borderLines = (format.borderLeft ? Thin : 0) | (format.borderRight ? Thin << 4 : 0)
        | (format.borderTop ? Thin << 8 : 0) | (format.borderBottom ? Thin << 12 : 0)
        | (format.borderLeft ? black << 16 : 0) | (format.borderRight ? black << 23 : 0);
    // The top border colour takes bits 0 to 6 and the bottom colour bits 7 to 13; the fill pattern
    // starts at bit 26.
    resolved.borderColoursAndFill = (format.borderTop ? black : 0) | (format.borderBottom ? black << 7 : 0);
    if (format.fillColour) {
        constexpr quint32 SolidPattern = 1;
        resolved.borderColoursAndFill |= SolidPattern << 26;
        // The pattern word holds the foreground colour in bits 0 to 6 and the background colour in
        // bits 7 to 13; a solid fill shows the foreground.
        resolved.patternColours = quint16(colourIndex(*format.fillColour) | (AutomaticBackgroundColour << 7));
    } else {
        resolved.patternColours = quint16(AutomaticPatternColour | (AutomaticBackgroundColour << 7));
    }
    return resolved;
}

// Records go out in the order BIFF8 globals need: BOF, settings, fonts, number formats, XFs,
// style, palette, BOUNDSHEET, SST and EOF. sheetOffsetFields receives the buffer position of each
// BOUNDSHEET offset field, in sheet order, for save() to patch.
void XlsWorkbook::Private::writeGlobals(XlsRecordBuffer &out, std::vector<qint64> &sheetOffsetFields) const
{
    writeBof(out, SubstreamGlobals);
    writeSimple(out, Record::CodePage, CodePageUtf16);

    out.beginRecord(Record::Window1);
    out.appendU16(360); // window position and size in twips
    out.appendU16(270);
    out.appendU16(14940);
    out.appendU16(9150);
    out.appendU16(0x0038); // horizontal and vertical scroll bars, sheet tabs
    out.appendU16(0); // active sheet
    out.appendU16(0); // first visible tab
    out.appendU16(1); // selected sheets
    out.appendU16(600); // tab bar width, per mille
    out.endRecord();

    writeSimple(out, Record::DateMode, 0); // dates count from 1900
    writeSimple(out, Record::Precision, 1);

    auto writeFont = [&out](const FontKey &font) {
        out.beginRecord(Record::Font);
        out.appendU16(font.height);
        // Besides the weight and underline fields, older readers look at the flag bits for bold
        // (bit 0) and underline (bit 2), as Excel still sets them.
        out.appendU16(
            quint16((font.bold ? 0x0001 : 0) | (font.italic ? 0x0002 : 0) | (font.underline ? 0x0004 : 0)));
        out.appendU16(font.colour);
        out.appendU16(font.bold ? 700 : 400);
        out.appendU16(0); // no superscript or subscript
        out.appendU8(font.underline ? 1 : 0);
        out.appendU8(0); // family: any
        out.appendU8(isNonAscii(font.name) ? 134 : 0); // a font named in Chinese: GB2312
        out.appendU8(0);
        out.appendUnicodeString(font.name, true);
        out.endRecord();
    };
    // Four copies of the default font fill records 0 to 3, and the other fonts follow in table
    // order, matching the numbers resolve() handed out.
    for (int i = 0; i < 4; ++i)
        writeFont(m_fonts.front());
    for (size_t i = 1; i < m_fonts.size(); ++i)
        writeFont(m_fonts[i]);

    // Each custom code is written with the number resolve() gave it, 164 plus its position.
    for (qsizetype i = 0; i < m_numberFormats.size(); ++i) {
        out.beginRecord(Record::Format);
        out.appendU16(quint16(FirstCustomNumberFormat + i));
        out.appendUnicodeString(m_numberFormats.at(i), false);
        out.endRecord();
    }

    // Style XFs: "Normal" first with every attribute valid, then the built-in styles that only
    // name their font.
    constexpr quint16 StyleXf = 0xFFF5; // locked, style, no parent
    for (int i = 0; i < StyleXfCount; ++i)
        writeXf(out, m_resolved.front(), StyleXf, i == 0 ? 0x00 : 0xF4);
    constexpr quint16 CellXf = 0x0001; // locked, parent style 0
    // Cell XFs follow the 15 style XFs in m_resolved order, so format index k lands at XF 15 + k,
    // the number each Cell stores.
    for (size_t i = 0; i < m_resolved.size(); ++i)
        writeXf(out, m_resolved[i], CellXf, i == 0 ? 0x00 : 0xFC);

    out.beginRecord(Record::Style);
    out.appendU16(0x8000); // built-in style on XF 0
    out.appendU8(0); // "Normal"
    out.appendU8(0xFF);
    out.endRecord();

    // PALETTE is written only when colourIndex() replaced a slot, and it lists all 56 entries as
    // red, green, blue and a zero byte.
    if (m_palette != DefaultPalette) {
        out.beginRecord(Record::Palette);
        out.appendU16(quint16(m_palette.size()));
        for (const quint32 rgb : m_palette) {
            out.appendU8(quint8(rgb >> 16));
            out.appendU8(quint8(rgb >> 8));
            out.appendU8(quint8(rgb));
            out.appendU8(0);
        }
        out.endRecord();
    }

    for (const Sheet &sheet : m_sheets) {
        out.beginRecord(Record::BoundSheet);
        // The position of the 32-bit offset field is recorded before it is written.
        sheetOffsetFields.push_back(out.size());
        out.appendU32(0); // the sheet's BOF position, known once the sheets are written
        out.appendU8(0); // visible
        out.appendU8(0); // worksheet
        out.appendUnicodeString(sheet.name, true);
        out.endRecord();
    }

    // SST's first count is every text cell in all sheets; the table itself stores each distinct
    // text once.
    quint32 references = 0;
    for (const Sheet &sheet : m_sheets) {
        for (const SheetRow &row : sheet.rows)
            references += quint32(std::count_if(row.cells.cbegin(), row.cells.cend(),
                [](const Cell &c) { return c.kind == CellKind::Text; }));
    }
    // EXTSST records positions in this buffer, which save() turns into the Workbook stream
    // unchanged.
    m_strings.write(out, references);
    writeEof(out);
}

// Every cell record starts with row, column and XF. BLANK stops there, LABELSST adds the 32-bit
// string index, RK adds the 32-bit RK value and NUMBER adds the 8-byte double.
void XlsWorkbook::Private::writeCell(XlsRecordBuffer &out, int row, const Cell &cell)
{
    std::optional<quint32> rk;
    switch (cell.kind) {
    case CellKind::Blank:
        out.beginRecord(Record::Blank);
        break;
    case CellKind::Text:
        out.beginRecord(Record::LabelSst);
        break;
    case CellKind::Number:
        rk = rkValue(cell.number);
        out.beginRecord(rk ? Record::Rk : Record::Number);
        break;
    }
    out.appendU16(quint16(row));
    out.appendU16(cell.column);
    out.appendU16(cell.xf);
    if (cell.kind == CellKind::Text)
        out.appendU32(cell.string);
    else if (rk)
        out.appendU32(*rk);
    else if (cell.kind == CellKind::Number)
        out.appendDouble(cell.number);
    out.endRecord();
}

void XlsWorkbook::Private::writeSheet(XlsRecordBuffer &out, int sheetIndex) const
{
    const Sheet &sheet = m_sheets[sheetIndex];

    // usedRows lists, in ascending order, the rows with cells or an explicit height; the column
    // range comes from each row's first and last cells.
    std::vector<int> usedRows;
    int firstColumn = MaxColumns;
    int lastColumn = -1;
    for (int r = 0; r < int(sheet.rows.size()); ++r) {
        const SheetRow &row = sheet.rows[r];
        if (row.cells.empty() && row.height < 0)
            continue;
        usedRows.push_back(r);
        if (!row.cells.empty()) {
            firstColumn = std::min<int>(firstColumn, row.cells.front().column);
            lastColumn = std::max<int>(lastColumn, row.cells.back().column);
        }
    }
    const quint32 firstRow = usedRows.empty() ? 0 : quint32(usedRows.front());
    const quint32 rowsEnd = usedRows.empty() ? 0 : quint32(usedRows.back() + 1);
    const quint16 columnsBegin = lastColumn < 0 ? 0 : quint16(firstColumn);
    // With no cells, lastColumn stays -1, so both column bounds become 0.
    const quint16 columnsEnd = quint16(lastColumn + 1);

    // Rows go in blocks of 32 by row number, each block followed by a DBCELL that INDEX points to.
    std::vector<std::pair<size_t, size_t>> blocks; // [begin, end) into usedRows
    // Used rows 0, 5, 31, 32 and 70 give the blocks {0, 5, 31}, {32} and {70}, one per run of 32
    // row numbers that holds any used row.
    for (size_t i = 0; i < usedRows.size();) {
        size_t end = i + 1;
        while (end < usedRows.size() && usedRows[end] / RowsPerBlock == usedRows[i] / RowsPerBlock)
            ++end;
        blocks.emplace_back(i, end);
        i = end;
    }

    writeBof(out, SubstreamWorksheet);

    // INDEX holds a reserved word, the first row, one past the last row, DEFCOLWIDTH's position
    // and one DBCELL position per block; the last two are patched below once known.
    out.beginRecord(Record::Index);
    out.appendU32(0);
    out.appendU32(firstRow);
    out.appendU32(rowsEnd);
    const qint64 defColWidthField = out.size();
    out.appendU32(0);
    const qint64 dbCellFields = out.size();
    out.appendZeros(int(blocks.size() * 4));
    out.endRecord();

    writeSimple(out, Record::PrintHeaders, 0);
    writeSimple(out, Record::PrintGridLines, 0);
    writeSimple(out, Record::GridSet, 1);
    out.beginRecord(Record::Guts);
    out.appendZeros(8);
    out.endRecord();
    out.beginRecord(Record::DefaultRowHeight);
    out.appendU16(0);
    out.appendU16(DefaultRowHeightTwips);
    out.endRecord();
    writeSimple(out, Record::WsBool, 0x04C1); // show outline symbols, summary rows below and right

    out.patchU32(defColWidthField, quint32(out.size()));
    writeSimple(out, Record::DefColWidth, 8);

    for (auto it = sheet.columnWidths.cbegin(); it != sheet.columnWidths.cend();) {
        // Neighbouring columns of one width share a record.
        auto last = it;
        // Widths {2: 2743, 3: 2743, 5: 2743} give one record for columns 2 to 3 and another for
        // column 5, since column 4 breaks the run.
        for (auto next = std::next(it); next != sheet.columnWidths.cend() && next->first == last->first + 1
             && next->second == it->second;
             ++next)
            last = next;
        out.beginRecord(Record::ColInfo);
        out.appendU16(quint16(it->first));
        out.appendU16(quint16(last->first));
        out.appendU16(it->second);
        out.appendU16(DefaultCellXf);
        out.appendU16(it->second == 0 ? 0x0001 : 0x0000); // hidden
        out.appendU16(0);
        out.endRecord();
        it = std::next(last);
    }

    // Same row range as INDEX; the column end is one past the last column.
    out.beginRecord(Record::Dimensions);
    out.appendU32(firstRow);
    out.appendU32(rowsEnd);
    out.appendU16(columnsBegin);
    out.appendU16(columnsEnd);
    out.appendU16(0);
    out.endRecord();

    for (size_t b = 0; b < blocks.size(); ++b) {
        const qint64 firstRowRecord = out.size();
        for (size_t i = blocks[b].first; i < blocks[b].second; ++i) {
            const int r = usedRows[i];
            const SheetRow &row = sheet.rows[r];
            constexpr quint32 AlwaysSet = 0x0100;
            constexpr quint32 HeightSet = 0x0040;
            constexpr quint32 Hidden = 0x0020;
            // The row's default XF, 15, sits in the upper 16 bits next to the flags.
            quint32 flags = AlwaysSet | (quint32(DefaultCellXf) << 16);
            quint16 height = DefaultRowHeightTwips;
            // A height of 0 hides the row, a positive height replaces the default, and -1 keeps
            // it.
            if (row.height == 0)
                flags |= Hidden | HeightSet;
            else if (row.height > 0) {
                flags |= HeightSet;
                height = quint16(row.height);
            }
            out.beginRecord(Record::Row);
            out.appendU16(quint16(r));
            out.appendU16(row.cells.empty() ? 0 : row.cells.front().column);
            // The column bound is one past the last cell.
            out.appendU16(row.cells.empty() ? 0 : quint16(row.cells.back().column + 1));
            out.appendU16(height);
            out.appendU16(0);
            out.appendU16(0);
            out.appendU32(flags);
            out.endRecord();
        }
        std::vector<qint64> cellStarts;
        for (size_t i = blocks[b].first; i < blocks[b].second; ++i) {
            // A row with no cells still gets an entry, equal to the next row's start.
            cellStarts.push_back(out.size());
            const int r = usedRows[i];
            for (const Cell &cell : sheet.rows[r].cells)
                writeCell(out, r, cell);
        }
        const qint64 dbCell = out.size();
        // INDEX slot b receives this block's DBCELL position.
        out.patchU32(dbCellFields + qint64(b) * 4, quint32(dbCell));
        out.beginRecord(Record::DbCell);
        // The first DBCELL field is the distance back from the DBCELL to the block's first ROW
        // record.
        out.appendU32(quint32(dbCell - firstRowRecord));
        constexpr int RowRecordSize = 4 + 16;
        for (size_t i = 0; i < cellStarts.size(); ++i)
            out.appendU16(
                quint16(cellStarts[i] - (i == 0 ? firstRowRecord + RowRecordSize : cellStarts[i - 1])));
        out.endRecord();
    }

    out.beginRecord(Record::Window2);
    // Grid lines, headers, zero values, automatic grid colour, outline symbols; the first sheet is
    // also selected and shown.
    out.appendU16(sheetIndex == 0 ? 0x06B6 : 0x00B6);
    out.appendU16(0); // top row
    out.appendU16(0); // left column
    out.appendU32(AutomaticPatternColour); // grid line colour
    out.appendU16(0); // page break preview zoom: default
    out.appendU16(0); // normal zoom: default
    out.appendU32(0);
    out.endRecord();

    // Merges are split into records of at most 1027 ranges each.
    for (size_t from = 0; from < sheet.merges.size(); from += MergesPerRecord) {
        const size_t to = std::min(sheet.merges.size(), from + MergesPerRecord);
        out.beginRecord(Record::MergedCells);
        out.appendU16(quint16(to - from));
        for (size_t i = from; i < to; ++i) {
            const MergedRange &range = sheet.merges[i];
            out.appendU16(quint16(range.firstRow));
            out.appendU16(quint16(range.lastRow));
            out.appendU16(quint16(range.firstColumn));
            out.appendU16(quint16(range.lastColumn));
        }
        out.endRecord();
    }

    writeEof(out);
}

XlsWorkbook::XlsWorkbook()
    : m_d(std::make_unique<Private>())
{
}

XlsWorkbook::~XlsWorkbook() = default;

bool XlsWorkbook::isValidSheetName(const QString &name, QString *why)
{
    auto invalid = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (name.isEmpty())
        return invalid(u"a sheet name cannot be empty"_s);
    if (name.size() > MaxSheetNameLength)
        return invalid(u"sheet name \"%1\" is longer than %2 characters"_s.arg(name).arg(MaxSheetNameLength));
    // Besides these characters, names that are empty, too long or framed by an apostrophe are
    // refused.
    static const QString forbidden = u"[]:*?/\\"_s;
    for (const QChar c : name) {
        if (forbidden.contains(c))
            return invalid(u"sheet name \"%1\" contains \"%2\""_s.arg(name, c));
    }
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        return invalid(u"sheet name \"%1\" begins or ends with an apostrophe"_s.arg(name));
    return true;
}

int XlsWorkbook::addSheet(const QString &name)
{
    QString why;
    if (!isValidSheetName(name, &why)) {
        m_d->refuse(why);
        return -1;
    }
    // The comparison ignores case, so "Sheet1" and "SHEET1" clash.
    if (hasSheet(name)) {
        m_d->refuse(u"there is already a sheet named \"%1\""_s.arg(name));
        return -1;
    }
    // A new sheet starts with no rows, widths or merges.
    m_d->m_sheets.push_back(Sheet { name, {}, {}, {}, {} });
    return int(m_d->m_sheets.size()) - 1;
}

int XlsWorkbook::sheetCount() const
{
    return int(m_d->m_sheets.size());
}

QString XlsWorkbook::sheetName(int sheet) const
{
    if (sheet < 0 || sheet >= sheetCount())
        return QString();
    return m_d->m_sheets[sheet].name;
}

bool XlsWorkbook::hasSheet(const QString &name) const
{
    return std::any_of(m_d->m_sheets.cbegin(), m_d->m_sheets.cend(),
        [&name](const Sheet &sheet) { return sheet.name.compare(name, Qt::CaseInsensitive) == 0; });
}

int XlsWorkbook::addFormat(const XlsCellFormat &format)
{
    // An identical format returns its existing index before any limit is checked, so reusing a
    // format works even when the tables are full.
    const auto known = std::find(m_d->m_formats.cbegin(), m_d->m_formats.cend(), format);
    if (known != m_d->m_formats.cend())
        return int(known - m_d->m_formats.cbegin());

    auto refuse = [this](const QString &message) {
        m_d->refuse(message);
        return -1;
    };
    if (format.fontName.isEmpty() || format.fontName.size() > MaxFontNameLength)
        return refuse(
            u"font name \"%1\" must have 1 to %2 characters"_s.arg(format.fontName).arg(MaxFontNameLength));
    // The negated test also refuses NaN, which fails both comparisons.
    if (!(format.fontHeightPoints >= 1.0 && format.fontHeightPoints <= 409.0))
        return refuse(u"font height %1 is outside 1 to 409 points"_s.arg(format.fontHeightPoints));
    if (format.numberFormat.size() > MaxNumberFormatLength)
        return refuse(u"number format \"%1\" is longer than %2 characters"_s.arg(format.numberFormat)
                          .arg(MaxNumberFormatLength));
    if (int(m_d->m_formats.size()) >= MaxFormats)
        return refuse(u"the workbook already holds %1 cell formats"_s.arg(MaxFormats));

    // resolve() may fail when the font or number-format table is full; the format is then not
    // added and m_error holds the reason.
    const std::optional<ResolvedFormat> resolved = m_d->resolve(format);
    if (!resolved)
        return -1;
    m_d->m_formats.push_back(format);
    m_d->m_resolved.push_back(*resolved);
    return int(m_d->m_formats.size()) - 1;
}

int XlsWorkbook::formatCount() const
{
    return int(m_d->m_formats.size());
}

bool XlsWorkbook::setCell(int sheet, int row, int column, const QString &text, int formatIndex)
{
    if (!m_d->checkCell(sheet, row, column, formatIndex))
        return false;
    if (text.size() > MaxTextLength)
        return m_d->refuse(
            u"text of %1 characters is longer than a cell holds (%2)"_s.arg(text.size()).arg(MaxTextLength));
    // Empty text under format 0 removes the cell; under another format, a blank cell keeps the
    // format.
    if (text.isEmpty()) {
        if (formatIndex == 0)
            m_d->removeCell(sheet, row, column);
        else
            m_d->putCell(
                sheet, row, Cell { quint16(column), quint16(DefaultCellXf + formatIndex), CellKind::Blank });
        return true;
    }
    // Repeated text gets the index it already has in the shared string table.
    m_d->putCell(sheet, row,
        Cell { quint16(column), quint16(DefaultCellXf + formatIndex), CellKind::Text,
            m_d->m_strings.add(text) });
    return true;
}

bool XlsWorkbook::setNumber(int sheet, int row, int column, double value, int formatIndex)
{
    if (!m_d->checkCell(sheet, row, column, formatIndex))
        return false;
    if (!std::isfinite(value))
        return m_d->refuse(u"a cell cannot hold %1"_s.arg(value));
    m_d->putCell(sheet, row,
        Cell { quint16(column), quint16(DefaultCellXf + formatIndex), CellKind::Number, 0, value });
    return true;
}

bool XlsWorkbook::setBlank(int sheet, int row, int column, int formatIndex)
{
    if (!m_d->checkCell(sheet, row, column, formatIndex))
        return false;
    m_d->putCell(sheet, row, Cell { quint16(column), quint16(DefaultCellXf + formatIndex), CellKind::Blank });
    return true;
}

bool XlsWorkbook::setColumnWidth(int sheet, int column, double characters)
{
    // Row 0 and format 0 always pass, so this checks only the sheet and the column.
    if (!m_d->checkCell(sheet, 0, column, 0))
        return false;
    if (!(characters >= 0.0 && characters <= 255.0))
        return m_d->refuse(u"column width %1 is outside 0 to 255 characters"_s.arg(characters));
    // Excel's width dialog counts characters without the padding its stored width includes.
    const double units
        = characters == 0.0 ? 0.0 : (characters * DigitPixels + ColumnPaddingPixels) / DigitPixels * 256.0;
    m_d->m_sheets[sheet].columnWidths[column] = quint16(std::min(std::lround(units), 0xFFFFl));
    return true;
}

bool XlsWorkbook::setColumnWidthTwips(int sheet, int column, int twips)
{
    if (!m_d->checkCell(sheet, 0, column, 0))
        return false;
    // 1125 twips are 75 pixels, and (75 - 5) / 7 gives 10 characters. A width within the padding,
    // such as 60 twips, is raised to 1/256 of a character so it stays visible, storing 184 units.
    const double pixels = twips / TwipsPerPixel;
    const double characters
        = pixels <= ColumnPaddingPixels ? 0.0 : (pixels - ColumnPaddingPixels) / DigitPixels;
    if (twips < 0 || characters > 255.0)
        return m_d->refuse(u"column width of %1 twips is outside what a column holds"_s.arg(twips));
    return setColumnWidth(sheet, column, twips == 0 ? 0.0 : std::max(characters, 1.0 / 256));
}

bool XlsWorkbook::setRowHeight(int sheet, int row, int twips)
{
    if (!m_d->checkCell(sheet, row, 0, 0))
        return false;
    if (twips < 0 || twips > MaxRowHeightTwips)
        return m_d->refuse(u"row height %1 is outside 0 to %2 twips"_s.arg(twips).arg(MaxRowHeightTwips));
    std::vector<SheetRow> &rows = m_d->m_sheets[sheet].rows;
    // Setting a height creates the row, so writeSheet() writes it even without cells.
    if (int(rows.size()) <= row)
        rows.resize(row + 1);
    rows[row].height = twips;
    return true;
}

bool XlsWorkbook::mergeCells(int sheet, int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    // Both corners must be inside the sheet before the range is looked at.
    if (!m_d->checkCell(sheet, firstRow, firstColumn, 0) || !m_d->checkCell(sheet, lastRow, lastColumn, 0))
        return false;
    if (lastRow < firstRow || lastColumn < firstColumn)
        return m_d->refuse(u"merge from row %1, column %2 to row %3, column %4 is empty"_s.arg(firstRow)
                               .arg(firstColumn)
                               .arg(lastRow)
                               .arg(lastColumn));
    // A single cell is accepted but not stored, as there is nothing to merge.
    if (firstRow == lastRow && firstColumn == lastColumn)
        return true;
    Sheet &target = m_d->m_sheets[sheet];
    // Only merges listed for rows in this range are compared. An existing merge of rows 2 to 4 and
    // columns 1 to 3 refuses a new one of rows 4 to 6 and columns 3 to 5, since row 4 has both and
    // column 3 overlaps.
    for (int row = firstRow; row <= lastRow; ++row) {
        const auto covering = target.mergesByRow.find(row);
        if (covering == target.mergesByRow.end())
            continue;
        for (const size_t index : covering->second) {
            const MergedRange &other = target.merges[index];
            if (firstColumn <= other.lastColumn && other.firstColumn <= lastColumn)
                return m_d->refuse(
                    u"merge from row %1, column %2 overlaps the merge from row %3, column %4"_s.arg(firstRow)
                        .arg(firstColumn)
                        .arg(other.firstRow)
                        .arg(other.firstColumn));
        }
    }
    target.merges.push_back({ firstRow, firstColumn, lastRow, lastColumn });
    // Each row of the range records the new merge's position in merges.
    for (int row = firstRow; row <= lastRow; ++row)
        target.mergesByRow[row].push_back(target.merges.size() - 1);
    return true;
}

QString XlsWorkbook::errorString() const
{
    return m_d->m_error;
}

bool XlsWorkbook::save(const QString &path, QString *error) const
{
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (m_d->m_sheets.empty())
        return fail(u"the workbook has no sheet"_s);

    // Sheets follow the globals in one buffer, so its positions are the Workbook stream positions
    // that BOUNDSHEET, INDEX, DBCELL and EXTSST record.
    XlsRecordBuffer stream;
    std::vector<qint64> sheetOffsetFields;
    m_d->writeGlobals(stream, sheetOffsetFields);
    for (int i = 0; i < sheetCount(); ++i) {
        // Writing stops once the buffer passes the limit, so an oversized workbook fails without
        // writing every sheet, and each patched position is below the limit and fits in 32 bits.
        if (stream.size() > XlsCompoundFile::MaxStreamSize)
            break;
        // BOUNDSHEET i receives the position where sheet i's BOF begins.
        stream.patchU32(sheetOffsetFields[i], quint32(stream.size()));
        m_d->writeSheet(stream, i);
    }
    if (stream.size() > XlsCompoundFile::MaxStreamSize)
        return fail(u"the workbook is too large for an .xls file"_s);

    const QString shownPath = QDir::toNativeSeparators(path);
    // QSaveFile writes to a temporary file and replaces the file at path only on commit(), so a
    // failed save leaves any existing file as it was.
    QSaveFile file(path);
    // Unbuffered, so that a failing write (a full disk) reports the system's reason; a buffered one
    // fails only in commit(), whose error text no longer says why.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(u"cannot write %1: %2"_s.arg(shownPath, file.errorString()));
    QString writeError;
    if (!XlsCompoundFile::write(file, u"Workbook"_s, stream.data(), &writeError)) {
        file.cancelWriting();
        return fail(u"cannot write %1: %2"_s.arg(shownPath, writeError));
    }
    if (!file.commit())
        return fail(u"cannot write %1: %2"_s.arg(shownPath, file.errorString()));
    return true;
}
