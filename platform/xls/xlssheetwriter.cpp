/*
 * Feeds rows of QVariant values into an XlsWorkbook, checking a whole row against the workbook's
 * limits before storing any of it. The first appendRow() calls startSheet(), and so does each
 * later row that finds the current sheet at XlsWorkbook::MaxRows. startSheet() adds a sheet under
 * the next free numbered name and applies the column widths and header set so far. m_nextRow is
 * the row the next values go to within the current sheet.
 */
#include "platform/xls/xlssheetwriter.h"

#include "platform/xls/xlsworkbook.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// Only these integer and floating-point types count as numbers; a bool or a string of digits is
// written as text.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}
}

XlsSheetWriter::XlsSheetWriter(XlsWorkbook &workbook, const QString &baseName)
    : m_workbook(workbook)
    , m_baseName(baseName)
{
}

void XlsSheetWriter::setHeader(const QStringList &titles, int formatIndex)
{
    m_header = titles;
    m_headerFormat = formatIndex;
}

void XlsSheetWriter::setColumnFormats(const QList<int> &formatIndexes)
{
    m_columnFormats = formatIndexes;
}

void XlsSheetWriter::setColumnWidths(const QList<double> &characters)
{
    m_columnWidths = characters;
}

bool XlsSheetWriter::refuse(const QString &message)
{
    m_error = message;
    return false;
}

bool XlsSheetWriter::startSheet()
{
    QString name;
    do {
        // m_nextNumber keeps counting across sheets, so a skipped name is never tried twice. A
        // 31-character base with number 12 keeps its first 29 characters so the name stays within
        // the limit.
        const QString number = QString::number(m_nextNumber++);
        name = m_baseName.left(XlsWorkbook::MaxSheetNameLength - number.size()) + number;
    } while (m_workbook.hasSheet(name));
    const int sheet = m_workbook.addSheet(name);
    if (sheet < 0)
        return refuse(m_workbook.errorString());

    m_sheet = sheet;
    m_nextRow = 0;
    for (qsizetype c = 0; c < m_columnWidths.size() && c < XlsWorkbook::MaxColumns; ++c) {
        if (!m_workbook.setColumnWidth(sheet, int(c), m_columnWidths.at(c)))
            return refuse(m_workbook.errorString());
    }
    if (!m_header.isEmpty()) {
        for (qsizetype c = 0; c < m_header.size() && c < XlsWorkbook::MaxColumns; ++c) {
            if (!m_workbook.setCell(sheet, 0, int(c), m_header.at(c), m_headerFormat))
                return refuse(m_workbook.errorString());
        }
        // Data rows begin below the header.
        m_nextRow = 1;
    }
    return true;
}

bool XlsSheetWriter::appendRow(const QVariantList &values)
{
    if (values.size() > XlsWorkbook::MaxColumns)
        return refuse(u"a row of %1 values is wider than a sheet (%2 columns)"_s.arg(values.size())
                          .arg(XlsWorkbook::MaxColumns));
    // Check every value first so that a refused row leaves nothing behind.
    for (qsizetype c = 0; c < values.size(); ++c) {
        const QVariant &value = values.at(c);
        const int format = c < m_columnFormats.size() ? m_columnFormats.at(c) : 0;
        // The format is checked even for an empty value, because an empty value is stored as a
        // formatted blank when its format is not 0.
        if (format < 0 || format >= m_workbook.formatCount())
            return refuse(u"there is no cell format %1"_s.arg(format));
        if (value.isNull() || !value.isValid())
            continue;
        if (isNumber(value)) {
            if (!std::isfinite(value.toDouble()))
                return refuse(u"a cell cannot hold %1"_s.arg(value.toDouble()));
        } else if (value.toString().size() > XlsWorkbook::MaxTextLength) {
            return refuse(
                u"text of %1 characters is longer than a cell holds (%2)"_s.arg(value.toString().size())
                    .arg(XlsWorkbook::MaxTextLength));
        }
    }

    if (m_sheet < 0 || m_nextRow >= XlsWorkbook::MaxRows) {
        if (!startSheet())
            return false;
    }
    for (qsizetype c = 0; c < values.size(); ++c) {
        const QVariant &value = values.at(c);
        const int format = c < m_columnFormats.size() ? m_columnFormats.at(c) : 0;
        bool written = true;
        if (value.isNull() || !value.isValid())
            written = format == 0 || m_workbook.setBlank(m_sheet, m_nextRow, int(c), format);
        else if (isNumber(value))
            written = m_workbook.setNumber(m_sheet, m_nextRow, int(c), value.toDouble(), format);
        else
            written = m_workbook.setCell(m_sheet, m_nextRow, int(c), value.toString(), format);
        if (!written)
            return refuse(m_workbook.errorString());
    }
    // Both counters move only once every cell of the row is stored.
    ++m_nextRow;
    ++m_rowsWritten;
    return true;
}
