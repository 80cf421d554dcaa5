/*
 * Lays the text of a rendered report onto worksheet cells. Renderer first clusters the left edges
 * of text items from every page into shared columns. Then, page by page, it clusters tops into
 * rows, maps each item to a row and column, joins items that land on one cell, and writes row
 * heights, cells and merges. A running row counter links the pages, and sheetRow() splits it into
 * sheets of XlsWorkbook::MaxRows, each created with the planned column widths, so planColumns()
 * must run before any page. write() renders into a fresh workbook, gives it a sheet if it has
 * none, and saves it.
 */
#include "platform/report/reportxlsexporter.h"

#include "platform/report/reportvalueformatter.h"
#include "platform/xls/xlsworkbook.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Edges closer than this (about two screen pixels) are one edge: layouts place a caption and its
// field by hand and are rarely exact to the twip.
constexpr int s_edgeTolerance = 30;
constexpr int s_minimumColumnWidth = 60;

// The starts of the clusters of sorted, distinct values: a cluster begins at its first value and
// takes the values within `tolerance` of that start.
std::vector<int> clusterStarts(const std::vector<int> &sorted, int tolerance)
{
    // A cluster is measured from its start, not chained value to value: {100, 120, 135, 200} at
    // tolerance 30 gives starts {100, 135, 200}, since 135 lies 35 past 100.
    std::vector<int> starts;
    for (const int value : sorted) {
        if (starts.empty() || value - starts.back() > tolerance)
            starts.push_back(value);
    }
    return starts;
}

// The cluster a value falls into: the last start at or before it.
int clusterOf(const std::vector<int> &starts, int value)
{
    // upper_bound finds the first start past the value, and the one before it is the cluster. With
    // starts {100, 135, 200}, 130 maps to 0 and 135 to 1.
    const auto it = std::upper_bound(starts.cbegin(), starts.cend(), value);
    return it == starts.cbegin() ? 0 : int(it - starts.cbegin()) - 1;
}

// The Excel number format under which `value` shows as `text` does, or nothing when the printed
// text is not that number (a handler's own text, a currency word in the format...).
std::optional<QString> numberFormatFor(const QString &text, double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    QString digits = text.trimmed();
    const bool percent = digits.endsWith(u'%');
    if (percent)
        digits.chop(1);
    const bool grouped = digits.contains(u',');
    digits.remove(u',');
    bool ok = false;
    const double printed = digits.toDouble(&ok);
    if (!ok || digits.isEmpty() || digits.contains(u'e', Qt::CaseInsensitive) || !std::isfinite(printed))
        return std::nullopt;
    const qsizetype point = digits.indexOf(u'.');
    const int decimals = point < 0 ? 0 : int(digits.size() - point - 1);
    const double shown = percent ? value * 100.0 : value;
    // Allows half a unit in the last printed place plus a small relative margin. "12.5%" for 0.125
    // reads 12.5, within 0.05 of 12.5, and gives "0.0%"; "1,234.50" for 1234.5 gives "#,##0.00".
    const double slack = 0.5 * std::pow(10.0, -decimals) + 1e-9 * std::max(1.0, std::fabs(shown));
    if (std::fabs(printed - shown) > slack)
        return std::nullopt;
    QString format = grouped ? u"#,##0"_s : u"0"_s;
    if (decimals > 0)
        format += u'.' + QString(decimals, u'0');
    if (percent)
        format += u'%';
    return format;
}

