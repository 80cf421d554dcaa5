/*
 * Holds the fixed list of sheet documents and runs one print of an entry. findSheetDocument looks
 * an entry up by name. prepareSheetDocument applies the entry's steps in order to a SheetPrint and
 * returns a ReportRequest over yy_mxb_rpt for the sheet's invoice number. printSheetDocument shows
 * that request, or runs the entry's open function instead. The list is built once and kept in a
 * static, so the entry references handed out stay valid for the run.
 */
#include "docprint/sheetdocument.h"

#include "docprint/billprints.h"
#include "docprint/invoiceprints.h"
#include "docprint/mailingletterhead.h"
#include "docprint/packingprints.h"
#include "docprint/originprints.h"
#include "frame/amountwords.h"
#include "platform/db/decimalnumber.h"
#include "platform/db/money.h"
#include "platform/report/ui/showreport.h"
#include "platform/ui/prompt.h"

using namespace Qt::StringLiterals;

namespace {

using Box = PrintContext::ClauseBox;
using Totals = SheetTotals::Kind;

// "发票" and "英文发票": by category, then line number (lines typed in the grid have none and
// follow), then the order the lines were entered, so that each category forms one group.
const QString s_invoiceOrder = u"coalesce(cplb, ''), case when xh is null then 1 else 0 end, xh, line_id"_s;

// The packing lists, the detail list and the customs forms: in line order (lines typed in the
// grid have no number and follow), then the order the lines were entered, on every database.
const QString s_lineOrder = u"case when xh is null then 1 else 0 end, xh, line_id"_s;

// The invoice entries share the Invoices box, the L_TsTK label, Plain totals, commission, logo and
// commercialInvoiceCaptions. They differ only in name, layout and row order. "发票" and "英文发票" both
// use YY_ENfp_Rpt.
SheetDocument invoice(const QString &name, const QString &layout, const QString &order)
{
    return SheetDocument { .name = name,
        .layouts = { layout },
        .clauseBox = Box::Invoices,
        .clauseLabel = u"L_TsTK"_s,
        .totals = Totals::Plain,
        .commission = true,
        .logo = true,
        .orderBy = order,
        .captions = commercialInvoiceCaptions };
}

// The documents in the order their names are compared. Each later document fills in its row:
// its layout(s) (until then the entry prints nothing), and the hooks its captions need.
QList<SheetDocument> documents()
{
    // Entries without orderBy (装船通知, 汇票, 英文汇票, 出口专用发票, 退税专用报关单) get their rows in the order the
    // view returns them.
    return {
        invoice(u"单价格发票"_s, u"yy_DjFp_Rpt"_s, u"cplb, cpmc"_s),
        invoice(u"发票"_s, u"YY_ENfp_Rpt"_s, s_invoiceOrder),
        SheetDocument { .name = u"装箱单"_s,
            .layouts = { u"YY_BzZx_Rpt"_s },
            .clauseBox = Box::PackingLists,
            .clauseLabel = u"L_TsTK"_s,
            .totals = Totals::WithVolume,
            .logo = true,
            .orderBy = s_lineOrder },
        SheetDocument { .name = u"明细单"_s,
            .layouts = { u"YY_MXD_rpt"_s },
            .totals = Totals::WithVolume,
            .commission = true,
            .logo = true,
            .orderBy = s_lineOrder,
            .captions = detailListCaptions },
        SheetDocument { .name = u"产地证"_s,
            .layouts = { u"YY_Original_rpt"_s },
            .clauseBox = Box::Certificates,
            .clauseLabel = u"L_Tstk"_s,
            .orderBy = sheetLineOrder() },
        SheetDocument { .name = u"FormA"_s,
            .layouts = { u"YY_FormA_rpt"_s },
            .clauseBox = Box::Certificates,
            .clauseLabel = u"L_Tstk"_s,
            .orderBy = sheetLineOrder() },
        SheetDocument { .name = u"报关单"_s,
            .layouts = { u"yy_BgD_rPt"_s },
            .totals = Totals::WithVolume,
            .commission = true,
            .orderBy = s_lineOrder,
            .captions = customsDeclarationCaptions },
        SheetDocument { .name = u"报关委托书"_s,
            .layouts = { u"YY_BG_WTS_rpt"_s },
            .totals = Totals::WithVolume,
            .orderBy = s_lineOrder,
            .captions = customsEntrustmentCaptions },
        SheetDocument { .name = u"报检单"_s,
            .layouts = { u"yy_BjD_rpT"_s },
            .totals = Totals::WithVolume,
            .orderBy = s_lineOrder,
            .captions = inspectionApplicationCaptions },
        SheetDocument { .name = u"装船通知"_s,
            .layouts = { u"YY_SPAD_RPt"_s },
            .totals = Totals::WithVolume,
            .captions = shippingAdviceCaptions },
        SheetDocument { .name = u"汇票"_s,
            .layouts = { u"YY_Hp_rPT"_s },
            .totals = Totals::WithVolume,
            .commission = true,
            .captions = billOfExchangeCaptions },
        SheetDocument { .name = u"产地证申请书"_s,
            .layouts = { u"YY_cdZ_SqB"_s },
            .totals = Totals::WithVolume,
            .orderBy = sheetLineOrder(),
            .captions = certificateApplicationCaptions },
        SheetDocument { .name = u"FormA申请书"_s,
            .layouts = { u"YY_FormA_sqb"_s },
            .totals = Totals::WithVolume,
            .orderBy = sheetLineOrder(),
            .captions = certificateApplicationCaptions },
        SheetDocument { .name = u"寄单证明"_s,
            .open =
                [](const PrintContext &context) {
                    // When no editor has been registered nothing opens, and printSheetDocument
                    // still reports true for this entry.
                    if (const MailingCertificateEditor &editor = mailingCertificateEditor())
                        editor(MailingLetterhead::fromContext(context), context.printParent());
                } },
        invoice(u"英文发票"_s, u"YY_ENfp_Rpt"_s, s_invoiceOrder),
        SheetDocument { .name = u"英文装箱单"_s,
            .layouts = { u"YY_EnZxD_Rpt"_s },
            .clauseBox = Box::PackingLists,
            .clauseLabel = u"L_TsTK"_s,
            .totals = Totals::WithVolume,
            .logo = true,
            .orderBy = s_lineOrder,
            .captions = englishPackingListCaptions },
        SheetDocument { .name = u"英文汇票"_s,
            .layouts = { u"YY_EnHp_Rpt"_s },
            .totals = Totals::WithVolume,
            .commission = true,
            .captions = billOfExchangeCaptions },
        SheetDocument { .name = u"出口专用发票"_s,
            .layouts = { u"YY_Sp_CkZy_Rpt"_s, u"YY_sp_CkZy_rptB"_s },
            .totals = Totals::Amount,
            .guard = true,
            .choose = chooseExportInvoiceLayout,
            .captions = exportInvoiceCaptions },
        SheetDocument { .name = u"退税专用报关单"_s,
            .layouts = { u"YY_BGD_TsZy_RpT"_s },
            .totals = Totals::WithVolume,
            .guard = true,
            .captions = taxRefundDeclarationCaptions },
    };
}

} // namespace

