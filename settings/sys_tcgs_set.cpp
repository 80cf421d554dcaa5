/*
 * Gives only the settings in which the trucking-company window differs; ServiceCompanyForm builds
 * the window and its behaviour from them.
 */
#include "settings/sys_tcgs_set.h"

using namespace Qt::StringLiterals;

Sys_TcGs_Set::Sys_TcGs_Set(QWidget *parent)
    : ServiceCompanyForm(differences(), parent)
{
}

ServiceCompanyForm::Differences Sys_TcGs_Set::differences()
{
    Differences diff;
    diff.caption = u"拖车公司资料设置"_s;
    diff.designSize = QSize(11865, 6945);
    diff.table = u"sys_tcgs"_s;
    diff.codeLabel = u"拖车公司编号"_s;
    diff.nameLabel = u"拖车公司名称"_s;
    diff.movable = true;
    diff.textColor = RecordForm::highlightColor();
    // Eleven field rectangles, listed by field position rather than screen order. The fifth sits
    // at top 5160, below the others.
    diff.fields = { QRect(1620, 390, 2175, 375), QRect(1620, 915, 4725, 375), QRect(1620, 1455, 4725, 375),
        QRect(1620, 1980, 4725, 375), QRect(1620, 5160, 6795, 375), QRect(1620, 2505, 4725, 375),
        QRect(1620, 3045, 6795, 375), QRect(1620, 3570, 6795, 375), QRect(1620, 4095, 6795, 375),
        QRect(1590, 4635, 1575, 375), QRect(5610, 4575, 2775, 375) };
    diff.grid = QRect(30, 30, 3285, 6885);
    // The frame's top of -90 starts it just above the window's edge.
    diff.frame = QRect(3330, -90, 8490, 6990);
    diff.picture = QRect(6600, 390, 1695, 1665);
    diff.setLogo = QRect(6600, 2100, 1695, 375);
    diff.clearLogo = QRect(6600, 2475, 1695, 345);
    diff.logoPath = QRect(7320, 300, 2355, 405);
    diff.buttonFrame = QRect(90, 5970, 8355, 975);
    // The left edges of the ten bar buttons, in bar order.
    diff.buttonLefts = { 120, 735, 1350, 1965, 3930, 4545, 5430, 6045, 6975, 7635 };
    diff.tabOrder = { u"Command2"_s, u"Command1"_s, u"Text(10)"_s, u"Text(9)"_s, u"Text(8)"_s, u"Text(7)"_s,
        u"Text(6)"_s, u"Text(5)"_s, u"Text(0)"_s, u"Text(1)"_s, u"cmdmd"_s, u"cmdnext"_s, u"cmdxq"_s,
        u"cmdqd"_s, u"Cmdadd"_s, u"CmdOK"_s, u"Cmddelete"_s, u"Cmdedit"_s, u"Cmdcancel"_s, u"Cmdreturn"_s,
        u"Text(2)"_s, u"Text(3)"_s, u"Text(4)"_s, u"Text1"_s, u"TDBGrid3"_s };
    return diff;
}
