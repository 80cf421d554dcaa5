/*
 * Configures the domestic-supplier window by handing PartnerWindow two fixed descriptions built by
 * static functions. definition() starts from baseDefinition() and sets the table, the code column,
 * the ordered record source, the required fields, the captions and columns of the text fields and
 * lists, the list columns and the tab order. setup() gives PartnerWindow the key, name and
 * first-list columns, the quick-search trimming, the duplicate and print messages and the two
 * report layouts.
 */
#include "masterdata/yy_gyszl.h"

using namespace Qt::StringLiterals;

// The definition and setup are built before the base class is constructed, so they can use nothing
// of this object.
yy_GYszl::yy_GYszl(QWidget *parent)
    : PartnerWindow(definition(), setup(), parent)
{
}

RecordForm::Definition yy_GYszl::definition()
{
    Definition def = baseDefinition();
    def.caption = u"国内厂商资料登记_表"_s;
    def.table = u"yy_gyszl"_s;
    def.codeColumns = { u"gfbh"_s };
    def.recordSource = u"select * from yy_gyszl order by gfbh, zwmc"_s;
    // Indexes 0 and 1 are gfbh and zwmc, the code and the Chinese name; either one empty gives the
    // single requiredMessage.
    def.requiredFields = { 0, 1 };
    def.requiredMessage = u"所有名称不能为空"_s;
    def.controls = PartnerWindow::controls(
        { u"厂商编号:"_s,
            { u"厂商编号:"_s, u"中文名称:"_s, u"中文地址:"_s, u"联系电话:"_s, u"传真号码:"_s, u"法人代表:"_s,
                u"日       期:"_s, u"汇   率:"_s, u"英文地址:"_s, u"英文名称:"_s, u"联 系 人:"_s, u"开户银行:"_s,
                u"信用等级:"_s, u"银行账号:"_s, u"统一税号:"_s, u"电子邮箱:"_s, u"网络地址:"_s, u"邮政编码:"_s,
                u"经营范围:"_s },
            { u"省、自治区、直辖市:"_s, u"币       制:"_s, u"结算方式:"_s, u"登记员:"_s, u"付款方式:"_s } },
        { u"gfbh"_s, u"zwmc"_s, u"zwdz"_s, u"phone"_s, u"fax"_s, u"frdb"_s, u"djrq"_s, u"hl"_s, u"ywdz"_s,
            u"ywmc"_s, u"lxr"_s, u"khh"_s, u"xydj"_s, u"yhzh"_s, u"tysh"_s, u"dzyx"_s, u"wz"_s, u"yzbm"_s,
            u"jyfw"_s },
        { u"sheng"_s, u"bizh"_s, u"fkfs"_s, u"djy"_s, u"zffs"_s });
    // The list shows the code and zwmc, the Chinese name, matching the sort order of the record
    // source.
    def.gridColumns = { { u"gfbh"_s, u"厂商编号"_s, 1000 }, { u"zwmc"_s, u"厂商名称"_s, 1500 } };
    // Down the pairs of the two columns; the buttons from the right, then the list and the search.
    def.tabOrder = { u"Text1(0)"_s, u"Combo1(0)"_s, u"Text1(1)"_s, u"Text1(9)"_s, u"Text1(2)"_s,
        u"Text1(8)"_s, u"Text1(5)"_s, u"Text1(11)"_s, u"Text1(12)"_s, u"Text1(13)"_s, u"Text1(10)"_s,
        u"Text1(14)"_s, u"Text1(3)"_s, u"Text1(4)"_s, u"Text1(15)"_s, u"Text1(16)"_s, u"Text1(17)"_s,
        u"Text1(18)"_s, u"Combo1(1)"_s, u"Text1(7)"_s, u"Combo1(2)"_s, u"Text1(6)"_s, u"Combo1(3)"_s,
        u"Combo1(4)"_s, u"Cmdreturn"_s, u"Cmdcancel"_s, u"Cmdedit"_s, u"Cmddelete"_s, u"CmdOK"_s, u"cmdqd"_s,
        u"cmdxq"_s, u"cmdnext"_s, u"cmdmd"_s, u"Cmdprint"_s, u"Cmdadd"_s, u"Cmd_find"_s, u"TDBGrid3"_s,
        u"Text2"_s };
    return def;
}

PartnerWindow::Setup yy_GYszl::setup()
{
    // trimQuickSearch is false, so the quick search uses the text as typed, spaces included;
    // firstListColumn sheng feeds the province list.
    return {
        .table = u"yy_gyszl"_s,
        .keyColumn = u"gfbh"_s,
        .nameColumn = u"zwmc"_s,
        .firstListColumn = u"sheng"_s,
        .trimQuickSearch = false,
        // The supplier window speaks of a "客户编号" here as well; the text is kept as it stands.
        .duplicateMessage = u"客户编号，不能重复，请核对！"_s,
        .printQuestion = u"是否打印当前厂家资料？否则打印国内厂家简表。"_s,
        .sheetLayout = u"Yy_Gys_xxZl"_s,
        .listLayout = u"YY_Gys_JMZL"_s,
    };
}
