/*
 * Defines the settlement-method window: a grid of code and method beside three fields bound to
 * fkbh, fkfs and beizhu, with the method in a multi-line box and all three boxes on a pale cyan
 * background. Codes take the prefix "F". After a delete, recordDeleted moves to the last record.
 */
#include "settings/sys_fkfs.h"

#include "platform/db/recordset.h"

using namespace Qt::StringLiterals;

sys_fkfs::sys_fkfs(QWidget *parent)
    : RecordForm(definition(), parent)
{
}

RecordForm::Definition sys_fkfs::definition()
{
    const Font fieldFont { u"Arial"_s, 11.25 };
    const Font noteFont { u"Arial"_s, 9 };
    const QColor paleCyan(0xc0, 0xff, 0xff);
    const QString frame = u"Frame1"_s;

    Definition def;
    def.caption = u"结算方式设置"_s;
    def.designSize = QSize(10080, 6750);
    def.table = u"sys_fkfs"_s;
    def.recordSource = u"select * from sys_fkfs"_s;
    def.codeTable = u"sys_fkfs"_s;
    def.codeColumn = u"fkbh"_s;
    def.codePrefix = u"F"_s;
    def.controls = {
        Control::frame(frame, QRect(0, 0, 10080, 6750)),
        Control::grid(u"TDBGrid3"_s, QRect(60, 180, 3285, 6420)).in(frame),
        Control::label(u"Label1(0)"_s, QRect(4020, 1020, 0, 0), u"编       号:"_s)
            .in(frame)
            .withFont(fieldFont),
        Control::textBox(u"Text(0)"_s, QRect(5145, 945, 1455, 375), u"fkbh"_s)
            .in(frame)
            .withFont(fieldFont)
            .withBackground(paleCyan),
        Control::label(u"Label1(1)"_s, QRect(4020, 1680, 0, 0), u"结算方式:"_s).in(frame).withFont(fieldFont),
        Control::multiLineTextBox(u"Text(1)"_s, QRect(5145, 1575, 4545, 825), u"fkfs"_s)
            .in(frame)
            .withFont(fieldFont)
            .withBackground(paleCyan),
        Control::label(u"Label1(2)"_s, QRect(4020, 2760, 0, 0), u"备       注:"_s)
            .in(frame)
            .withFont(fieldFont),
        Control::textBox(u"Text(2)"_s, QRect(5145, 2655, 4590, 375), u"beizhu"_s)
            .in(frame)
            .withFont(fieldFont)
            .withBackground(paleCyan),
        Control::label(u"Label1(3)"_s, QRect(4080, 5130, 4815, 525),
            u"注:是指与客户间的交易规则，诸如“月结60天”等条款。"_s)
            .in(frame)
            .withFont(noteFont)
            .withForeground(highlightColor()),
        Control::frame(u"Frame2"_s, QRect(3390, 5580, 6570, 975)).in(frame),
    };
    // The first four buttons sit at height 240 and the last six at 210 inside Frame2.
    def.controls += buttonBar(u"Frame2"_s,
        { { 75, 240 }, { 690, 240 }, { 1305, 240 }, { 1920, 240 }, { 2760, 210 }, { 3375, 210 },
            { 3990, 210 }, { 4590, 210 }, { 5205, 210 }, { 5820, 210 } });
    def.gridColumns = { { u"fkbh"_s, u"编   号"_s, 2646 }, { u"fkfs"_s, u"结算方式"_s, 873 } };
    // The remark box Text(2) is reached after all the buttons, just before the grid.
    def.tabOrder = { u"Text(0)"_s, u"Text(1)"_s, u"Cmdreturn"_s, u"Cmdcancel"_s, u"Cmdedit"_s, u"Cmddelete"_s,
        u"CmdOK"_s, u"Cmdadd"_s, u"cmdqd"_s, u"cmdxq"_s, u"cmdnext"_s, u"cmdmd"_s, u"Text(2)"_s,
        u"TDBGrid3"_s };
    return def;
}

// After a delete the form shows the last remaining record; with no record left nothing is moved.
void sys_fkfs::recordDeleted()
{
    // Testing the count first keeps moveLast from running on an empty recordset.
    if (recordset()->recordCount() > 0)
        recordset()->moveLast();
}
