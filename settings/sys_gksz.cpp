/*
 * Defines the common-port window: a grid of code and name, five label and text box pairs built in
 * a loop, a note and the button bar. Codes take the prefix "P", and the English name, port type
 * and remark boxes are the blank-filled ones.
 */
#include "settings/sys_gksz.h"

using namespace Qt::StringLiterals;

Sys_GKSZ::Sys_GKSZ(QWidget *parent)
    : RecordForm(definition(), parent)
{
}

RecordForm::Definition Sys_GKSZ::definition()
{
    const Font fieldFont { u"Arial"_s, 11.25 };
    const Font noteFont { u"Arial"_s, 9 };
    const QString frame = u"Frame1"_s;

    Definition def;
    def.caption = u"常用港口设置"_s;
    def.designSize = QSize(10200, 6645);
    def.table = u"sys_gksz"_s;
    def.recordSource = u"select * from sys_gksz"_s;
    def.codeTable = u"sys_gksz"_s;
    def.codeColumn = u"gkbh"_s;
    def.codePrefix = u"P"_s;
    // Readers of the port table take a blank text as empty.
    def.blankFilledFields = { 2, 3, 4 };
    def.controls = {
        Control::frame(frame, QRect(0, 0, 10200, 6645)),
        Control::grid(u"TDBGrid3"_s, QRect(45, 135, 3405, 6465)).in(frame),
    };
    const QStringList labels { u"港口编号:"_s, u"*港口名称:"_s, u"*英文名称:"_s, u"港口性质:"_s,
        u"备注说明:"_s };
    const QStringList columns { u"gkbh"_s, u"gkmc"_s, u"gkmc_en"_s, u"gkxz"_s, u"beizhu"_s };
    // Each row sits 585 below the previous one: the label top is 750 + 585i and the box top is 660
    // + 585i, so the remark row (i = 4) has its label at 3090 and its box at 3000. The code box is
    // 2175 wide and the rest are 4965. The bound 5 must match the length of both lists above.
    for (int i = 0; i < 5; ++i) {
        def.controls.append(
            Control::label(u"Label1(%1)"_s.arg(i), QRect(3705, 750 + 585 * i, 0, 0), labels.at(i))
                .in(frame)
                .withFont(fieldFont));
        def.controls.append(Control::textBox(
            u"Text(%1)"_s.arg(i), QRect(4800, 660 + 585 * i, i == 0 ? 2175 : 4965, 375), columns.at(i))
                                .in(frame)
                                .withFont(fieldFont));
    }
    def.controls += {
        Control::label(u"Label1(5)"_s, QRect(3750, 4140, 0, 0), u"说明:*港口名称，显示于单证，一般为英文。"_s)
            .in(frame)
            .withFont(noteFont)
            .withForeground(highlightColor()),
        Control::frame(u"Frame2"_s, QRect(3540, 5580, 6495, 975)).in(frame),
    };
    // The ten buttons sit left to right at height 240 inside Frame2, which lies below the note.
    def.controls += buttonBar(u"Frame2"_s,
        { { 90, 240 }, { 705, 240 }, { 1320, 240 }, { 1935, 240 }, { 2730, 240 }, { 3345, 240 },
            { 3960, 240 }, { 4575, 240 }, { 5175, 240 }, { 5805, 240 } });
    def.gridColumns = { { u"gkbh"_s, u"港口编号"_s, 2619 }, { u"gkmc"_s, u"港口名称"_s, 794 } };
    def.tabOrder = { u"Text(0)"_s, u"Text(1)"_s, u"Text(2)"_s, u"Text(3)"_s, u"Text(4)"_s, u"cmdmd"_s,
        u"cmdnext"_s, u"cmdxq"_s, u"cmdqd"_s, u"Cmdadd"_s, u"CmdOK"_s, u"Cmddelete"_s, u"Cmdedit"_s,
        u"Cmdcancel"_s, u"Cmdreturn"_s, u"TDBGrid3"_s };
    return def;
}
