/*
 * Defines the currency window: definition() lays out four fields bound to bzbh, bizh, bzcode and
 * hl beside a grid of code and symbol, and prepareRecordWrite turns the rate box's text into the
 * value written to hl. Codes take the prefix "$".
 */
#include "settings/sys_bzsz.h"

#include "platform/db/decimalnumber.h"

#include <cmath>

using namespace Qt::StringLiterals;

sys_bzsz::sys_bzsz(QWidget *parent)
    : RecordForm(definition(), parent)
{
}

RecordForm::Definition sys_bzsz::definition()
{
    const Font fieldFont { u"Arial"_s, 11.25 };
    const Font noteFont { u"Arial"_s, 9 };
    const QString frame = u"Frame1"_s;

    Definition def;
    def.caption = u"币制设置 "_s;
    def.designSize = QSize(9975, 6885);
    def.movable = true;
    def.table = u"sys_bzsz"_s;
    def.recordSource = u"select * from sys_bzsz"_s;
    def.codeTable = u"sys_bzsz"_s;
    def.codeColumn = u"bzbh"_s;
    def.codePrefix = u"$"_s;
    def.controls = {
        Control::frame(frame, QRect(0, 0, 9975, 6885)),
        Control::grid(u"TDBGrid3"_s, QRect(45, 135, 3255, 6510)).in(frame),
        Control::label(u"Label1(0)"_s, QRect(4035, 1320, 0, 0), u"币制编号:"_s).in(frame).withFont(fieldFont),
        Control::textBox(u"Text(0)"_s, QRect(5505, 1215, 2175, 375), u"bzbh"_s).in(frame).withFont(fieldFont),
        Control::label(u"Label1(1)"_s, QRect(4035, 1890, 0, 0), u"币制符号:"_s).in(frame).withFont(fieldFont),
        Control::textBox(u"Text(1)"_s, QRect(5505, 1785, 2175, 375), u"bizh"_s).in(frame).withFont(fieldFont),
        Control::label(u"Label1(2)"_s, QRect(4020, 2475, 0, 0), u"币制（中文）:"_s)
            .in(frame)
            .withFont(fieldFont),
        Control::textBox(u"Text(2)"_s, QRect(5505, 2400, 2175, 375), u"bzcode"_s)
            .in(frame)
            .withFont(fieldFont),
        Control::label(u"Label1(3)"_s, QRect(4110, 3120, 0, 0), u"汇    率:"_s).in(frame).withFont(fieldFont),
        Control::textBox(u"Text(3)"_s, QRect(5505, 3015, 2175, 375), u"hl"_s).in(frame).withFont(fieldFont),
        Control::label(u"Label1(4)"_s, QRect(4080, 4830, 5445, 255),
            u"注：请在币制符号中，正确地录入货币符号，如“USD”、“CNY”。"_s)
            .in(frame)
            .withFont(noteFont)
            .withForeground(highlightColor()),
        Control::label(u"Label1(5)"_s, QRect(4440, 5100, 5445, 255), u"设置基准币，汇率为1。即1：1。"_s)
            .in(frame)
            .withFont(noteFont)
            .withForeground(highlightColor()),
        Control::frame(u"Frame2"_s, QRect(3360, 5730, 6495, 975)).in(frame),
    };
    def.controls += buttonBar(u"Frame2"_s,
        { { 120, 240 }, { 735, 240 }, { 1350, 240 }, { 1980, 240 }, { 2700, 240 }, { 3315, 240 },
            { 3930, 240 }, { 4560, 240 }, { 5160, 240 }, { 5760, 240 } });
    // The second column is captioned as the name but shows the symbol, which is what others copy.
    def.gridColumns = { { u"bzbh"_s, u"币制编号"_s, 2593 }, { u"bizh"_s, u"币制名称"_s, 767 } };
    def.tabOrder = { u"Text(0)"_s, u"Text(1)"_s, u"Text(2)"_s, u"Text(3)"_s, u"cmdmd"_s, u"cmdnext"_s,
        u"cmdxq"_s, u"cmdqd"_s, u"Cmdadd"_s, u"CmdOK"_s, u"Cmddelete"_s, u"Cmdedit"_s, u"Cmdcancel"_s,
        u"Cmdreturn"_s, u"TDBGrid3"_s };
    return def;
}

// Returning false with a refusal text stops the write. Traced: an empty box stores NULL, " 7.25 "
// stores 7.25, "abc" is refused with the must-be-a-number message, and a number whose size reaches
// TypedNumberLimit, in either sign, is refused as out of range.
bool sys_bzsz::prepareRecordWrite(QString *refusal)
{
    // Trimming first makes a box holding only spaces count as empty and keeps surrounding spaces
    // out of the parse.
    const QString rate = fieldText(3).trimmed();
    if (rate.isEmpty()) {
        // An empty rate is written as NULL, and the write is allowed to go ahead.
        recordset()->setValue(u"hl"_s, QVariant());
        return true;
    }
    double value = 0;
    if (!TypedNumber(rate, &value)) {
        *refusal = u"汇率必须是数字，如 7.25。"_s;
        return false;
    }
    // As every number box and line grid refuses it: no column holds it.
    if (std::fabs(value) >= TypedNumberLimit) {
        *refusal = u"汇率的数值超出范围，请重新输入！"_s;
        return false;
    }
    // The parsed double, not the typed text, goes into hl, so "7.250" is stored as 7.25.
    recordset()->setValue(u"hl"_s, value);
    return true;
}
