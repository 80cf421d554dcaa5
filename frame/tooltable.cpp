/*
 * Keeps the main window's tool table as one list, built on first use and kept for the program's
 * life. Small lambdas fill the common shapes of entry. A lookup maps a permission column back to
 * its tool name by scanning the list in order.
 */
#include "frame/tooltable.h"

#include "frame/upgradenotesreport.h"

using namespace Qt::StringLiterals;

namespace {

using A = ToolEntry::Action;

// The lambdas fix the fields each kind leaves unused. open sets a permission and a window, none
// has neither, and menu always sits in Band1 and stores in window the band it drops down. tip only
// turns on tooltipOnly for an entry built another way.
QList<ToolEntry> buildTools()
{
    auto open = [](const QString &band, const QString &tool, const QString &caption, int permission,
                   const QString &window) { return ToolEntry{band, tool, caption, permission, A::OpenWindow, window, false}; };
    auto none = [](const QString &band, const QString &tool, const QString &caption) {
        return ToolEntry{band, tool, caption, 0, A::Nothing, {}, false};
    };
    // The parameters run tool, caption, band here, and band is the band opened, not the one
    // holding the tool.
    auto menu = [](const QString &tool, const QString &caption, const QString &band) {
        return ToolEntry{u"Band1"_s, tool, caption, 0, A::Menu, band, false};
    };
    // The entry is taken by value, and the changed copy is returned.
    auto tip = [](ToolEntry entry) {
        entry.tooltipOnly = true;
        return entry;
    };
    // The list is grouped: Band1 menu headers, the entries of the bands they open, Band7 toolbar
    // buttons shown as tooltips, ChildBand entries that carry the permission columns, and Band9
    // status fields. Each of columns 1 to 23 appears once among the ChildBand entries. Tool115
    // carries 0 and so answers to no column.
    return {
        menu(u"Tool0"_s, u"【业务查询统计】"_s, u"Band2"_s),
        menu(u"Tool3"_s, u"【单证查询统计】"_s, u"Band3"_s),
        menu(u"Tool4"_s, u"【储运分析统计】"_s, u"Band10"_s),
        menu(u"Tool136"_s, u"【综合预算统计】"_s, u"Band11"_s),
        menu(u"Tool92"_s, u"【系统帮助信息】"_s, u"Band6"_s),

        open(u"Band2"_s, u"Tool109"_s, u"商品资料查询统计"_s, 0, u"YY_spZl_CXTjB"_s),
        open(u"Band2"_s, u"Tool112"_s, u"国内采购合同统计"_s, 0, u"YY_cgHt_CXtjb"_s),
        open(u"Band2"_s, u"Tool121"_s, u"国外销售合同统计"_s, 0, u"YY_WXHt_cxTjB"_s),
        open(u"Band3"_s, u"Tool108"_s, u"信用证接收统计"_s, 0, u"YY_XYz_CxTj"_s),
        open(u"Band3"_s, u"Tool110"_s, u"明细单查询统计"_s, 0, u"YY_mxd_CxTj"_s),
        open(u"Band3"_s, u"Tool120"_s, u"核销单领用回收"_s, 0, u"YY_HxD_LyHs_TJB"_s),
        open(u"Band10"_s, u"Tool130"_s, u"订舱查询统计"_s, 0, u"YY_DcD_CxTj"_s),
        open(u"Band10"_s, u"Tool131"_s, u"派车查询统计"_s, 0, u"CY_Pcd_CxTj"_s),
        none(u"Band10"_s, u"Tool132"_s, u"海运提单查询"_s),
        none(u"Band11"_s, u"Tool138"_s, u"货物装柜测算"_s),
        none(u"Band11"_s, u"Tool139"_s, u"出口成本预算"_s),
        open(u"Band11"_s, u"Tool141"_s, u"外销缴税统计"_s, 0, u"YY_ZsQk_TJB"_s),
        none(u"Band11"_s, u"Tool142"_s, u"外销合同综合统计"_s),
        open(u"Band6"_s, u"Tool59"_s, u"关于本系统..."_s, 0, u"frmAbout"_s),
        none(u"Band6"_s, u"Tool64"_s, u"系统使用说明"_s),
        open(u"Band6"_s, u"Tool61"_s, u"服务器连接设置"_s, 0, u"frmODBCLogon"_s),
        none(u"Band6"_s, u"Tool60"_s, u"数据备份与恢复"_s),
        {u"Band6"_s, u"Tool143"_s, u"数据库升级记录"_s, 0, A::Print, UpgradeNotesReport::layout(), false},
        {u"Band6"_s, u"Tool129"_s, u"退出系统"_s, 0, A::Exit, {}, false},

        tip(none(u"Band7"_s, u"Tool6"_s, u"系统优化"_s)),
        tip(open(u"Band7"_s, u"Tool19"_s, u"版本信息"_s, 0, u"frmAbout"_s)),
        tip(open(u"Band7"_s, u"Tool5"_s, u"帮助信息"_s, 0, u"frmSplash"_s)),
        tip({u"Band7"_s, u"Tool7"_s, u"退出系统"_s, 0, A::Exit, {}, false}),
        {u"Band7"_s, u"Tool23"_s, {}, 0, A::Field, {}, false},

        open(u"ChildBand1"_s, u"Tool84"_s, u"国外客户"_s, 1, u"YY_GWKH_ZL"_s),
        open(u"ChildBand1"_s, u"Tool98"_s, u"国内厂家"_s, 2, u"yy_GYszl"_s),
        open(u"ChildBand1"_s, u"Tool94"_s, u"商品资料"_s, 3, u"yy_cpbj"_s),
        open(u"ChildBand1"_s, u"Tool95"_s, u"采购合同"_s, 4, u"YY_CGHT"_s),
        open(u"ChildBand1"_s, u"Tool96"_s, u"外销合同"_s, 5, u"YY_WXHT"_s),
        open(u"ChildBand3"_s, u"Tool93"_s, u"信用证"_s, 6, u"YY_XyZ_New_Rpt"_s),
        open(u"ChildBand3"_s, u"Tool114"_s, u"制单明细表"_s, 7, u"YY_DZ_MXB"_s),
        open(u"ChildBand3"_s, u"Tool115"_s, u"税收票据"_s, 0, u"YY_SsPj_DJB"_s),
        open(u"ChildBand3"_s, u"Tool107"_s, u"核销单管理"_s, 8, u"CY_HXD_Djb"_s),
        none(u"ChildBand3"_s, u"Tool106"_s, u"议付交单结汇"_s),
        open(u"ChildBand4"_s, u"Tool103"_s, u"船务公司"_s, 9, u"Sys_CwGs_ZL"_s),
        open(u"ChildBand4"_s, u"Tool101"_s, u"订舱单"_s, 10, u"CY_Dcd_Rpt"_s),
        open(u"ChildBand4"_s, u"Tool104"_s, u"拖车公司"_s, 11, u"Sys_TcGs_Set"_s),
        open(u"ChildBand4"_s, u"Tool105"_s, u"派车单"_s, 12, u"CY_Pcd_Djb"_s),
        open(u"ChildBand4"_s, u"Tool8"_s, u"海运提单"_s, 13, u"cy_HYtD_DjB"_s),
        open(u"ChildBand2"_s, u"Tool86"_s, u"付款方式"_s, 14, u"sys_zffs"_s),
        open(u"ChildBand2"_s, u"Tool88"_s, u"币制设置"_s, 15, u"sys_bzsz"_s),
        open(u"ChildBand2"_s, u"Tool87"_s, u"结算方式"_s, 16, u"sys_fkfs"_s),
        open(u"ChildBand2"_s, u"Tool85"_s, u"区域设置"_s, 17, u"sys_qysz"_s),
        open(u"ChildBand2"_s, u"Tool89"_s, u"口岸设置"_s, 18, u"Sys_GKSZ"_s),
        open(u"ChildBand2"_s, u"Tool97"_s, u"计量单位"_s, 19, u"sys_JLDW"_s),
        open(u"ChildBand6"_s, u"Tool54"_s, u"公司注册"_s, 20, u"sys_gssz"_s),
        open(u"ChildBand6"_s, u"Tool55"_s, u"权限分配"_s, 21, u"sys_QXSZ"_s),
        open(u"ChildBand6"_s, u"Tool56"_s, u"工作人员"_s, 22, u"sys_gzry"_s),
        open(u"ChildBand6"_s, u"Tool57"_s, u"部门名称"_s, 23, u"sys_bmsz"_s),

        {u"Band9"_s, u"Tool28"_s, u"Selvane软件"_s, 0, A::Field, {}, false},
        {u"Band9"_s, u"Tool29"_s, {}, 0, A::Field, {}, false},
        {u"Band9"_s, u"Tool27"_s, {}, 0, A::Field, {}, false},
        {u"Band9"_s, u"Tool17"_s, {}, 0, A::Field, {}, false},
        {u"Band9"_s, u"Tool16"_s, u"Num Lock"_s, 0, A::Field, {}, false},
        {u"Band9"_s, u"Tool18"_s, u"2004-03-22"_s, 0, A::Field, {}, false},
    };
}

} // namespace

const QList<ToolEntry> &mainWindowTools()
{
    // The function-local static is built once on first call, and the returned reference stays
    // valid until the program ends.
    static const QList<ToolEntry> tools = buildTools();
    return tools;
}

QString toolForPermission(int column)
{
    // Many entries carry 0 for "no permission". Without this check, column 0 would return the
    // first of them, Tool0.
    if (column <= 0)
        return {};
    // This is a linear scan in table order, and the first match wins; for example, column 21
    // returns Tool55.
    for (const ToolEntry &entry : mainWindowTools()) {
        if (entry.permission == column)
            return entry.tool;
    }
    // A column above 23 matches no entry and ends here empty.
    return {};
}
