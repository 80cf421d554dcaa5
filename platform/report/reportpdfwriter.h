#pragma once

#include "platform/report/reportdocument.h"

#include <QByteArray>
#include <QString>

// Writes the page model as PDF, one PDF page per page, the paper as the document gives it.
//
// The text stays extractable (search, copy, pdftotext): Qt's PDF output maps each glyph back to
// the lowest code point that uses it, so a CJK font turns 一 into the Kangxi radical ⼀ and 页
// into ⻚ in the extracted text although the page looks right. The writer maps such radicals back
// to the ideographs that share their glyph before the file is written.
class ReportPdfWriter
{
public:
    // Writes through QSaveFile: the file appears complete or not at all, and a file already
    // there stays as it was on failure. False, with *errorString set, on failure or when the
    // document has no page.
    static bool write(const ReportDocument &document, const QString &fileName, QString *errorString = nullptr);
    // The PDF bytes; empty when the document has no page.
    static QByteArray toPdf(const ReportDocument &document);
};
