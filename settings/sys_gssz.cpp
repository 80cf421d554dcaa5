/*
 * Builds the company form's layout from a table of field boxes and hands it to RecordForm, which
 * binds each text box to its sys_gsmc column. Each entry of fields() yields a label and a text box
 * named by the entry's index. Bank entries go into the bank frame and all others into the main
 * frame. A fixed label, the company-kind combo, the logo controls and the button bar follow. The
 * constructor makes the logo object after the form is built, and newRecordAdded resets its path to
 * two blanks.
 */
#include "settings/sys_gssz.h"

#include "settings/companylogo.h"

using namespace Qt::StringLiterals;

namespace {

// One row of the field array: the bound column, the label text, the box rectangle in twips
// relative to its frame, and whether that frame is the bank frame rather than the main one.
struct Field
{
    QString column;
    QString label;
    QRect twips;
    bool inBank = false;
};

// The boxes of the field array, by index.
const QList<Field> &fields()
{
    // The position in this list is the index in the Text(i) and Label1(i) names, which the tab
    // order and blankFilledFields refer to, so inserting or reordering entries renumbers those.
    static const QList<Field> list {
        { u"gsbh"_s, u"公司编号:"_s, QRect(1080, 225, 1830, 375) },
        { u"gsmc"_s, u"公司名称:"_s, QRect(1080, 646, 6135, 375) },
        { u"e_gsmc"_s, u"英文名称:"_s, QRect(1080, 1067, 6135, 375) },
        { u"gsdz"_s, u"公司地址:"_s, QRect(1080, 1488, 6150, 375) },
        { u"e_gsdz"_s, u"英文地址:"_s, QRect(1080, 1909, 6150, 375) },
        { u"gs_phone"_s, u"公司电话:"_s, QRect(1080, 2330, 6150, 375) },
        { u"gs_fax"_s, u"公司传真:"_s, QRect(1080, 2751, 3570, 375) },
        { u"fpzt"_s, u"发票字头:"_s, QRect(1080, 4020, 3570, 375) },
        { u"bgbm"_s, u"海关注册编码:"_s, QRect(6450, 2775, 2745, 375) },
        { u"edi_code"_s, u"外管局注册码:"_s, QRect(6450, 3605, 2760, 375) },
        { u"mchzch"_s, u"进出口企业代码:"_s, QRect(6450, 3190, 2745, 375) },
        { u"sjzch"_s, u"商检注册:"_s, QRect(1080, 3593, 3585, 375) },
        { u"swdjh"_s, u"税务登记号:"_s, QRect(6450, 4020, 2745, 375) },
        { u"bank_name"_s, u"开户银行:"_s, QRect(1065, 240, 3120, 375), true },
        { u"gs_email"_s, u"E_Mail号:"_s, QRect(1080, 3172, 3570, 375) },
        { u"bank_dz"_s, u"中文地址:"_s, QRect(1065, 645, 3120, 375), true },
        { u"bank_en"_s, u"英文名称:"_s, QRect(5340, 225, 3720, 375), true },
        { u"bank_de"_s, u"英文地址:"_s, QRect(5340, 645, 3735, 375), true },
        { u"swift_code"_s, u"Swiftcode:"_s, QRect(5340, 1050, 3735, 375), true },
        { u"bank_code"_s, u"银行账号:"_s, QRect(1050, 1065, 3120, 375), true },
        { u"bank_fax"_s, u"传真号码:"_s, QRect(5340, 1485, 3735, 375), true },
        { u"bank_phone"_s, u"电话号码:"_s, QRect(1065, 1500, 3120, 375), true },
    };
    return list;
}

// Each label stands left of its box on the same line, in the gap before the box.
int labelLeft(int fieldLeft)
{
    // Boxes stand in three columns. A box at 6450 gets its label at 4740, a box at 5340 (the bank
    // frame's right column) gets it at 4260, and any box left of 5000, such as 1080, gets the
    // fixed 60.
    if (fieldLeft > 6000)
        return fieldLeft - 1710;
    if (fieldLeft > 5000)
        return fieldLeft - 1080;
    return 60;
}

} // namespace

sys_gssz::sys_gssz(QWidget *parent)
    : RecordForm(definition(), parent)
{
    // Clearing leaves no path; readers take an empty path as no logo.
    m_logo = new CompanyLogo(this, { QString(), true });
}

