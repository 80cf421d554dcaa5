/*
 * Lays out the units-of-measure form: a grid, three text boxes bound to jlbh, jldw and beizhu, a
 * highlighted note label and a button bar. All record behaviour comes from RecordForm. The code
 * settings point RecordForm's code handling at the jlbh column of sys_jldw with the prefix J.
 */
#include "settings/sys_jldw.h"

using namespace Qt::StringLiterals;

sys_JLDW::sys_JLDW(QWidget *parent)
    : RecordForm(definition(), parent)
{
}

RecordForm::Definition sys_JLDW::definition()
{
    const Font fieldFont { u"Arial"_s, 11.25 };
    const Font noteFont { u"Arial"_s, 9 };
    const QString frame = u"Frame1"_s;

    Definition def;
    def.caption = u"计量单位设置"_s;
    def.designSize = QSize(9975, 6690);
    def.table = u"sys_jldw"_s;
    def.recordSource = u"select * from sys_jldw"_s;
    def.codeTable = u"sys_jldw"_s;
    def.codeColumn = u"jlbh"_s;
    def.codePrefix = u"J"_s;
    def.controls = {
        Control::frame(frame, QRect(0, 0, 9975, 6690)),
        Control::grid(u"TDBGrid3"_s, QRect(45, 135, 3225, 6480)).in(frame),
        Control::label(u"Label1(0)"_s, QRect(4170, 1110, 0, 0), u"编    号:"_s).in(frame).withFont(fieldFont),
        Control::textBox(u"Text(0)"_s, QRect(5325, 1035, 2175, 375), u"jlbh"_s).in(frame).withFont(fieldFont),
        Control::label(u"Label1(1)"_s, QRect(4110, 1740, 0, 0), u"计量单位:"_s).in(frame).withFont(fieldFont),
        Control::textBox(u"Text(1)"_s, QRect(5325, 1665, 2175, 375), u"jldw"_s).in(frame).withFont(fieldFont),
        Control::label(u"Label1(2)"_s, QRect(4170, 2430, 0, 0), u"备    注:"_s).in(frame).withFont(fieldFont),
        Control::textBox(u"Text(2)"_s, QRect(5325, 2295, 4305, 375), u"beizhu"_s)
            .in(frame)
            .withFont(fieldFont),
        Control::label(u"Label1(3)"_s, QRect(4170, 5100, 4875, 255), u"注:一般名称为英文公制，请注意填写。"_s)
            .in(frame)
            .withFont(noteFont)
            .withForeground(highlightColor()),
        Control::frame(u"Frame2"_s, QRect(3330, 5640, 6540, 975)).in(frame),
    };
    // No captions are passed here, only the ten positions in twips inside Frame2.
    def.controls += buttonBar(u"Frame2"_s,
        { { 120, 240 }, { 735, 240 }, { 1350, 240 }, { 1965, 240 }, { 2700, 240 }, { 3315, 240 },
            { 3930, 240 }, { 4560, 240 }, { 5175, 240 }, { 5790, 240 } });
    def.gridColumns = { { u"jlbh"_s, u"计量编号"_s, 2514 }, { u"jldw"_s, u"计量单位"_s, 767 } };
    // The tab order starts at the remark box Text(2), runs through the buttons, then the unit and
    // code boxes, and ends on the grid.
    def.tabOrder = { u"Text(2)"_s, u"Cmdreturn"_s, u"Cmdcancel"_s, u"Cmdedit"_s, u"Cmddelete"_s, u"CmdOK"_s,
        u"Cmdadd"_s, u"cmdqd"_s, u"cmdxq"_s, u"cmdnext"_s, u"cmdmd"_s, u"Text(1)"_s, u"Text(0)"_s,
        u"TDBGrid3"_s };
    return def;
}
