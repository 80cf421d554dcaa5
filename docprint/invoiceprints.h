#pragma once

#include <QString>

class QWidget;
class Database;
struct SheetPrint;

// The captions of the commercial invoices, the export invoice and the tax-refund customs
// declaration, and their layouts' own code (page numbers, the overlay's date labels). The entries
// of the document list call the captions hooks; the format handlers are installed by layout name.

// The total line of the quantity, packages and weights with the header's units (dw, b_zdw; a
// NULL unit is left out); empty for a sheet without goods lines.
QString totalQuantityLine(const SheetPrint &print);
// "单价格发票", "发票", "英文发票": L_TalAu (the total line) and L_TalAM (the net in words).
void commercialInvoiceCaptions(SheetPrint &print);
// "出口专用发票": asks whether to print onto the pre-printed form (the overlay).
bool chooseExportInvoiceLayout(SheetPrint &print);
// The export invoice: L_YwJe, L_ZwJe and, on the overlay, L_zjje; a single blank each without lines.
void exportInvoiceCaptions(SheetPrint &print);
// The tax-refund customs declaration: L_Zjs, L_ZjZ, L_ZMZ (trimmed number text), L_hzje (capitals).
void taxRefundDeclarationCaptions(SheetPrint &print);

// Installs the format handlers of these layouts in ReportHandlerRegistry (once per run).
void registerInvoicePrintHandlers();

// Openers for callers without the sheet window (the tax-refund register): the export invoice,
// normal layout or overlay, and the tax-refund customs declaration of one invoice number, with
// the same steps as the document list (guard, totals, captions, rows, modal preview). An empty
// number shows "没有当前记录，不能打印！" and opens nothing. db: where the rows are read (the shared
// connection when not given). Return once the preview is closed; false when nothing was shown.
bool openExportInvoice(const QString &invoiceNumber, bool overlay, QWidget *parent);
bool openExportInvoice(const QString &invoiceNumber, bool overlay, QWidget *parent, const Database &db);
bool openTaxRefundDeclaration(const QString &invoiceNumber, QWidget *parent);
bool openTaxRefundDeclaration(const QString &invoiceNumber, QWidget *parent, const Database &db);
