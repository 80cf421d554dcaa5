#pragma once

#include "platform/report/reportdocument.h"

#include <QString>

class XlsWorkbook;

// What an export came to.
enum class ReportXlsResult {
    Written, // the file holds the report
    NoPage, // the report has no page: nothing was written, a file already there is untouched
    Failed, // the workbook could not be built or written: see the error text
};

// Renders the pages of a report onto one worksheet of an Excel 97-2003 (.xls) workbook, as a
// spreadsheet reading of the printed pages:
//
// - Every text item becomes a cell. Columns start at the distinct left edges of the text items of
//   the whole document, rows at the distinct tops of each page; the pages follow each other down
//   the sheet. Edges a few twips apart share a column or row; when the document has more left
//   edges than a sheet has columns, nearby edges are joined until they fit.
// - Column widths and row heights come from the distances between those edges (twips).
// - A field whose raw value is a number becomes a number cell when its printed text reads as that
//   number (thousands separators, decimals and "%" give the cell's number format); anything else,
//   a text a format handler replaced for instance, stays text as printed.
// - Face, size, bold, italic, underline, colour, alignment and wrapping are carried over.
// - A text wider than its first column is merged across the following columns it covers, up to
//   the next cell of its row.
// - Lines, boxes and pictures have no cell and are left out.
// - Past XlsWorkbook::MaxRows rows the rendering continues on a second sheet (and a third...).
class ReportXlsExporter
{
public:
    // Writes document to fileName (replacing a file there) through a temporary file, so a failure
    // never leaves half a file and keeps the old one. NoPage when the document has no page: then
    // nothing is written. Failed with the reason in *errorString (when given).
    static ReportXlsResult write(
        const ReportDocument &document, const QString &fileName, QString *errorString = nullptr);

    // Renders document into workbook, adding its sheets; false with the reason in *errorString
    // (when given) if the workbook refuses something. A document without pages adds nothing.
    static bool render(const ReportDocument &document, XlsWorkbook &workbook, QString *errorString = nullptr);
};
