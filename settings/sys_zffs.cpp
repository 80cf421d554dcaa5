/*
 * Defines the payment-method window over table sys_zffs: a grid listing the records, and fields
 * for the code (fkbh), the method (zffs) and a remark (beizhu). Everything else, including the "F"
 * numbering of new codes, comes from RecordForm acting on this definition.
 */
#include "settings/sys_zffs.h"

using namespace Qt::StringLiterals;

sys_zffs::sys_zffs(QWidget *parent)
    : RecordForm(definition(), parent)
{
}

RecordForm::Definition sys_zffs::definition()
{
    const Font fieldFont { u"Arial"_s, 11.25 };
    const Font noteFont { u"Arial"_s, 9 };
    const QString frame = u"Frame1"_s;

    Definition def;
    def.caption = u"付款方式设置窗口"_s;
    def.designSize = QSize(9885, 6630);
    def.movable = true;
    def.table = u"sys_zffs"_s;
    // Every column is read, so the remark field has data although the grid shows only code and
    // method.
    def.recordSource = u"select * from sys_zffs"_s;
    // Numbered apart from the settlement methods, although both use the prefix "F".
    def.codeTable = u"sys_zffs"_s;
    def.codeColumn = u"fkbh"_s;
    def.codePrefix = u"F"_s;
    def.controls = {
        Control::frame(frame, QRect(0, 0, 9885, 6630)),
        Control::grid(u"TDBGrid3"_s, QRect(45, 135, 2970, 6390)).in(frame),
        Control::label(u"Label1(0)"_s, QRect(3840, 1260, 0, 0), u"编    号:"_s).in(frame).withFont(fieldFont),
        Control::textBox(u"Text(0)"_s, QRect(5115, 1185, 3525, 375), u"fkbh"_s).in(frame).withFont(fieldFont),
        Control::label(u"Label1(1)"_s, QRect(3720, 1920, 0, 0), u"*付款方式:"_s)
            .in(frame)
            .withFont(fieldFont),
        Control::textBox(u"Text(1)"_s, QRect(5115, 1845, 4365, 375), u"zffs"_s).in(frame).withFont(fieldFont),
        Control::label(u"Label1(2)"_s, QRect(3810, 2610, 0, 0), u"备    注:"_s).in(frame).withFont(fieldFont),
        Control::textBox(u"Text(2)"_s, QRect(5115, 2475, 4395, 375), u"beizhu"_s)
            .in(frame)
            .withFont(fieldFont),
        Control::label(u"Label1(3)"_s, QRect(3240, 4770, 6585, 495),
            u"注:付款方式，可以用中英文，一般是指汇款方式，如：“现金支付”“电汇香港”"_s)
            .in(frame)
            .withFont(noteFont)
            .withForeground(highlightColor()),
        Control::frame(u"Frame2"_s, QRect(3090, 5610, 6720, 975)).in(frame),
    };
    // Ten bar buttons. The eighth sits at top 225 rather than 240.
    def.controls += buttonBar(u"Frame2"_s,
        { { 120, 240 }, { 735, 240 }, { 1350, 240 }, { 1965, 240 }, { 2940, 240 }, { 3555, 240 },
            { 4170, 240 }, { 4800, 225 }, { 5415, 240 }, { 6045, 240 } });
    // Two grid columns, code and method, each given as column, heading and width.
    def.gridColumns = { { u"fkbh"_s, u"付款编号"_s, 2037 }, { u"zffs"_s, u"付款方式"_s, 318 } };
    // The remark field comes last, after the grid. Tabbing from the method field therefore goes to
    // the buttons rather than to the remark.
    def.tabOrder = { u"Text(0)"_s, u"Text(1)"_s, u"cmdmd"_s, u"cmdnext"_s, u"cmdxq"_s, u"cmdqd"_s,
        u"Cmdadd"_s, u"CmdOK"_s, u"Cmddelete"_s, u"Cmdedit"_s, u"Cmdcancel"_s, u"Cmdreturn"_s, u"TDBGrid3"_s,
        u"Text(2)"_s };
    return def;
}
