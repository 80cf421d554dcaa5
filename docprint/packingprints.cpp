/*
 * Builds the caption texts of the packing lists, the detail list, the customs forms and the
 * inspection application, and writes them into print.labels. They are made from the print's
 * totals, its commission and net texts and the print date. The print date comes from one
 * replaceable function held in a static, so a test can fix the day; without one it is today.
 * Totals captions stay empty when the totals query found no row.
 */
#include "docprint/packingprints.h"

#include "docprint/invoiceprints.h"
#include "docprint/sheetdocument.h"
#include "frame/amountwords.h"

using namespace Qt::StringLiterals;

namespace {

// A function-local static exists on first use, before any setter runs, and is shared by
// printingDate and setPrintingDateSource for the whole run.
std::function<QDate()> &dateSource()
{
    static std::function<QDate()> source;
    return source;
}

// NumberText of a total, trimmed where asked; empty for a sheet without goods lines.
QString totalText(const SheetPrint &print, double value, bool trimmed)
{
    // Without a totals row every sum is 0; returning empty keeps a "0" off the form.
    if (!print.totals.found)
        return {};
    const QString text = NumberText(value);
    return trimmed ? text.trimmed() : text;
}

// Year, month and day of the print date, each as NumberText (trimmed or with its blank).
QString printDateText(bool trimmed)
{
    const QDate date = printingDate();
    // NumberText leaves a leading blank on the number, so the untrimmed form gives " 2004年 3月 5日"
    // and the trimmed one gives "2004年3月5日".
    auto part = [trimmed](int value) {
        const QString text = NumberText(value);
        return trimmed ? text.trimmed() : text;
    };
    return part(date.year()) + u"年"_s + part(date.month()) + u"月"_s + part(date.day()) + u"日"_s;
}

void commissionCaptions(SheetPrint &print)
{
    // Both texts are empty unless prepareSheetDocument computed them, that is with commission set
    // and totals found.
    print.labels.insert(u"L_LEss"_s, print.commissionText);
    print.labels.insert(u"L_SYF"_s, print.netAmountText);
}

} // namespace

QDate printingDate()
{
    const std::function<QDate()> &source = dateSource();
    // An empty std::function tests false, so clearing the source falls back to today.
    return source ? source() : QDate::currentDate();
}

void setPrintingDateSource(std::function<QDate()> source)
{
    dateSource() = std::move(source);
}

void englishPackingListCaptions(SheetPrint &print)
{
    QString line = totalQuantityLine(print);
    // The volume is appended only when there is a totals row; otherwise the line is the quantity
    // line alone.
    if (print.totals.found)
        line += u"  Volume:"_s + NumberText(print.totals.hjtj);
    print.labels.insert(u"L_TalAu"_s, line);
}

void detailListCaptions(SheetPrint &print)
{
    commissionCaptions(print);
    print.labels.insert(u"L_NYR"_s, printDateText(true));
}

void customsDeclarationCaptions(SheetPrint &print)
{
    print.labels.insert(u"L_Zjs"_s, totalText(print, print.totals.zjs, true));
    print.labels.insert(u"L_ZjZ"_s, totalText(print, print.totals.zjz, true));
    print.labels.insert(u"L_ZMZ"_s, totalText(print, print.totals.zmz, true));
    commissionCaptions(print);
}

void customsEntrustmentCaptions(SheetPrint &print)
{
    print.labels.insert(u"L_zsl"_s, totalText(print, print.totals.zsl, true));
    print.labels.insert(u"L_zmz"_s, totalText(print, print.totals.zmz, true));
    print.labels.insert(u"L_zje"_s, totalText(print, print.totals.zjje, true));
}

void inspectionApplicationCaptions(SheetPrint &print)
{
    print.labels.insert(u"L_BjRq"_s, printDateText(false));
}
