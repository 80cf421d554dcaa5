/*
 * Builds the control lists and the pick shared by the contract windows. The pieces are the date
 * filter and list beside the tab pages, labelled boxes set in rows of a page, the two-column terms
 * page, the button frame with plain buttons, and the company pick read from sys_gsmc. addColumn
 * and addTerms both place their boxes through addBox. addBox counts the caller's label counter on,
 * so one counter passed through every call on a list keeps the Label1(n) names apart.
 */
#include "contracts/contractform.h"

using namespace Qt::StringLiterals;

namespace ContractForm {

void addBox(QList<RecordForm::Control> &list, int &label, const QString &page, const QString &name,
    const QString &column, const QString &caption, int row, int left, int width, const FieldFormat &format)
{
    using Control = RecordForm::Control;
    // The caption is named from the current counter, which is then counted on: a counter of 3
    // gives Label1(3) and leaves 4 for the next caption. It sits 60 twips below the box top.
    list.append(
        Control::label(u"Label1(%1)"_s.arg(label++), QRect(left, rowTop(row) + 60, 0, 0), caption).in(page));
    // The box starts 1100 twips right of its caption and is 340 twips high. For example, row 2 at
    // left 60 gives a box at (1160, 810), since rowTop(2) is 90 + 2 * 360.
    const QRect box(left + 1100, rowTop(row), width, 340);
    // Only names that begin with Combo1 become combo boxes, and they take no format. The format
    // reaches text boxes alone.
    if (name.startsWith(u"Combo1"))
        list.append(Control::comboBox(name, box, column).in(page));
    else
        list.append(Control::textBox(name, box, column).in(page).withFormat(format));
}

QList<RecordForm::Control> listAndPages(const QStringList &pages, const QStringList &captions)
{
    using Control = RecordForm::Control;
    return {
        Control::label(u"Label3"_s, QRect(60, 90, 0, 0), u"日期查询"_s),
        Control::datePicker(u"DTPicker3"_s, QRect(900, 30, 1600, 330), QString(), u"yyyy.MM.dd"_s)
            .neverLocked(),
        Control::grid(u"TDBGrid3"_s, QRect(0, 420, 2565, 6585)),
        Control::tabControl(u"SSTab1"_s, QRect(2625, 0, 9195, 3800), pages, captions),
    };
}

void addColumn(QList<RecordForm::Control> &list, int &label, const QString &page, const QList<Box> &boxes,
    int left, int width, const QStringList &dateBoxes, const QString &numberBox)
{
    // The box's index in the list is its row, so the first box sits at the top of the page.
    for (int i = 0; i < boxes.size(); ++i) {
        const auto &[name, column, caption] = boxes.at(i);
        FieldFormat format;
        // A name listed both as a date box and as numberBox gets the date format, because dates
        // are checked first.
        if (dateBoxes.contains(name))
            format = FieldFormat::date(u"yyyy.MM.dd"_s);
        else if (name == numberBox)
            format = FieldFormat::generalNumber();
        addBox(list, label, page, name, column, caption, i, left, width, format);
    }
}

void addTerms(QList<RecordForm::Control> &list, int &label, const QString &page, const QList<Box> &boxes)
{
    using Control = RecordForm::Control;
    for (int i = 0; i < boxes.size(); ++i) {
        const auto &[name, column, caption] = boxes.at(i);
        // The first five boxes go in rows 0 to 4 at left 60, and the next five in the same rows at
        // left 4500, all 3000 wide. For example, box 7 lands in row 2 of the right column.
        addBox(list, label, page, name, column, caption, i % 5, i < 5 ? 60 : 4500, 3000);
    }
    // The unit labels start at 4160, the right edge of a left-column box (60 + 1100 + 3000). They
    // stand in rows 1, 2 and 4, beside the second, third and fifth boxes.
    list.append(Control::label(u"Label4(0)"_s, QRect(4160, rowTop(1) + 60, 0, 0), u"%"_s).in(page));
    list.append(Control::label(u"Label4(1)"_s, QRect(4160, rowTop(2) + 60, 0, 0), u"月"_s).in(page));
    list.append(Control::label(u"Label4(2)"_s, QRect(4160, rowTop(4) + 60, 0, 0), u"%计算"_s).in(page));
}

QList<RecordForm::Control> buttonFrame(const QList<QPoint> &corners)
{
    // Frame2 is listed first, and the buttons handed to buttonBar name it as their container.
    QList<RecordForm::Control> list { RecordForm::Control::frame(u"Frame2"_s, QRect(2625, 6300, 9195, 705)) };
    // The ten captions go to buttonBar together with the corners the caller gives.
    list += RecordForm::buttonBar(u"Frame2"_s, corners,
        { u"前端"_s, u"向前"_s, u"向后"_s, u"后端"_s, u"添加"_s, u"删除"_s, u"编辑"_s, u"确认"_s, u"取消"_s,
            u"返回"_s });
    return list;
}

RecordForm::Control button(
    const QString &name, const QString &container, const QPoint &topLeft, const QString &caption)
{
    RecordForm::Control control;
    control.name = name;
    control.kind = RecordForm::Control::Kind::Button;
    // A plain button always has the fixed size of 615 x 610 twips at the given corner.
    control.twips = QRect(topLeft, QSize(615, 610));
    control.container = container;
    control.caption = caption;
    return control;
}

HeaderLinesForm::Pick companyPick(int combo, const QStringList &columns)
{
    HeaderLinesForm::Pick pick;
    pick.combo = combo;
    QStringList selected;
    for (const QString &column : columns) {
        // coalesce turns a NULL into '' under the same column name, so each copy pairs a company
        // column with the header column of the same name.
        selected << u"coalesce("_s + column + u", '') as "_s + column;
        pick.copies.append({ column, column });
    }
    // Rows without a company name are never read, so a name that exists only on such a row counts
    // as not found. The typed name is matched against gsmc.
    pick.statement
        = u"select "_s + selected.join(u", "_s) + u" from sys_gsmc where gsmc is not null"_s;
    pick.key = u"gsmc"_s;
    pick.notFoundMessage = u"公司名称 %1 不存在，请从列表中选择。"_s;
    return pick;
}

} // namespace ContractForm
