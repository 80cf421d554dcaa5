/*
 * Supplies the shipping-company window's wording and layout to ServiceCompanyForm, which builds
 * the window and its behaviour from them.
 */
#include "settings/sys_cwgs_zl.h"

using namespace Qt::StringLiterals;

Sys_CwGs_ZL::Sys_CwGs_ZL(QWidget *parent)
    : ServiceCompanyForm(differences(), parent)
{
}

ServiceCompanyForm::Differences Sys_CwGs_ZL::differences()
{
    Differences diff;
    diff.caption = u"船务公司资料录入"_s;
    diff.designSize = QSize(11640, 6945);
    diff.table = u"sys_cwgs"_s;
    diff.codeLabel = u"船公司编号"_s;
    diff.nameLabel = u"船公司名称"_s;
    // The eleven boxes are Text(0) to Text(10) in ServiceCompanyForm's column order: code, name,
    // English name, address, remark, telephone, fax, email, contact, postcode, telegraphic
    // address. The remark sits lowest at 5130, and the tab order visits Text(4) last among the
    // fields. Only Text(10) starts beyond 3000, so its label goes to 6090 − 1035 = 5055; all
    // others are labelled at 60.
    diff.fields = { QRect(1530, 360, 2175, 375), QRect(1560, 885, 4725, 375), QRect(1560, 1425, 4725, 375),
        QRect(1590, 1950, 4725, 375), QRect(1560, 5130, 6555, 375), QRect(1590, 2475, 4725, 375),
        QRect(1560, 3015, 6525, 375), QRect(1560, 3540, 6495, 375), QRect(1560, 4065, 6495, 375),
        QRect(1560, 4605, 1575, 375), QRect(6090, 4545, 1965, 375) };
    diff.grid = QRect(30, 30, 3315, 6855);
    diff.frame = QRect(3450, -60, 8160, 6960);
    diff.picture = QRect(6360, 180, 1695, 1665);
    diff.setLogo = QRect(6360, 1890, 1695, 375);
    diff.clearLogo = QRect(6360, 2265, 1695, 345);
    diff.logoPath = QRect(7080, 90, 2355, 405);
    diff.buttonFrame = QRect(120, 5940, 7965, 975);
    diff.buttonLefts = { 120, 735, 1350, 1965, 3690, 4305, 5130, 5745, 6585, 7245 };
    diff.tabOrder = { u"Text(0)"_s, u"Text(1)"_s, u"Text(2)"_s, u"Text(3)"_s, u"Text(5)"_s, u"Text(6)"_s,
        u"Text(7)"_s, u"Text(8)"_s, u"Text(9)"_s, u"Text(10)"_s, u"Text(4)"_s, u"Cmdreturn"_s, u"Cmdcancel"_s,
        u"Cmdedit"_s, u"Cmddelete"_s, u"CmdOK"_s, u"Cmdadd"_s, u"cmdqd"_s, u"cmdxq"_s, u"cmdnext"_s,
        u"cmdmd"_s, u"Command1"_s, u"Command2"_s, u"Text1"_s, u"TDBGrid3"_s };
    return diff;
}
