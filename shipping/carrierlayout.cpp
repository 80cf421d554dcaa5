/*
 * Maps the bill-of-lading print choices to report layouts. An "own" entry names its own layout and
 * has no header lines. A "carrier" entry uses the generic layout and adds two name lines, a fax
 * line and a telephone line. carrierLayoutFor finds an entry by the choice with outer blanks
 * removed, and carrierHeaderLabels turns an entry into label values for the generic layout.
 * printChoices is the list of choices offered, and each of them has an entry in the table.
 */
#include "shipping/carrierlayout.h"

using namespace Qt::StringLiterals;

namespace BillOfLading {

namespace {

// The offices' fax and telephone numbers are the company's to fill in here.
const QString s_fax = u"Fax:"_s;
const QString s_telephone = u"Tel:"_s;

// No header lines and the flag off: the layout prints without labels.
CarrierLayout own(const QString &choice, const QString &layout)
{
    return { choice, layout, false, {}, {}, {}, {} };
}

CarrierLayout carrier(const QString &choice, const QString &name, const QString &secondName,
    const QString &fax = s_fax, const QString &telephone = s_telephone)
{
    // Every carrier entry prints in the generic layout. Fax and telephone default to the bare
    // "Fax:" and "Tel:" prefixes.
    return { choice, genericLayout(), true, name, secondName, fax, telephone };
}

// Removes leading and trailing blanks only: any other character of a choice counts.
QString withoutBlanks(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // Only ASCII spaces are removed. Example: "  APL提单 " becomes "APL提单", but a tab or full-width
    // space stays and the choice then matches nothing.
    while (first < last && text.at(first) == u' ')
        ++first;
    while (last > first && text.at(last - 1) == u' ')
        --last;
    return text.mid(first, last - first);
}

} // namespace

QString genericLayout()
{
    return u"CY_HYTD_WanNe_Rpt"_s;
}

const QList<CarrierLayout> &carrierLayouts()
{
    static const QList<CarrierLayout> table {
        own(QString(), genericLayout()),
        own(u"通用提单"_s, u"CY_HYTD_RPT"_s),
        own(u"APL提单"_s, u"CY_HYTD_RPT"_s),
        own(u"广州海运提单"_s, u"CY_hytd_GH_rpt"_s),
        own(u"马士基提单"_s, u"CY_HYTD_mSj_Rpt"_s),
        own(u"中国外运提单"_s, u"CY_HYTD_ZgWy_Rpt"_s),
        own(u"HAPAG_LIOYD提单"_s, u"Cy_HytD_Hapag_Rpt"_s),
        carrier(u"铁行渣华"_s, u"铁行渣华(中国)船务公司深圳分公司"_s, QString()),
        carrier(u"CMA（ANL）提单"_s, QString(), u"CMA CGM(CHINA) SHIPPING CO.,LTD SHENZHEN BRANCH"_s),
        carrier(u"深圳中远提单"_s, u"深圳市中远国际货运有限公司"_s, u"COSCO SHENZHEN INTERNATIONAL FREIGHT CO.,LTD"_s),
        carrier(u"韩进提单"_s, u"ATLANTA SHIPPING AGENT CO.,LTD"_s, u"AS AGENT HANJIN SHIPPING SHENZHEN OFFICE"_s),
        carrier(u"川崎提单"_s, u"川崎汽船（中国）有限公司"_s, u" K LINE（CHINA）CO.,LTD SHENZHEN BRANCH"_s),
        carrier(u"MOL提单"_s, u"商船三井船舶有限公司"_s, u"MOL （CHINA） CO., LTD"_s),
        carrier(u"Norasia提单"_s, u"ＮＯＲＡＳＩＡ"_s, QString()),
        carrier(u"YangMinG提单"_s, QString(), u"YANG MING LINE"_s),
        carrier(u"以星提单"_s, u"以星轮船（中国）船务有限公司 深圳分公司"_s,
            u"ZIM ISREAL NAVIGATION（CHINA）CO.,LTD SHENZHEN BRANCH"_s),
        carrier(u"OOCL提单"_s, u"ＯＯＣＬ　ＣＯＭＰＡＮＹ"_s, QString()),
        carrier(u"MSC提单"_s, u"MEDITERRANEAN SHIPPING COMPANY S.A.GENNVA"_s,
            u"MEDITERRANEAN SHIPPING COMPANY(HONGKONG) LIMITED"_s, s_fax, QString()),
        carrier(u"NYK提单"_s, u"日本邮船（中国）有限公司 深圳分公司"_s, u"NIPPON YUSEN KAISHA"_s),
        carrier(u"万海提单"_s, u"中国外运广东东莞分公司"_s, u"万海航运服务有限公司"_s),
    };
    return table;
}

QStringList printChoices()
{
    // The empty choice is not offered, and the order differs from the table's order. Each of the
    // 19 entries matches one table entry.
    return { u"铁行渣华"_s, u"APL提单"_s, u"CMA（ANL）提单"_s, u"通用提单"_s, u"马士基提单"_s, u"广州海运提单"_s,
        u"深圳中远提单"_s, u"韩进提单"_s, u"川崎提单"_s, u"MOL提单"_s, u"Norasia提单"_s, u"YangMinG提单"_s,
        u"以星提单"_s, u"OOCL提单"_s, u"MSC提单"_s, u"NYK提单"_s, u"中国外运提单"_s, u"万海提单"_s,
        u"HAPAG_LIOYD提单"_s };
}

const CarrierLayout *carrierLayoutFor(const QString &choice)
{
    const QString wanted = withoutBlanks(choice);
    for (const CarrierLayout &entry : carrierLayouts()) {
        // An exact, case-sensitive comparison; the first matching entry is returned.
        if (entry.choice == wanted)
            return &entry;
    }
    return nullptr;
}

QVariantHash carrierHeaderLabels(const CarrierLayout &entry)
{
    // The four labels the generic layout fills. An own entry gives all four empty.
    return { { u"L_cwgs"_s, entry.nameLine }, { u"L_yWmC"_s, entry.secondNameLine }, { u"L_FAx"_s, entry.faxLine },
        { u"L_teL"_s, entry.telephoneLine } };
}

} // namespace BillOfLading
