/*
 * Maps the booking window's print-choice texts to layout names through one static table, which
 * choices and layoutFor both read.
 */
#include "booking/carrierlayout.h"

using namespace Qt::StringLiterals;

namespace Booking {

const QList<CarrierLayout> &CarrierLayout::table()
{
    // Built once on the first call and shared by every caller afterwards. The empty choice is told
    // apart from the list entries only by its position of 0.
    static const QList<CarrierLayout> rows {
        { 1, u"铁行渣华"_s, u"cy_thzH_DCD_Rpt"_s },
        { 2, u"APL订舱单"_s, u"CY_Dcd_dj_Rpt"_s },
        // The parentheses are full-width.
        { 3, u"CMA（ANL）订舱单"_s, u"CY_HZ_DCD_Rpt"_s },
        { 4, u"通用订舱单"_s, u"CY_ty_DCD_Rpt"_s },
        { 5, u"马士基订舱单"_s, u"CY_MSJ_DCD_Rpt"_s },
        { 6, u"广州海运"_s, u"CY_GH_dcd_Rpt"_s },
        { 7, u"深圳中远"_s, u"CY_DCD_szzy_RPT"_s },
        { 8, u"韩进订舱单"_s, u"CY_DCd_HanJin_Rpt"_s },
        { 9, u"川崎订舱单"_s, u"CY_dCd_ChuanQi_Rpt"_s },
        { 10, u"MOL订舱单"_s, u"CY_DCD_MOL_RPT"_s },
        { 11, u"Norasia订舱单"_s, u"CY_DCD_Norasia_Rpt"_s },
        { 12, u"YangMing订舱单"_s, u"CY_DcD_YANGMING_rpt"_s },
        { 13, u"以星订舱单"_s, u"CY_dcd_YIXING_rpt"_s },
        { 14, u"OOCL订舱单"_s, u"CY_DcD_OOcL_Rpt"_s },
        { 15, u"MSC订舱单"_s, u"CY_DcD_MSC_Rpt"_s },
        { 16, u"NYK订舱单"_s, u"CY_DCD_Nyk_Rpt"_s },
        { 17, u"中国外运订舱单"_s, u"CY_DcD_ZGWY_Rpt"_s },
        { 18, u"万海订舱单"_s, u"CY_Dcd_WanHai_Rpt"_s },
        { 19, u"HAPAG_LIOYD订舱单"_s, u"Cy_DcD_HaPaG_lioyd"_s },
        // A freshly opened window's empty choice prints the generic booking order.
        { 0, QString(), u"CY_ty_DCD_Rpt"_s },
    };
    return rows;
}

// Keeps table order and skips the position-0 row, so the empty text is never offered in the list.
QStringList CarrierLayout::choices()
{
    QStringList list;
    for (const CarrierLayout &row : table()) {
        if (row.position > 0)
            list << row.choice;
    }
    return list;
}

QString CarrierLayout::layoutFor(const QString &comboText)
{
    // Strips only U+0020 by hand, because QString::trimmed would also remove tabs and full-width
    // blanks, and those must stay part of the compared text. "  MSC订舱单 " gives CY_DcD_MSC_Rpt, and
    // an all-blank text becomes empty and matches the position-0 row.
    qsizetype first = 0;
    qsizetype last = comboText.size();
    while (first < last && comboText.at(first) == u' ')
        ++first;
    while (last > first && comboText.at(last - 1) == u' ')
        --last;
    const QString choice = comboText.mid(first, last - first);
    for (const CarrierLayout &row : table()) {
        // The first row with exactly the same text wins; a difference in letter case or character
        // width gives an empty result.
        if (row.choice == choice)
            return row.layout;
    }
    return {};
}

} // namespace Booking
