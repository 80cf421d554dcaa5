#include "docprint/billprints.h"

#include "docprint/sheetdocument.h"
#include "frame/amountwords.h"
#include "platform/db/money.h"
#include "platform/report/reportformathandler.h"
#include "platform/report/reporthandlerregistry.h"

#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// The shipping advice's page header: the page number after "TOTAL:" and the logo of the page's
// first row. A NULL, blank, missing or unreadable logo leaves the picture empty; the engine draws
// nothing for a file it cannot read, and the rest of the page prints.
class ShippingAdviceHandler : public ReportFormatHandler
{
public:
    void format(ReportFormatContext &context) override
    {
        if (context.sectionKind() != ReportSectionKind::PageHeader)
            return;
        context.setText(u"L_ps"_s, QString::number(context.pageNumber()));
        context.setText(u"Image1"_s, context.hasRow() ? context.value(u"logo"_s).toString().trimmed() : QString());
    }
};

QString trimmedNumber(double value)
{
    return NumberText(value).trimmed();
}

} // namespace

void billOfExchangeCaptions(SheetPrint &print)
{
    QString figure;
    QString words;
    if (!print.netAmountText.isEmpty()) {
        const QString currency = print.context.currencyText().trimmed();
        QString net = NumberText(Money::roundToCents(LeadingNumber(print.netAmountText)));
        figure = currency + net;
        words = currency + u"  "_s + AmountInEnglishWords(net);
    }
    print.labels.insert(u"L_ZJje"_s, figure);
    print.labels.insert(u"L_Ywje"_s, words);
}

void shippingAdviceCaptions(SheetPrint &print)
{
    static std::once_flag once;
    std::call_once(
        once, [] { ReportHandlerRegistry::setHandler(u"YY_SPAD_RPt"_s, std::make_shared<ShippingAdviceHandler>()); });

    const SheetTotals &t = print.totals;
    const bool found = t.found;
    print.labels.insert(u"L_ZJZ"_s, found ? trimmedNumber(t.zjz) + u" Kgs"_s : QString());
    print.labels.insert(u"L_ZMZ"_s, found ? trimmedNumber(t.zmz) + u" Kgs"_s : QString());
    print.labels.insert(u"L_ZJs"_s,
        found ? NumberText(t.zjs) + u"   "_s + print.headerText(u"b_zdw"_s).trimmed() : QString());
    print.labels.insert(u"L_ZJJE"_s,
        found ? print.headerText(u"bizh"_s).trimmed() + u" "_s + trimmedNumber(t.zjje) : QString());
}
