/*
 * Describes the dispatch-order query window as data for QueryForm, which builds the list, the
 * period and company filters, the footer totals, the buttons and the grouped prints from it. The
 * only code of its own prints the current row's dispatch letter through printDispatchOrder.
 */
#include "shipping/cy_pcd_cxtj.h"

#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "shipping/dispatchprint.h"

using namespace Qt::StringLiterals;

QueryForm::Definition CY_Pcd_CxTj::definition()
{
    Definition def;
    def.caption = u"派车单查询统计"_s;
    def.designSize = QSize(15240, 8100);
    def.table = u"cy_pcd_rpt"_s;
    // Only orders with a non-empty number are listed.
    def.condition = u"pcdh <> ''"_s;
    // The list is ordered by number on load, and by dispatching company, date and number after a
    // search.
    def.loadOrder = u"pcdh, djrq"_s;
    def.findOrder = u"pcgs, djrq, pcdh"_s;

    def.gridTwips = QRect(0, 0, 15240, 5900);
    def.columns = {
        { u"pcdh"_s, u"派车单号"_s, 1100 },
        { u"djrq"_s, u"派车日期"_s, 1100 },
        { u"pcgs"_s, u"派车公司"_s, 1800 },
        { u"tcgs"_s, u"拖车公司"_s, 1800 },
        { u"zhdz"_s, u"装货地点"_s, 1800 },
        { u"fpbh"_s, u"发票编号"_s, 1200 },
        { u"pcfy"_s, u"拖车费用"_s, 1100, true, u"#,##0.00"_s },
        { u"ghfth"_s, u"柜号/封条号"_s, 1900 },
        { u"escg"_s, u"20' 柜数"_s, 800, true },
        { u"sscg"_s, u"40'柜数"_s, 800, true },
        { u"sscgg"_s, u"40'H柜"_s, 800, true },
        { u"sswcg"_s, u"45'柜"_s, 800, true },
    };
    // The numbers are footer cell positions. Captions sit in cells 0 and 4. Each total names its
    // footer cell, its kind and the field it sums, with an optional text before and after the
    // value.
    def.footerCaptions = { { 0, u"总计次数"_s }, { 4, u"车费总计"_s } };
    using Kind = Total::Kind;
    def.totals = {
        { 1, Kind::Count, {}, u" "_s, u"次"_s },
        { 5, Kind::Money, u"pcfy"_s, u" "_s, {} },
        { 8, Kind::Sum, u"escg"_s, {}, {} },
        { 9, Kind::Sum, u"sscg"_s, {}, {} },
        { 10, Kind::Sum, u"sscgg"_s, {}, {} },
        { 11, Kind::Sum, u"sswcg"_s, {}, {} },
    };

    def.frame = u"Frame1"_s;
    def.frameCaption = u"附属查询条件"_s;
    def.frameTwips = QRect(0, 5950, 15240, 2100);
    Period &period = def.period;
    period.field = u"djrq"_s;
    period.fromCaption = u"起始日期："_s;
    period.toCaption = u"截止日期："_s;
    period.fromLabelTwips = QRect(200, 400, 1100, 300);
    period.fromTwips = QRect(1300, 330, 1800, 360);
    period.toLabelTwips = QRect(3400, 400, 1100, 300);
    period.toTwips = QRect(4500, 330, 1800, 360);
    def.filters = {
        { u"Combo1"_s, u"派车公司："_s, QRect(200, 1100, 1100, 300), QRect(1300, 1030, 3000, 360), u"pcgs"_s,
            u"select distinct pcgs from cy_pcd_rpt where pcgs is not null order by pcgs"_s },
        { u"Combo2"_s, u"拖车公司："_s, QRect(4600, 1100, 1100, 300), QRect(5700, 1030, 3000, 360), u"tcgs"_s,
            u"select distinct tcgs from cy_pcd_rpt where tcgs is not null order by tcgs"_s },
    };
    def.clear = { u"Command1"_s, u"清空"_s, QRect(8900, 1000, 800, 420) };
    def.find = { u"CmdFIND"_s, u"查询"_s, QRect(10000, 600, 1000, 700) };
    def.print = { u"CmdPRINT"_s, u"列印查询表"_s, QRect(11100, 600, 1200, 700) };
    def.printCurrent = { u"Cur_prt"_s, u"当前派车单"_s, QRect(12400, 600, 1200, 700) };
    def.exit = { u"CmdEXIT"_s, u"退出"_s, QRect(13700, 600, 1000, 700) };

    def.groupingQuestion = u"是按拖车公司分组统计吗？否则按派车公司分组。"_s;
    // Yes groups the statistics layout by trucking company, then date and number. No uses the
    // other layout, grouped by dispatching company.
    def.yesLayout = { u"Cy_Pcd_Cxtj_rptB"_s, { u"tcgs"_s, u"djrq"_s, u"pcdh"_s } };
    def.noLayout = { u"CY_pcd_cxtj_RpT"_s, { u"pcgs"_s, u"djrq"_s, u"pcdh"_s } };
    def.countLabel = u"L_pCCs"_s;
    return def;
}

CY_Pcd_CxTj::CY_Pcd_CxTj(QWidget *parent)
    : QueryForm(definition(), parent)
{
}

void CY_Pcd_CxTj::printCurrentRow()
{
    // The letter is printed for the current list row's order number, read through the list's own
    // database.
    printDispatchOrder(Sql::text(list()->value(u"pcdh"_s)), list()->database(), this);
}
