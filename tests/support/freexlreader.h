#pragma once

#include <freexl.h>

#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

// Reads an .xls file back through libfreexl, a reader independent of our writer. Header-only: the
// tests that include it link libfreexl themselves.
class FreeXlReader
{
public:
    explicit FreeXlReader(const QString &path)
        : m_status(freexl_open(QFile::encodeName(path).constData(), &m_handle))
    {
    }
    ~FreeXlReader()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    FreeXlReader(const FreeXlReader &) = delete;
    FreeXlReader &operator=(const FreeXlReader &) = delete;

    // libfreexl 1.0.6 answers FREEXL_OK with no handle for files it judges malformed.
    bool isOpen() const { return m_status == FREEXL_OK && m_handle; }

    // A FREEXL_BIFF_… item of the workbook (0 when it cannot be read).
    unsigned info(unsigned short what) const
    {
        unsigned value = 0;
        freexl_get_info(m_handle, what, &value);
        return value;
    }

    int sheetCount() const { return int(info(FREEXL_BIFF_SHEET_COUNT)); }

    QString sheetName(int sheet) const
    {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(m_handle, quint16(sheet), &name) != FREEXL_OK || !name)
            return QString();
        return QString::fromUtf8(name);
    }

    bool select(int sheet) const
    {
        return freexl_select_active_worksheet(m_handle, quint16(sheet)) == FREEXL_OK;
    }

    // Row and column counts of the selected sheet.
    QPair<unsigned, unsigned> dimensions() const
    {
        unsigned rows = 0;
        unsigned short columns = 0;
        freexl_worksheet_dimensions(m_handle, &rows, &columns);
        return { rows, columns };
    }

    int rows() const { return int(dimensions().first); }
    int columns() const { return int(dimensions().second); }

    // Text as QString, numbers as double, an empty cell as an invalid QVariant.
    QVariant cell(int row, int column) const
    {
        FreeXL_CellValue value;
        if (freexl_get_cell_value(m_handle, unsigned(row), quint16(column), &value) != FREEXL_OK)
            return QStringLiteral("<unreadable>");
        switch (value.type) {
        case FREEXL_CELL_NULL:
            return QVariant();
        case FREEXL_CELL_INT:
            return double(value.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return value.value.double_value;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
            return QString::fromUtf8(value.value.text_value);
        default:
            return QStringLiteral("<date or time %1>").arg(QString::fromUtf8(value.value.text_value));
        }
    }

    // The non-empty cells of the selected sheet, row by row, each row's cells left to right.
    QList<QVariantList> rowsOfCells() const
    {
        QList<QVariantList> out;
        const int rowCount = rows();
        const int columnCount = columns();
        for (int r = 0; r < rowCount; ++r) {
            QVariantList row;
            for (int c = 0; c < columnCount; ++c) {
                const QVariant value = cell(r, c);
                if (value.isValid())
                    row.append(value);
            }
            out.append(row);
        }
        return out;
    }

private:
    const void *m_handle = nullptr;
    int m_status;
};

// Every cell text of a workbook's first sheet, row by row; empty when it cannot be read, which
// readable (when given) tells apart from a sheet without text.
inline QStringList workbookCells(const QString &path, bool *readable = nullptr)
{
    QStringList cells;
    FreeXlReader reader(path);
    const bool read = reader.isOpen() && reader.select(0);
    if (readable)
        *readable = read;
    if (!read)
        return cells;
    for (const QVariantList &row : reader.rowsOfCells()) {
        for (const QVariant &cell : row)
            cells << cell.toString();
    }
    return cells;
}