RecordForm::Definition sys_gssz::definition()
{
    const Font fieldFont { u"Arial"_s, 11.25 };
    const QColor paleCyan(0xc0, 0xff, 0xff);
    const QString frame = u"Frame1"_s;
    const QString bank = u"Frame3"_s;

    Definition def;
    def.caption = u"公司名称设置"_s;
    def.designSize = QSize(11910, 7155);
    def.placement = Placement::FullWidth;
    def.fullWidthTopOffset = 300;
    def.table = u"sys_gsmc"_s;
    def.codeColumns = { u"gsbh"_s };
    def.recordSource = u"select * from sys_gsmc"_s;
    // The operator types the code; Add leaves the focus where it was.
    def.addFocusesFirstField = false;
    // Readers of the company table take a blank text as empty.
    def.blankFilledFields = { 5, 2, 3, 4 };
    def.controls = {
        Control::grid(u"TDBGrid3"_s, QRect(0, 0, 2565, 7125)),
        Control::frame(frame, QRect(2625, -75, 9270, 7185)),
        Control::frame(bank, QRect(60, 4485, 9135, 1995), u"开户银行信息"_s).in(frame).withFont(fieldFont),
    };
    for (int i = 0; i < fields().size(); ++i) {
        const Field &field = fields().at(i);
        const QString container = field.inBank ? bank : frame;
        // The label's top is the box's top plus 75; for example, gsbh's box at left 1080 and top
        // 225 puts its label at left 60, top 300.
        def.controls.append(Control::label(u"Label1(%1)"_s.arg(i),
            QRect(labelLeft(field.twips.left()), field.twips.top() + 75, 0, 0), field.label)
                                .in(container)
                                .withFont(fieldFont));
        // Every field box shares the field font and the pale cyan background and is bound to its
        // entry's column.
        def.controls.append(Control::textBox(u"Text(%1)"_s.arg(i), field.twips, field.column)
                                .in(container)
                                .withFont(fieldFont)
                                .withBackground(paleCyan));
    }
    // This label takes index 22, the next after the 22 entries of fields() (0 to 21), so its name
    // cannot clash with a label made by the loop.
    def.controls += {
        Control::label(u"Label1(22)"_s, QRect(4035, 315, 0, 0), u"公司性质:"_s).in(frame).withFont(fieldFont),
        Control::comboBox(u"Combo1"_s, QRect(5145, 240, 2070, 360), u"gsxz"_s,
            { u"合资"_s, u"国营"_s, u"民营"_s, u"三资"_s, u"其它"_s })
            .in(frame)
            .withFont({ u"宋体"_s, 12 })
            .neverLocked(),
    };
    def.controls += CompanyLogo::controls({ frame, QRect(7500, 300, 1695, 1665), QRect(7500, 2010, 1695, 375),
        QRect(7500, 2385, 1695, 345), frame, QRect(4020, 4590, 2160, 420) });
    // The ten positions, in twips inside the main frame, are given in the same order as the ten
    // captions.
    def.controls += buttonBar(frame,
        { { 105, 6525 }, { 720, 6525 }, { 1335, 6525 }, { 1950, 6525 }, { 5385, 6525 }, { 6000, 6525 },
            { 6615, 6525 }, { 7245, 6525 }, { 7845, 6525 }, { 8445, 6525 } },
        { u"前端"_s, u"向前"_s, u"向后"_s, u"后端"_s, u"添加"_s, u"删除"_s, u"编辑"_s, u"确认"_s, u"取消"_s,
            u"返回"_s });
    def.gridColumns = { { u"gsbh"_s, u"公司编号"_s, 1005 }, { u"gsmc"_s, u"公司名称"_s, 1500 } };
    // Text boxes keep their fields() indexes, so the order jumps: Text(8) bgbm follows Text(6)
    // gs_fax, and Text(7) fpzt comes only after Text(11). The navigation buttons end the list.
    def.tabOrder = { u"Text(0)"_s, u"Text(1)"_s, u"Text(2)"_s, u"Text(3)"_s, u"Text(4)"_s, u"Text(5)"_s,
        u"Text(6)"_s, u"Text(8)"_s, u"Text(14)"_s, u"Text(10)"_s, u"Text(9)"_s, u"Text(11)"_s, u"Text(7)"_s,
        u"Text(12)"_s, u"Text(13)"_s, u"Text(16)"_s, u"Text(15)"_s, u"Text(17)"_s, u"Text(19)"_s,
        u"Text(18)"_s, u"Text(21)"_s, u"Text(20)"_s, u"Combo1"_s, u"Command2"_s, u"Command1"_s, u"TDBGrid3"_s,
        u"Text1"_s, u"Cmdreturn"_s, u"Cmdcancel"_s, u"Cmdedit"_s, u"Cmddelete"_s, u"CmdOK"_s, u"Cmdadd"_s,
        u"cmdqd"_s, u"cmdxq"_s, u"cmdnext"_s, u"cmdmd"_s };
    return def;
}

void sys_gssz::newRecordAdded()
{
    // A new company has no logo: two blanks, as its readers expect of an empty path.
    m_logo->setPath(u"  "_s);
}