XlsCellFormat cellFormat(const ReportItem &item, const QString &numberFormat)
{
    XlsCellFormat format;
    if (!item.font.family.isEmpty())
        format.fontName = item.font.family.left(31);
    // A missing or non-positive size becomes 10 points, and the result is clamped to 1..409.
    format.fontHeightPoints
        = std::clamp(item.font.pointSize > 0 ? double(item.font.pointSize) : 10.0, 1.0, 409.0);
    format.bold = item.font.bold;
    format.italic = item.font.italic;
    format.underline = item.font.underline;
    // Black and invalid colours leave fontColour unset; other colours keep only their red, green
    // and blue bytes.
    if (item.foreground.isValid() && item.foreground.rgb() != QColor(Qt::black).rgb())
        format.fontColour = quint32(item.foreground.rgb() & 0xFFFFFF);
    // HCenter is tested before Right, and anything else becomes left.
    if (item.alignment & Qt::AlignHCenter)
        format.horizontalAlignment = XlsHorizontalAlignment::Center;
    else if (item.alignment & Qt::AlignRight)
        format.horizontalAlignment = XlsHorizontalAlignment::Right;
    else
        format.horizontalAlignment = XlsHorizontalAlignment::Left;
    if (item.alignment & Qt::AlignVCenter)
        format.verticalAlignment = XlsVerticalAlignment::Center;
    else if (item.alignment & Qt::AlignBottom)
        format.verticalAlignment = XlsVerticalAlignment::Bottom;
    else
        format.verticalAlignment = XlsVerticalAlignment::Top;
    format.wrap = item.wrap || item.text.contains(u'\n');
    format.numberFormat = numberFormat;
    return format;
}

QString formatKey(const XlsCellFormat &f)
{
    // Every field cellFormat() sets goes into the key, with the number format last, so equal looks
    // share one workbook format through formatIndex(). An unset colour encodes as -1, distinct
    // from every 24-bit colour.
    return u"%1|%2|%3%4%5|%6|%7|%8|%9|"_s.arg(f.fontName)
               .arg(f.fontHeightPoints)
               .arg(int(f.bold))
               .arg(int(f.italic))
               .arg(int(f.underline))
               .arg(f.fontColour ? qint64(*f.fontColour) : -1)
               .arg(int(f.horizontalAlignment))
               .arg(int(f.verticalAlignment))
               .arg(int(f.wrap))
        + f.numberFormat;
}

// One cell to be: where it goes, what it holds and the item that gave it its look.
struct Cell
{
    int row = 0; // within the page
    int column = 0;
    // Points into the document's page items, so the document must outlive the rendering.
    const ReportItem *item = nullptr;
    QString text;
    // Set only when the printed text reads as the raw number; the cell is then written as a number
    // under numberFormat.
    std::optional<double> number;
    QString numberFormat;
    int right = 0; // the item's right edge, twips
};

class Renderer
{
public:
    Renderer(const ReportDocument &document, XlsWorkbook &workbook)
        : m_document(document)
        , m_workbook(workbook)
    {
    }

    bool run()
    {
        if (m_document.pages.isEmpty())
            return true;
        // Columns are planned once for the whole document, so every page and every sheet share
        // them.
        planColumns();
        for (const ReportPage &page : m_document.pages) {
            if (!renderPage(page))
                return false;
        }
        return true;
    }

    QString error() const { return m_error; }

private:
    static bool hasCell(const ReportItem &item)
    {
        return item.kind == ReportItemKind::Text && !item.text.isEmpty();
    }

    void planColumns()
    {
        std::vector<int> lefts;
        int rightmost = 0;
        for (const ReportPage &page : m_document.pages) {
            for (const ReportItem &item : page.items) {
                if (!hasCell(item))
                    continue;
                lefts.push_back(item.rect.left());
                rightmost = std::max(rightmost, item.rect.left() + item.rect.width());
            }
        }
        std::sort(lefts.begin(), lefts.end());
        lefts.erase(std::unique(lefts.begin(), lefts.end()), lefts.end());
        int tolerance = s_edgeTolerance;
        m_columnStarts = clusterStarts(lefts, tolerance);
        // Doubling the tolerance (30, 60, 120...) joins nearby edges until the columns fit the
        // sheet's limit.
        while (int(m_columnStarts.size()) > XlsWorkbook::MaxColumns) {
            tolerance *= 2;
            m_columnStarts = clusterStarts(lefts, tolerance);
        }
        m_columnWidths.clear();
        for (size_t c = 0; c < m_columnStarts.size(); ++c) {
            // A column runs to the next start; the last one runs to the rightmost right edge of
            // any text item.
            const int end = c + 1 < m_columnStarts.size() ? m_columnStarts[c + 1] : rightmost;
            m_columnWidths.push_back(std::max(s_minimumColumnWidth, end - m_columnStarts[c]));
        }
    }

