#pragma once

#include "platform/report/reportdocument.h"

#include <QString>

class QPrinter;

// Prints the page model on a QPrinter: a printer the operator chose in the print dialog, or a
// QPrinter set to PDF output. The page range the printer carries is honoured (pages past the end
// are ignored), copies are the printer's.
class ReportPrinter
{
public:
    // Prints the pages. A printer set to PDF output with a file name gets the file from
    // ReportPdfWriter, whose text can be searched and copied (QPrinter's own PDF output turns
    // ideographs that share a glyph with a radical into the radical); any other goes to paint().
    // False, with the reason in *errorString (when given), when the document has no page, the
    // range holds none of its pages, or the printer or file fails.
    static bool print(const ReportDocument &document, QPrinter *printer, QString *errorString = nullptr);

    // Draws the pages on the printer whatever its output: the paper is the document's (the
    // nearest standard size, turned for a landscape document), without margins of its own.
    static bool paint(const ReportDocument &document, QPrinter *printer, QString *errorString = nullptr);
};
