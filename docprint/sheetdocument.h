#pragma once

#include "docprint/printcontext.h"
#include "docprint/sheettotals.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantHash>

#include <functional>
#include <optional>

struct ReportRequest;
struct SheetDocument;

// The document prints of an export document sheet.
//
// Adding a document: its entry in sheetDocuments() (sheetdocument.cpp) already names the common
// steps it takes (special clause box and label, totals query, commission, logo, guard). To make it
// print, give the entry its layout name(s), add the layout file under layouts/docprint/, and,
// where the document writes captions of its own, a captions hook (void(SheetPrint &)) that reads
// print.totals, print.commissionText, print.netAmountText and print.context and writes
// print.labels. A layout's own code (format events of its bands) is a ReportFormatHandler
// installed by layout name in ReportHandlerRegistry (see registerInvoicePrintHandlers()). A
// document that asks something first (which layout to use) sets choose; one that opens a window
// of its own instead of a layout sets open.
//
// Printing from another window: implement PrintContext on the window (the number box, the
// clause and its boxes, the current header record, the goods line, the parent) and call
// PrintSheetDocument(*this, comboText). A window that does not offer some documents passes
// their names as excluded; a window that refuses to print without a sheet tests its number first.
//
// Openers for callers without a window (the tax-refund register) are in invoiceprints.h:
// openExportInvoice() and openTaxRefundDeclaration() run the same steps as the entries.

// One print of one sheet document in progress. Everything a print computes lives here and for
// this print only (SheetTotals, CommissionText, NetAmountText), so no caption ever shows what an
// earlier print computed, whichever window made it.
struct SheetPrint
{
    const SheetDocument &document;
    const PrintContext &context;
    int layoutIndex = 0;       // which of document.layouts is shown
    SheetTotals totals {};     // the totals query of this print (not found: no goods lines)
    QString commissionText {}; // NumberText(zjje × rate / 100, in cents); empty without totals
    QString netAmountText {};  // NumberText(zjje − commission, in cents); empty without totals
    QVariantHash labels {};    // caption or picture name -> text or file path, for this print

    QString layout() const;
    // The text of a header column as stored (NULL: empty).
    QString headerText(const QString &column) const;
};

// One entry of the document list: its name as the operator picks it and the steps it takes.
// The steps run in this order, each only where the entry asks for it:
//   choose (may ask; picks the layout) -> guard -> special clause -> totals -> commission and net
//   -> logo -> captions -> source -> modal preview.
// An entry whose layouts are empty is not built yet and prints nothing.
struct SheetDocument
{
    QString name {};
    QStringList layouts {};                                        // the first is the default
    PrintContext::ClauseBox clauseBox = PrintContext::ClauseBox::None;
    QString clauseLabel {};                                         // gets the trimmed clause or ""
    SheetTotals::Kind totals = SheetTotals::Kind::None;
    bool commission = false;                                       // CommissionText, NetAmountText
    bool logo = false;                                             // Image1 <- trimmed header logo
    bool guard = false;                                            // refuses an empty invoice number
    QString orderBy {};                                            // the rows' order ("" as stored)

    // Before the guard: asks what the document needs to know and sets print.layoutIndex; false
    // ends the print.
    std::function<bool(SheetPrint &print)> choose {};
    // The document's own captions, from print.totals, the commission texts and the context.
    std::function<void(SheetPrint &print)> captions {};
    // A document that opens something other than a layout: runs in place of every step.
    std::function<void(const PrintContext &context)> open {};
};

// The documents in the order the choice compares their names.
const QList<SheetDocument> &sheetDocuments();

// The entry whose name equals the trimmed choice exactly (letter case included), skipping the
// names in excluded (a window that does not offer them); nullptr for an empty or unknown text.
const SheetDocument *findSheetDocument(const QString &choice, const QStringList &excluded = {});

// PrintSheetDocument: prints the document the choice names for the context's sheet and returns
// once the preview is closed. An empty or unknown choice does nothing. False when nothing was
// shown (no entry, not built, refused by its guard or its question, or the preview failed).
bool PrintSheetDocument(const PrintContext &context, const QString &choice, const QStringList &excluded = {});

// The steps of one entry up to the preview: the request to show, or nothing when the entry ends
// the print (its guard or its question). layoutIndex, when given, skips the entry's question.
// Failing steps are left out silently: the caption they would write stays empty.
std::optional<ReportRequest> prepareSheetDocument(
    const SheetDocument &document, const PrintContext &context, std::optional<int> layoutIndex = std::nullopt);

// prepareSheetDocument and the modal preview.
bool printSheetDocument(
    const SheetDocument &document, const PrintContext &context, std::optional<int> layoutIndex = std::nullopt);

// The guard's message, shown as a critical box.
QString noCurrentSheetMessage();