    // The sheet and its row for the next row of the rendering, starting a sheet when one is full.
    bool sheetRow(int *sheet, int *row)
    {
        // m_nextRow counts rows across all pages; its quotient by MaxRows picks the sheet, and its
        // remainder the row.
        const int index = int(m_nextRow / XlsWorkbook::MaxRows);
        // The first call always adds a sheet, even to a workbook that already has some, so
        // rendering starts on a sheet of its own. Later calls add sheets until the needed one
        // exists.
        while (m_workbook.sheetCount() <= m_firstSheet + index || m_firstSheet < 0) {
            QString name;
            // Names start at SheetN, with N one past the current count, skipping names already
            // taken.
            int number = m_workbook.sheetCount() + 1;
            do {
                name = u"Sheet%1"_s.arg(number++);
            } while (m_workbook.hasSheet(name));
            const int added = m_workbook.addSheet(name);
            if (added < 0)
                return fail();
            if (m_firstSheet < 0)
                m_firstSheet = added;
            for (size_t c = 0; c < m_columnWidths.size(); ++c) {
                if (!m_workbook.setColumnWidthTwips(added, int(c), m_columnWidths[c]))
                    return fail();
            }
        }
        *sheet = m_firstSheet + index;
        *row = int(m_nextRow % XlsWorkbook::MaxRows);
        return true;
    }

    int formatIndex(const XlsCellFormat &format)
    {
        const QString key = formatKey(format);
        if (const auto it = m_formats.constFind(key); it != m_formats.constEnd())
            return *it;
        const int index = m_workbook.addFormat(format);
        m_formats.insert(key, index);
        return index;
    }

    bool renderPage(const ReportPage &page)
    {
        std::vector<int> tops;
        for (const ReportItem &item : page.items) {
            if (hasCell(item))
                tops.push_back(item.rect.top());
        }
        // A page without text adds no rows, so the next page continues right after the previous
        // one.
        if (tops.empty())
            return true;
        std::sort(tops.begin(), tops.end());
        tops.erase(std::unique(tops.begin(), tops.end()), tops.end());
        // Rows keep the fixed tolerance; only columns widen to fit the limit.
        const std::vector<int> rowStarts = clusterStarts(tops, s_edgeTolerance);
        std::vector<int> rowHeights(rowStarts.size(), 0);

        std::vector<Cell> cells;
        for (const ReportItem &item : page.items) {
            if (!hasCell(item))
                continue;
            Cell cell;
            cell.row = clusterOf(rowStarts, item.rect.top());
            cell.column = clusterOf(m_columnStarts, item.rect.left());
            cell.item = &item;
            cell.text = item.text.left(XlsWorkbook::MaxTextLength);
            cell.right = item.rect.left() + item.rect.width();
            // A number cell needs a numeric raw value whose printed text numberFormatFor()
            // accepts; words a handler printed instead stay text.
            if (ReportValueFormatter::isNumberType(item.value)) {
                if (const auto format = numberFormatFor(item.text, item.value.toDouble())) {
                    cell.number = item.value.toDouble();
                    cell.numberFormat = *format;
                }
            }
            rowHeights[size_t(cell.row)] = std::max(rowHeights[size_t(cell.row)], item.rect.height());
            cells.push_back(cell);
        }
        // The stable sort keeps page order among items of one cell, which is the order their texts
        // are joined in below.
        std::stable_sort(cells.begin(), cells.end(), [](const Cell &a, const Cell &b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        });
        // Two items that land on one cell share it, as text in reading order.
        std::vector<Cell> merged;
        for (Cell &cell : cells) {
            if (!merged.empty() && merged.back().row == cell.row && merged.back().column == cell.column) {
                Cell &into = merged.back();
                // A shared cell becomes text: the number is dropped, the first item's look is
                // kept, and the right edge widens to cover both items.
                into.text = (into.text + u' ' + cell.text).left(XlsWorkbook::MaxTextLength);
                into.number.reset();
                into.numberFormat.clear();
                into.right = std::max(into.right, cell.right);
                continue;
            }
            merged.push_back(std::move(cell));
        }

        const qint64 firstRow = m_nextRow;
        for (size_t r = 0; r < rowStarts.size(); ++r) {
            m_nextRow = firstRow + int(r);
            int sheet = 0;
            int row = 0;
            if (!sheetRow(&sheet, &row))
                return false;
            // A row is as tall as the gap to the next row's top, and the last row of the page
            // takes its tallest item's height. For example, tops {0, 300, 700} give heights 300
            // and 400, then that item height.
            const int height = r + 1 < rowStarts.size() ? rowStarts[r + 1] - rowStarts[r] : rowHeights[r];
            if (!m_workbook.setRowHeight(sheet, row, std::clamp(height, 1, 8192)))
                return fail();
        }
        for (size_t i = 0; i < merged.size(); ++i) {
            const Cell &cell = merged[i];
            // Each cell resolves its sheet again, since a page may cross a sheet boundary.
            m_nextRow = firstRow + cell.row;
            int sheet = 0;
            int row = 0;
            if (!sheetRow(&sheet, &row))
                return false;
            const XlsCellFormat look = cellFormat(*cell.item, cell.numberFormat);
            const int format = formatIndex(look);
            if (format < 0)
                return fail();
            const bool written = cell.number
                ? m_workbook.setNumber(sheet, row, cell.column, *cell.number, format)
                : m_workbook.setCell(sheet, row, cell.column, cell.text, format);
            if (!written)
                return fail();

            // Left-aligned text runs on into the empty cells beside it by itself; anything else
            // (numbers, centred, right-aligned or wrapped text) needs the columns it spans merged.
            if (!cell.number && look.horizontalAlignment == XlsHorizontalAlignment::Left && !look.wrap)
                continue;
            // The merge stops before the next cell of the same row, which the sort places next in
            // merged, or else at the last column.
            const int limit = i + 1 < merged.size() && merged[i + 1].row == cell.row
                ? merged[i + 1].column
                : int(m_columnStarts.size());
            int last = cell.column;
            // A column joins while it starts more than the edge tolerance left of the text's right
            // edge. With a right edge of 2000 and next starts of 1500 and 1980, only the 1500
            // column joins, as 1980 is not below 1970.
            while (last + 1 < limit && m_columnStarts[size_t(last + 1)] < cell.right - s_edgeTolerance)
                ++last;
            if (last > cell.column && !m_workbook.mergeCells(sheet, row, cell.column, row, last))
                return fail();
        }
        // Moves the counter past every row of this page so the next page starts below it.
        m_nextRow = firstRow + int(rowStarts.size());
        return true;
    }

