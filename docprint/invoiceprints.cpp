/*
 * Fills the captions of the commercial invoices, the export invoice and the tax-refund declaration
 * from a SheetPrint's totals and header, and installs the page-number and overlay-date handlers
 * once per run by layout name. The openers resolve a document-list entry by name, build an
 * InvoiceNumberContext and hand both to printSheetDocument with a layout index, where 1 is the
 * overlay and 0 the normal layout, the same index that chooseExportInvoiceLayout sets.
 */
#include "docprint/invoiceprints.h"

#include "docprint/sheetdocument.h"
#include "frame/amountwords.h"
#include "platform/report/reportformathandler.h"
#include "platform/report/reporthandlerregistry.h"
#include "platform/report/ui/showreport.h"
#include "platform/ui/prompt.h"

#include <QDate>

#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// "Page n Of m": the page number as caption text, written before each page footer.
class PageNumberHandler : public ReportFormatHandler
{
public:
    void format(ReportFormatContext &context) override
    {
        // Only the page footer carries the number, so other sections return without touching it.
        if (context.sectionKind() == ReportSectionKind::PageFooter)
            context.setText(u"p_number"_s, NumberText(context.pageNumber()));
    }
};

// The overlay's issue date: year, month and day of the page's first row, each as caption text.
class OverlayDateHandler : public ReportFormatHandler
{
public:
    void format(ReportFormatContext &context) override
    {
        if (context.sectionKind() != ReportSectionKind::PageHeader)
            return;
        // With no row on the page, or a NULL or unreadable djrq, the date is invalid and all three
        // labels become empty.
        const QDate date = context.hasRow() ? context.value(u"djrq"_s).toDate() : QDate();
        const bool known = date.isValid();
        context.setText(u"L_Year"_s, known ? NumberText(date.year()) : QString());
        context.setText(u"L_month"_s, known ? NumberText(date.month()) : QString());
        context.setText(u"L_day"_s, known ? NumberText(date.day()) : QString());
    }
};

// Looks up the document-list entry by its display name.
const SheetDocument &entry(const QString &name)
{
    const SheetDocument *document = findSheetDocument(name);
    Q_ASSERT(document);
    return *document;
}

bool openFor(const QString &name, const QString &invoiceNumber, int layoutIndex, QWidget *parent, const Database &db)
{
    const InvoiceNumberContext context(invoiceNumber, parent, db);
    // printSheetDocument runs the entry's steps with this context and layout index and returns
    // false when nothing was shown.
    return printSheetDocument(entry(name), context, layoutIndex);
}

} // namespace

QString totalQuantityLine(const SheetPrint &print)
{
    const SheetTotals &t = print.totals;
    if (!t.found)
        return {};
    // The units as stored; a NULL unit is an empty text in its place.
    return NumberText(t.zsl) + print.headerText(u"dw"_s) + u"  IN"_s + NumberText(t.zjs)
        + print.headerText(u"b_zdw"_s) + u"  N.W:"_s + NumberText(t.zjz) + u"KgS"_s + u"  G.W:"_s
        + NumberText(t.zmz) + u"KgS"_s;
}

void commercialInvoiceCaptions(SheetPrint &print)
{
    print.labels.insert(u"L_TalAu"_s, totalQuantityLine(print));
    // The words of the net amount; a sheet without goods lines has no net amount and gives the
    // words of 0. Without a currency there are no words.
    QString words;
    // The test is on the NULL value, not the trimmed text, so a blank but non-NULL currency still
    // gives words. For example, bizh "USD" and a net of "1200.50" give "SAY USD  " followed by the
    // words of 1200.50.
    if (!print.context.headerValue(u"bizh"_s).isNull()) {
        QString net = print.netAmountText.isEmpty() ? u"0"_s : print.netAmountText.trimmed();
        words = u"SAY "_s + print.headerText(u"bizh"_s) + u"  "_s + AmountInEnglishWords(net);
    }
    print.labels.insert(u"L_TalAM"_s, words);
}

bool chooseExportInvoiceLayout(SheetPrint &print)
{
    // Yes selects layout 1 (the overlay) and no selects 0. The hook always returns true, so the
    // print goes on either way.
    print.layoutIndex = Prompt::ask(u"是否套打？否，则正常打印。"_s, 68, Prompt::defaultTitle()) ? 1 : 0;
    return true;
}

void exportInvoiceCaptions(SheetPrint &print)
{
    const bool overlay = print.layoutIndex == 1;
    // L_zjje is written only on the overlay, both here and in the branch below.
    if (!print.totals.found) {
        print.labels.insert(u"L_YwJe"_s, u" "_s);
        print.labels.insert(u"L_ZwJe"_s, u" "_s);
        if (overlay)
            print.labels.insert(u"L_zjje"_s, u" "_s);
        return;
    }
    QString figure = NumberText(print.totals.zjje);
    double amount = print.totals.zjje;
    // The English words are built from the number text and the Chinese capitals from the double
    // itself.
    print.labels.insert(u"L_YwJe"_s, AmountInEnglishWords(figure));
    print.labels.insert(u"L_ZwJe"_s, AmountInChineseCapitals(amount));
    if (overlay)
        print.labels.insert(u"L_zjje"_s, NumberText(print.totals.zjje));
}

void taxRefundDeclarationCaptions(SheetPrint &print)
{
    const SheetTotals &t = print.totals;
    // The amount is read even without lines, but L_hzje uses it only when totals were found.
    double amount = t.zjje;
    print.labels.insert(u"L_Zjs"_s, t.found ? NumberText(t.zjs).trimmed() : QString());
    print.labels.insert(u"L_ZjZ"_s, t.found ? NumberText(t.zjz).trimmed() : QString());
    print.labels.insert(u"L_ZMZ"_s, t.found ? NumberText(t.zmz).trimmed() : QString());
    print.labels.insert(u"L_hzje"_s, t.found ? AmountInChineseCapitals(amount) : QString());
}

void registerInvoicePrintHandlers()
{
    // call_once installs the handlers a single time, even if this is called repeatedly or from
    // several threads.
    static std::once_flag once;
    std::call_once(once, [] {
        // One PageNumberHandler instance serves all three layouts, since it keeps no state between
        // calls.
        const auto pages = std::make_shared<PageNumberHandler>();
        ReportHandlerRegistry::setHandler(u"yy_DjFp_Rpt"_s, pages);
        ReportHandlerRegistry::setHandler(u"YY_ENfp_Rpt"_s, pages);
        ReportHandlerRegistry::setHandler(u"YY_BzZx_Rpt"_s, pages);
        ReportHandlerRegistry::setHandler(u"YY_sp_CkZy_rptB"_s, std::make_shared<OverlayDateHandler>());
    });
}

bool openExportInvoice(const QString &invoiceNumber, bool overlay, QWidget *parent)
{
    return openExportInvoice(invoiceNumber, overlay, parent, Database());
}

bool openExportInvoice(const QString &invoiceNumber, bool overlay, QWidget *parent, const Database &db)
{
    // overlay maps to layout index 1, matching the choice made by chooseExportInvoiceLayout.
    return openFor(u"出口专用发票"_s, invoiceNumber, overlay ? 1 : 0, parent, db);
}

bool openTaxRefundDeclaration(const QString &invoiceNumber, QWidget *parent)
{
    return openTaxRefundDeclaration(invoiceNumber, parent, Database());
}

bool openTaxRefundDeclaration(const QString &invoiceNumber, QWidget *parent, const Database &db)
{
    // The declaration has a single layout, index 0.
    return openFor(u"退税专用报关单"_s, invoiceNumber, 0, parent, db);
}
