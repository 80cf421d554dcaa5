#pragma once

#include "platform/xls/xlscellformat.h"

#include <QString>

#include <memory>

// An Excel 97-2003 workbook (.xls: BIFF8 inside an OLE2 compound document) built in memory and
// written in one go by save().
//
// Sheets, rows and columns are zero-based. A sheet holds at most MaxRows rows and MaxColumns
// columns; a call outside those limits, on a sheet that does not exist or with an unknown format
// index is refused: it returns false (or -1), changes nothing, and errorString() says why. A caller
// with more rows than a sheet holds continues on another sheet (XlsSheetWriter does that).
//
// Text of any script is stored once in the shared string table; a cell holds text or a number,
// never a formula. Setting a cell again replaces it.
class XlsWorkbook
{
public:
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;
    static constexpr int MaxSheetNameLength = 31;
    // Excel keeps at most this many characters in one cell.
    static constexpr int MaxTextLength = 32767;

    XlsWorkbook();
    ~XlsWorkbook();
    XlsWorkbook(const XlsWorkbook &) = delete;
    XlsWorkbook &operator=(const XlsWorkbook &) = delete;

    // Appends a worksheet and returns its index, or -1 when the name is not a valid sheet name
    // (see isValidSheetName()) or another sheet already has it (Excel compares names without case).
    // The first sheet is the one Excel shows on opening.
    int addSheet(const QString &name);
    int sheetCount() const;
    // The name of sheet `sheet`, or an empty string when there is no such sheet.
    QString sheetName(int sheet) const;
    // Whether a sheet of that name exists, compared without case as Excel does.
    bool hasSheet(const QString &name) const;

    // Whether Excel accepts `name` for a sheet: 1 to 31 characters, none of [ ] : * ? / \, and no
    // apostrophe at either end. On false `why` (when given) says what is wrong.
    static bool isValidSheetName(const QString &name, QString *why = nullptr);

    // Registers a cell format and returns its index for setCell(), setNumber() and setBlank();
    // index 0 is the default format (Arial 10 points, General). An equal format registered before
    // gives the same index. Returns -1 for a font name of more than 31 characters, a font height
    // outside 1 to 409 points, a number format code longer than 255 characters, or when the
    // workbook already holds as many formats, fonts or number formats as Excel 97 reads.
    int addFormat(const XlsCellFormat &format);
    // Number of formats, the default one included: valid indexes are 0 to formatCount() - 1.
    int formatCount() const;

    // Puts text into a cell. An empty text leaves the cell empty (kept as a formatted empty cell
    // when the format is not 0). Refused for text longer than MaxTextLength characters.
    bool setCell(int sheet, int row, int column, const QString &text, int formatIndex = 0);
    // Puts a number into a cell. NaN and infinities have no place in a cell and are refused.
    bool setNumber(int sheet, int row, int column, double value, int formatIndex = 0);
    // An empty cell that still shows its format (borders, fill), as for the covered cells of a
    // merge.
    bool setBlank(int sheet, int row, int column, int formatIndex);

    // Column width in characters as Excel's column width dialog shows it (digits "0" of the
    // default font; Excel's standard width is 8.43). Accepts 0 (hidden) to 255.
    bool setColumnWidth(int sheet, int column, double characters);
    // Column width from a length in twips (1440 an inch), converted as Excel does at 96 dpi for
    // the default font: 15 twips a pixel, 7 pixels a digit and 5 pixels of padding.
    bool setColumnWidthTwips(int sheet, int column, int twips);
    // Row height in twips (20 a point), 0 (hidden) to 8192 (Excel's highest row, 409.6 points).
    bool setRowHeight(int sheet, int row, int twips);

    // Merges the rectangle of cells from (firstRow, firstColumn) to (lastRow, lastColumn),
    // inclusive; Excel shows the top-left cell's contents across it. Refused when the corners are
    // swapped, leave the sheet or the rectangle overlaps a merge made before. A single cell is
    // accepted and needs no merge.
    bool mergeCells(int sheet, int firstRow, int firstColumn, int lastRow, int lastColumn);

    // Why the last refused call above was refused.
    QString errorString() const;

    // Writes the workbook to `path` (replacing a file there) through a temporary file that takes
    // the final name only once everything is written, so a failure never leaves half a file.
    // Returns false with the reason in `error` (when given) when there is no sheet, the workbook is
    // too large for the format or the file cannot be written.
    bool save(const QString &path, QString *error = nullptr) const;

private:
    class Private;
    std::unique_ptr<Private> m_d;
};