QString SheetPrint::layout() const
{
    return document.layouts.value(layoutIndex);
}

QString SheetPrint::headerText(const QString &column) const
{
    return context.headerValue(column).toString();
}

const QList<SheetDocument> &sheetDocuments()
{
    // SheetPrint keeps a reference to its SheetDocument, and findSheetDocument returns pointers
    // into this list; both rely on the list being built once and never changed.
    static const QList<SheetDocument> list = documents();
    return list;
}

const SheetDocument *findSheetDocument(const QString &choice, const QStringList &excluded)
{
    // The excluded names are compared with the trimmed choice, and so is every entry name,
    // case-sensitively. " 发票 " finds 发票, but is refused when "发票" is excluded.
    const QString name = choice.trimmed();
    if (name.isEmpty() || excluded.contains(name))
        return nullptr;
    for (const SheetDocument &document : sheetDocuments()) {
        if (document.name == name)
            return &document;
    }
    return nullptr;
}

QString noCurrentSheetMessage()
{
    return u"没有当前记录，不能打印！"_s;
}

std::optional<ReportRequest> prepareSheetDocument(
    const SheetDocument &document, const PrintContext &context, std::optional<int> layoutIndex)
{
    // Runs before any layout is shown, so the layouts' format handlers are installed on every path
    // that prints.
    registerInvoicePrintHandlers();
    registerOriginPrintHandlers();
    SheetPrint print { .document = document, .context = context };
    // A given index skips the entry's choose question. An index past the end makes layout() return
    // an empty string through QList::value. For example, index 2 on 出口专用发票, which has two layouts,
    // ends the print below.
    if (layoutIndex)
        print.layoutIndex = *layoutIndex;
    else if (document.choose && !document.choose(print))
        return std::nullopt;
    // Covers entries with no layouts, and a choose that left an index without a layout.
    if (print.layout().isEmpty())
        return std::nullopt;

    const QString number = context.invoiceNumber();
    // The guard tests the trimmed number, but the queries below use it untrimmed. An unguarded
    // entry with a blank number goes on and finds no rows.
    if (document.guard && number.trimmed().isEmpty()) {
        Prompt::message(noCurrentSheetMessage(), 16, Prompt::defaultTitle());
        return std::nullopt;
    }
    // The label is written even when the box is unticked, as an empty string, so the layout's
    // caption never keeps its design-time text.
    if (!document.clauseLabel.isEmpty())
        print.labels.insert(document.clauseLabel,
            context.isClauseTicked(document.clauseBox) ? context.specialClause().trimmed() : QString());

    const Database db = context.printDatabase();
    QString error;
    // A failed totals query counts as no goods lines: the captions made from totals stay empty.
    SheetTotals::read(document.totals, db, number, &print.totals, &error);

    if (document.commission && print.totals.found) {
        // A NULL or empty commission rate counts as 0.
        const QVariant rateValue = context.headerValue(u"yjl"_s);
        // Example: zjje 1234.56 and rate "3" give 37.0368, so the commission is 37.04 and the net
        // is 1234.56 − 37.04 = 1197.52.
        const double rate = rateValue.isNull() ? 0.0 : LeadingNumber(rateValue.toString());
        // Both amounts are money: in cents, so that commission and net add up to the total
        // as printed.
        const double commission = Money::roundToCents(print.totals.zjje * rate / 100);
        print.commissionText = NumberText(commission);
        print.netAmountText = NumberText(Money::roundToCents(print.totals.zjje - commission));
    }
    // Written even when the header has no logo, as an empty path.
    if (document.logo)
        print.labels.insert(u"Image1"_s, print.headerText(u"logo"_s).trimmed());
    // The hook runs last, so it can read the commission texts and totals and override any label
    // set above.
    if (document.captions)
        document.captions(print);

    // orderBy is pasted into the statement, not bound, so it must come only from the fixed entries
    // above. The invoice number is the single bound parameter.
    QString statement = u"select * from yy_mxb_rpt where fpbh = ?"_s;
    if (!document.orderBy.isEmpty())
        statement += u" order by "_s + document.orderBy;
    return ReportRequest { .layout = print.layout(),
        .labels = print.labels,
        .statement = statement,
        .parameters = { number },
        .database = db,
        .parent = context.printParent() };
}

bool printSheetDocument(const SheetDocument &document, const PrintContext &context, std::optional<int> layoutIndex)
{
    // open replaces every step, the guard included, and counts as shown whatever it does.
    if (document.open) {
        document.open(context);
        return true;
    }
    const std::optional<ReportRequest> request = prepareSheetDocument(document, context, layoutIndex);
    // Without a request the preview is not attempted, and the result is false.
    return request && ShowReport(*request);
}

bool PrintSheetDocument(const PrintContext &context, const QString &choice, const QStringList &excluded)
{
    const SheetDocument *document = findSheetDocument(choice, excluded);
    return document && printSheetDocument(*document, context);
}
