/*
 * Holds the two fixed tables of booking-header boxes, one for each tab page, each listed in
 * Tab-key order rather than screen order. Each entry gives the box's name, bound column, label
 * caption, row, and left edge in twips, plus its line span and fixed list entries where set. A
 * window places a box at bookingRowTop of its row and at the given left edge.
 */
#include "booking/bookingheaderfields.h"

using namespace Qt::StringLiterals;

namespace {

// Fixed list entries shared by several list boxes on the extra page.
const QStringList s_yesNo { u"是"_s, u"否"_s };
const QStringList s_paid { u"预付"_s, u"到付"_s };

} // namespace

// The header boxes in the order of the Tab key.
QList<BookingHeaderField> bookingBasicFields()
{
    // Left edges of the basic page's two columns. Combo1(1) binds no column. Text(3) and Text(5)
    // span two lines, so they cover right-hand rows 3–4 and 5–6.
    constexpr int left = 60;
    constexpr int right = 4600;
    return {
        { u"Text(22)"_s, u"cw_dcdh"_s, u"订舱单号:"_s, 0, left },
        { u"Text(1)"_s, u"djrq"_s, u"订舱日期:"_s, 1, left },
        { u"Combo1(1)"_s, QString(), u"导入发票:"_s, 2, left },
        { u"Combo1(0)"_s, u"tygs"_s, u"托运公司:"_s, 3, left },
        { u"Combo1(2)"_s, u"cygs"_s, u"承运公司:"_s, 4, left },
        { u"Text(3)"_s, u"shr"_s, u"收 货 人："_s, 3, right, 2 },
        { u"Text(5)"_s, u"tzr"_s, u"通 知 人："_s, 5, right, 2 },
        { u"Text(7)"_s, u"ycys"_s, u"首程运输："_s, 5, left },
        { u"Text(2)"_s, u"ship_name"_s, u"船名/航次："_s, 6, left },
        { u"Text(4)"_s, u"zhgk"_s, u"装货港口："_s, 7, left },
        { u"Text(6)"_s, u"xhgk"_s, u"卸货港口："_s, 0, right },
        { u"Text(8)"_s, u"mdgk"_s, u"目的港口："_s, 1, right },
        { u"Text(20)"_s, u"zyqx"_s, u"装运期限："_s, 2, right },
    };
}

QList<BookingHeaderField> bookingExtraFields()
{
    // Left edges of the extra page's three columns. Text(9) spans rows 0–1 of column b, which is
    // why the next box there starts at row 2. Text(11) stands in column a but is listed last, so
    // it is the Tab key's last stop on this page.
    constexpr int a = 60;
    constexpr int b = 3100;
    constexpr int c = 6140;
    return {
        { u"Combo1(3)"_s, u"sfzt"_s, u"是否自拖:"_s, 0, a, 1, s_yesNo },
        { u"Combo1(5)"_s, u"hyf"_s, u"海运费："_s, 1, a, 1, s_paid },
        { u"Combo1(4)"_s, u"sfzb"_s, u"是否自报:"_s, 2, a, 1, s_yesNo },
        { u"Combo1(6)"_s, u"mtf"_s, u"码头费："_s, 3, a, 1, s_paid },
        { u"Text(13)"_s, u"sc_code"_s, u"Scac Code："_s, 4, a },
        { u"Combo1(8)"_s, u"zjsb"_s, u"舱单是否自己申报:"_s, 5, a, 1, s_yesNo },
        { u"Combo1(9)"_s, u"zgxzf"_s, u"重柜是否需要熏蒸:"_s, 6, a, 1, s_yesNo },
        { u"Text(9)"_s, u"beizhu"_s, u"拖车公司："_s, 0, b, 2 },
        { u"Combo1(7)"_s, u"tcfzfz"_s, u"拖车费支付者："_s, 2, b, 1, { u"工厂"_s, u"托运者"_s } },
        { u"Text(10)"_s, u"jfr"_s, u"支付者姓名："_s, 3, b },
        { u"Text(12)"_s, u"jfr_phone"_s, u"支付者电话："_s, 4, b },
        { u"Text(14)"_s, u"jfr_fax"_s, u"支付者传真："_s, 5, b },
        { u"Text(15)"_s, u"tdlqdd"_s, u"提单领取地点："_s, 6, b },
        { u"Text(17)"_s, u"tygs_phone"_s, u"托运人联系电话："_s, 7, b },
        { u"Text(23)"_s, u"escg"_s, u"柜型柜数：X20'柜"_s, 0, c },
        { u"Text(24)"_s, u"sscg"_s, u"X40'柜"_s, 1, c },
        { u"Text(25)"_s, u"sschg"_s, u"X40'高柜"_s, 2, c },
        { u"Text(26)"_s, u"sswcg"_s, u"X45'柜"_s, 3, c },
        { u"Text(16)"_s, u"gxgs"_s, u"预订特殊柜型："_s, 4, c },
        { u"Text(18)"_s, u"zgxxdd"_s, u"做柜详细时间、地点："_s, 5, c },
        { u"Text(19)"_s, u"bgdz"_s, u"报关时间地点、电话："_s, 6, c },
        { u"Text(21)"_s, u"fyzj"_s, u"费用总计："_s, 7, c },
        { u"Text(11)"_s, u"ffdd"_s, u"付费地点："_s, 7, a },
    };
}