    bool fail()
    {
        m_error = m_workbook.errorString();
        return false;
    }

    const ReportDocument &m_document;
    XlsWorkbook &m_workbook;
    std::vector<int> m_columnStarts;
    std::vector<int> m_columnWidths;
    QHash<QString, int> m_formats;
    int m_firstSheet = -1;
    qint64 m_nextRow = 0;
    QString m_error;
};

} // namespace

bool ReportXlsExporter::render(const ReportDocument &document, XlsWorkbook &workbook, QString *errorString)
{
    Renderer renderer(document, workbook);
    if (renderer.run())
        return true;
    if (errorString)
        *errorString = renderer.error();
    return false;
}

ReportXlsResult ReportXlsExporter::write(
    const ReportDocument &document, const QString &fileName, QString *errorString)
{
    if (document.pages.isEmpty())
        return ReportXlsResult::NoPage;
    XlsWorkbook workbook;
    QString error;
    if (!render(document, workbook, &error)) {
        // Render failures name the file; the later failures pass the workbook's text on as it is.
        if (errorString)
            *errorString = u"cannot export the report to %1: %2"_s.arg(fileName, error);
        return ReportXlsResult::Failed;
    }
    // Pages with no text at all still make a (blank) workbook rather than no file.
    if (workbook.sheetCount() == 0 && workbook.addSheet(u"Sheet1"_s) < 0) {
        if (errorString)
            *errorString = workbook.errorString();
        return ReportXlsResult::Failed;
    }
    if (!workbook.save(fileName, &error)) {
        if (errorString)
            *errorString = error;
        return ReportXlsResult::Failed;
    }
    return ReportXlsResult::Written;
}
