#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class XlsWorkbook;

// Appends rows of values to an XlsWorkbook and continues on a new sheet when one is full, as a
// long query result needs: a sheet holds XlsWorkbook::MaxRows rows, header included.
class XlsSheetWriter
{
public:
    // Writes into `workbook`, which must outlive the writer. Sheets are named `baseName` and their
    // number ("Sheet1", "Sheet2", ...), skipping names the workbook already has. The first sheet is
    // added by the first appendRow().
    explicit XlsSheetWriter(XlsWorkbook &workbook, const QString &baseName = QStringLiteral("Sheet"));

    // Column titles written as the first row of every sheet this writer starts.
    void setHeader(const QStringList &titles, int formatIndex = 0);
    // A format index (from XlsWorkbook::addFormat) per column for the values appendRow() writes;
    // columns past the list use format 0.
    void setColumnFormats(const QList<int> &formatIndexes);
    // Column widths in characters (as XlsWorkbook::setColumnWidth) for every sheet this writer starts.
    void setColumnWidths(const QList<double> &characters);

    // Writes one row below the last: numbers (integers, floating point) as number cells, a null or
    // invalid QVariant as an empty cell, anything else as its text (QVariant::toString()). Integers
    // beyond 2^53 lose digits as Excel keeps numbers as doubles; write them as text to keep them.
    // Returns false and writes nothing, with the reason in errorString(), when the row has more than
    // XlsWorkbook::MaxColumns values, a text is too long or a number not finite, or a new sheet
    // cannot be added.
    bool appendRow(const QVariantList &values);

    // The sheet the last row went to; -1 before the first row.
    int currentSheet() const { return m_sheet; }
    // Data rows written so far, headers not counted.
    qint64 rowsWritten() const { return m_rowsWritten; }
    QString errorString() const { return m_error; }

private:
    bool startSheet();
    bool refuse(const QString &message);

    XlsWorkbook &m_workbook;
    QString m_baseName;
    QStringList m_header;
    int m_headerFormat = 0;
    QList<int> m_columnFormats;
    QList<double> m_columnWidths;
    int m_sheet = -1;
    int m_nextRow = 0;
    int m_nextNumber = 1;
    qint64 m_rowsWritten = 0;
    QString m_error;
};
