#include "docprint/originprints.h"

#include "docprint/sheetdocument.h"
#include "frame/amountwords.h"
#include "platform/report/reportformathandler.h"
#include "platform/report/reporthandlerregistry.h"

#include <QDate>
#include <QLocale>

#include <functional>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// The sheet's check boxes as the view gives them: a NULL flag is a box never ticked.
bool isTicked(const QVariant &flag)
{
    return !flag.isNull() && flag.toBool();
}

// "列印数量" (lysl): only a box explicitly unticked prints the weight; never set prints the quantity.
bool printsWeight(const ReportFormatContext &context)
{
    const QVariant flag = context.value(u"lysl"_s);
    return !flag.isNull() && !flag.toBool();
}

QString text(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

// Box 9 of one goods line: the figure and the unit. A row without the figure it needs prints an
// empty figure; in weight mode it prints no unit either.
struct QuantityBox
{
    QString figure;
    QString unit;
};

QuantityBox quantityBox(const ReportFormatContext &context, const QString &weightUnit,
    const std::function<QString(double)> &number)
{
    if (printsWeight(context)) {
        const QVariant weight = context.value(u"zmz"_s);
        if (weight.isNull())
            return {};
        return { number(weight.toDouble()), weightUnit };
    }
    const QVariant quantity = context.value(u"sl"_s);
    return { quantity.isNull() ? QString() : number(quantity.toDouble()), text(context.value(u"dw"_s)) };
}

// The general certificate: box 9 in Field16 and Field15.
class OriginalCertificateHandler : public ReportFormatHandler
{
public:
    void format(ReportFormatContext &context) override
    {
        if (context.sectionKind() != ReportSectionKind::Detail)
            return;
        const QuantityBox box = quantityBox(context, u"Kgs"_s, plainNumberText);
        context.setText(u"Field16"_s, box.figure);
        context.setText(u"Field15"_s, box.unit);
    }
};

// Form A: the origin criterion in L_gC ("P" wholly of domestic origin, else "W") and box 9 in L_sL
// and L_DW. The three are labels, whose texts stay: every row writes all three.
class FormACertificateHandler : public ReportFormatHandler
{
public:
    void format(ReportFormatContext &context) override
    {
        if (context.sectionKind() != ReportSectionKind::Detail)
            return;
        context.setText(u"L_gC"_s, isTicked(context.value(u"qbgc"_s)) ? u"P"_s : u"W"_s);
        const QuantityBox box = quantityBox(context, u"KgS"_s, [](double value) { return NumberText(value); });
        context.setText(u"L_sL"_s, box.figure);
        context.setText(u"L_DW"_s, box.unit);
    }
};

// The Form A application: which clause of the origin criterion applies, from the first row's
// flags; containing imported components ("2") wins over wholly domestic ("1"), neither is "3".
class FormAApplicationHandler : public ReportFormatHandler
{
public:
    void format(ReportFormatContext &context) override
    {
        if (context.sectionKind() != ReportSectionKind::GroupHeader || !context.hasRow())
            return;
        const bool domestic = isTicked(context.value(u"qbgc"_s));
        const bool imported = isTicked(context.value(u"hjkcf"_s));
        context.setText(u"L_PW"_s, imported ? u"2"_s : domestic ? u"1"_s : u"3"_s);
    }
};

QString trimmedNumberText(double value)
{
    return NumberText(value).trimmed();
}

} // namespace

QString sheetLineOrder()
{
    return u"case when xh is null then 1 else 0 end, xh, line_id"_s;
}

QString plainNumberText(double value)
{
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

void certificateApplicationCaptions(SheetPrint &print)
{
    const QDate date = print.context.headerValue(u"djrq"_s).toDate();
    print.labels.insert(u"L_Djrq"_s,
        date.isValid() ? NumberText(date.year()) + u"年"_s + NumberText(date.month()) + u"月"_s
                + NumberText(date.day()) + u"日"_s
                       : QString());

    const SheetTotals &t = print.totals;
    QString quantities;
    QString amount;
    if (t.found) {
        const QString unit = print.context.goodsLineValue(u"dw"_s).toString().trimmed();
        quantities = trimmedNumberText(t.zsl) + unit + u" G.W:"_s + trimmedNumberText(t.zmz) + u" Kgs "_s
            + u" N.W:"_s + trimmedNumberText(t.zjz) + u" Kgs"_s;
        const QString currency = print.headerText(u"bizh"_s).trimmed();
        amount = currency.isEmpty() ? trimmedNumberText(t.zjje) : currency + u" "_s + trimmedNumberText(t.zjje);
    }
    print.labels.insert(u"L_SlzJ"_s, quantities);
    print.labels.insert(u"L_ZjjE"_s, amount);
}

void registerOriginPrintHandlers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ReportHandlerRegistry::setHandler(u"YY_Original_rpt"_s, std::make_shared<OriginalCertificateHandler>());
        ReportHandlerRegistry::setHandler(u"YY_FormA_rpt"_s, std::make_shared<FormACertificateHandler>());
        ReportHandlerRegistry::setHandler(u"YY_FormA_sqb"_s, std::make_shared<FormAApplicationHandler>());
    });
}
