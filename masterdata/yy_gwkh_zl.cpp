/*
 * Configures the foreign-customer window by handing PartnerWindow two fixed descriptions, both
 * built by static functions. definition() starts from baseDefinition() and sets the table, the
 * code column, the ordered record source, the required field, the captions and columns of the text
 * fields and lists, the list columns and the tab order. setup() names the key, name and first-list
 * columns, the quick-search trimming, the duplicate and print messages and the two report layouts.
 */
#include "masterdata/yy_gwkh_zl.h"

using namespace Qt::StringLiterals;

// Both descriptions are built before the base class is constructed, so they can use nothing of
// this object.
YY_GWKH_ZL::YY_GWKH_ZL(QWidget *parent)
    : PartnerWindow(definition(), setup(), parent)
{
}

RecordForm::Definition YY_GWKH_ZL::definition()
{
    Definition def = baseDefinition();
    def.caption = u"国外客户录入窗口"_s;
    def.movable = true;
    def.table = u"yy_gwkh_zl"_s;
    def.codeColumns = { u"khbh"_s };
    // Ordered by code and then by name, so records with equal codes still come in a fixed order.
    def.recordSource = u"select * from yy_gwkh_zl order by khbh, khmc"_s;
    // Index 0 is the first text field, khbh, so only an empty code is refused, with
    // requiredMessage.
    def.requiredFields = { 0 };
    def.requiredMessage = u"编号不能为空"_s;
    // The asterisks mark what the export contract copies (English name and address); they do not
    // make the fields required.
    def.controls = PartnerWindow::controls(
        { u"客户编号:"_s,
            { u"客户编号:"_s, u"*英文名称:"_s, u"*英文地址:"_s, u"联系电话:"_s, u"传真号码:"_s, u"法人代表:"_s,
                u"日     期:"_s, u"汇率:"_s, u"中文地址:"_s, u"中文名称:"_s, u"联 系 人:"_s, u"开户银行:"_s,
                u"信用等级:"_s, u"银行账号:"_s, u"统一税号:"_s, u"电子邮箱:"_s, u"网络地址:"_s, u"邮政编码:"_s,
                u"经营范围:"_s },
            { u"国别:"_s, u"币     制:"_s, u"结算方式:"_s, u"登记员:"_s, u"付款方式:"_s } },
        { u"khbh"_s, u"khmc"_s, u"zwdz"_s, u"phone"_s, u"fax"_s, u"frdb"_s, u"djrq"_s, u"hl"_s, u"ywdz"_s,
            u"ywmc"_s, u"lxr"_s, u"khh"_s, u"xydj"_s, u"yhzh"_s, u"tysh"_s, u"dzyx"_s, u"wz"_s, u"yzbm"_s,
            u"jyfw"_s },
        { u"gb"_s, u"bizh"_s, u"fkfs"_s, u"djy"_s, u"zffs"_s });
    // The list shows only the code and khmc, the English name the export documents copy.
    def.gridColumns = { { u"khbh"_s, u"客户编号"_s, 1000 }, { u"khmc"_s, u"国外客户"_s, 1500 } };
    // Down the left column, then down the right one; the buttons from Find on, then the search.
    def.tabOrder = { u"Text1(0)"_s, u"Combo1(0)"_s, u"Text1(1)"_s, u"Text1(9)"_s, u"Text1(2)"_s,
        u"Text1(8)"_s, u"Text1(5)"_s, u"Text1(12)"_s, u"Text1(10)"_s, u"Text1(3)"_s, u"Text1(15)"_s,
        u"Text1(17)"_s, u"Text1(11)"_s, u"Text1(13)"_s, u"Text1(14)"_s, u"Text1(4)"_s, u"Text1(16)"_s,
        u"Text1(18)"_s, u"Combo1(1)"_s, u"Text1(7)"_s, u"Combo1(2)"_s, u"Text1(6)"_s, u"Combo1(3)"_s,
        u"TDBGrid3"_s, u"Combo1(4)"_s, u"Cmd_find"_s, u"Cmdadd"_s, u"Cmdprint"_s, u"cmdmd"_s, u"cmdnext"_s,
        u"cmdxq"_s, u"cmdqd"_s, u"CmdOK"_s, u"Cmddelete"_s, u"Cmdedit"_s, u"Cmdcancel"_s, u"Cmdreturn"_s,
        u"Text2"_s };
    return def;
}

PartnerWindow::Setup YY_GWKH_ZL::setup()
{
    // trimQuickSearch is true here, while the supplier window passes false; firstListColumn gb
    // feeds the country list.
    return {
        .table = u"yy_gwkh_zl"_s,
        .keyColumn = u"khbh"_s,
        .nameColumn = u"khmc"_s,
        .firstListColumn = u"gb"_s,
        .trimQuickSearch = true,
        .duplicateMessage = u"客户编码，不能重复，请核对！"_s,
        .printQuestion = u"是否打印当前客户资料？否则打印全部客户简表。"_s,
        .sheetLayout = u"YY_KhZl_XX_Rpt"_s,
        .listLayout = u"khzl_rpt"_s,
    };
}
