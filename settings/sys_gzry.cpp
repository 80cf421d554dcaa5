/*
 * Staff form with a department tree on the left, a preset pair (a department text and a position
 * combo) above four bound fields, and a button bar. tree_load and Combo_load rebuild the tree and
 * the position list from the database. loaded and recordSaved call both; recordDeleted calls both
 * only after a successful requery, and reportIncompleteRecord refreshes the positions. A tree
 * click fills the department preset and moves the list to the matching row. Add copies the presets
 * into the new record, including bmbh, which no box shows.
 */
#include "settings/sys_gzry.h"

#include "platform/db/recordset.h"
#include "platform/ui/prompt.h"
#include "settings/nameandcode.h"
#include "settings/nodetreewidget.h"
#include "forms/presetlist.h"
#include "settings/recordmatch.h"
#include "settings/treebuilder.h"
#include "settings/treewindow.h"

#include <QComboBox>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

// Indexes into the field array Text(0) to Text(3), in the order of the columns list in
// definition(): bmmc, name, zhwu, zgbh.
constexpr int s_departmentField = 0;
constexpr int s_nameField = 1;
constexpr int s_positionField = 2;
constexpr int s_codeField = 3;

} // namespace

sys_gzry::sys_gzry(QWidget *parent)
    : RecordForm(definition(), parent)
{
    tree()->setImageList({ NodeTreeWidget::Picture::Root, NodeTreeWidget::Picture::SubGroup,
        NodeTreeWidget::Picture::Group, NodeTreeWidget::Picture::Person });
    tree()->setLabelEditing(true);
    connect(tree(), &NodeTreeWidget::nodeClicked, this, &sys_gzry::NodeClick);
}

RecordForm::Definition sys_gzry::definition()
{
    const Font fieldFont { u"宋体"_s, 11.25 };
    const Font presetFont { u"宋体"_s, 9.75 };
    const QString frame = u"Frame1"_s;
    const QString presets = u"Frame3"_s;

    Definition def;
    def.caption = u"系统操作员设置"_s;
    def.designSize = QSize(9180, 5970);
    def.table = u"sys_gzry"_s;
    def.codeColumns = { u"zgbh"_s };
    def.recordSource = u"select * from sys_gzry"_s;
    def.addFocusesFirstField = false;
    def.confirmDelete = false;
    // Text1 and Combo1 are bound to no column and are never locked, so the presets can be changed
    // outside editing.
    def.controls = {
        Control::frame(frame, QRect(0, 0, 9180, 5970)),
        TreeWindow::treeControl(QRect(75, 240, 2460, 5610), frame),
        Control::frame(presets, QRect(2640, 240, 6405, 735), u"预设部门及职务"_s)
            .in(frame)
            .withFont(presetFont),
        Control::label(u"Label2"_s, QRect(120, 330, 0, 0), u"部门:"_s).in(presets).withFont(presetFont),
        Control::textBox(u"Text1"_s, QRect(600, 285, 3810, 345), QString())
            .in(presets)
            .withFont(presetFont)
            .neverLocked(),
        Control::label(u"Label3"_s, QRect(4470, 330, 0, 0), u"职务:"_s).in(presets).withFont(presetFont),
        Control::comboBox(u"Combo1"_s, QRect(4980, 285, 1335, 345), QString())
            .in(presets)
            .withFont(presetFont)
            .neverLocked(),
    };
    const QStringList labels { u"部门名称:"_s, u"姓    名:"_s, u"职    务:"_s, u"人员编号:"_s };
    const QStringList columns { u"bmmc"_s, u"name"_s, u"zhwu"_s, u"zgbh"_s };
    // Rows go by field index, so the code box Text(3) stands at 2190, between department (1575)
    // and name (2835) on screen, though it comes last in the tab order.
    const QList<int> rows { 1575, 2835, 3420, 2190 };
    for (int i = 0; i < 4; ++i) {
        def.controls.append(
            Control::label(u"Label1(%1)"_s.arg(i), QRect(2945, rows.at(i) + 45, 0, 0), labels.at(i))
                .in(frame)
                .withFont(fieldFont));
        def.controls.append(Control::textBox(
            u"Text(%1)"_s.arg(i), QRect(4275, rows.at(i), i == 0 ? 4695 : 2175, 375), columns.at(i))
                                .in(frame)
                                .withFont(fieldFont));
    }
    def.controls.append(Control::frame(u"Frame2"_s, QRect(2565, 4905, 6495, 975)).in(frame));
    def.controls += buttonBar(u"Frame2"_s,
        { { 120, 240 }, { 735, 240 }, { 1350, 240 }, { 1965, 240 }, { 2700, 240 }, { 3315, 240 },
            { 3930, 240 }, { 4560, 240 }, { 5160, 240 }, { 5760, 240 } },
        { u"首端"_s, u"向前"_s, u"向后"_s, u"末端"_s, u"添加"_s, u"删除"_s, u"编辑"_s, u"确认"_s, u"取消"_s,
            u"返回"_s });
    def.tabOrder = { u"Text(0)"_s, u"Text(1)"_s, u"Text(2)"_s, u"cmdmd"_s, u"cmdnext"_s, u"cmdxq"_s,
        u"cmdqd"_s, u"Cmdadd"_s, u"CmdOK"_s, u"Cmddelete"_s, u"Cmdedit"_s, u"Cmdcancel"_s, u"Cmdreturn"_s,
        u"TreeView1"_s, u"Combo1"_s, u"Text1"_s, u"Text(3)"_s };
    return def;
}

NodeTreeWidget *sys_gzry::tree() const
{
    return TreeWindow::tree(this);
}

QLineEdit *sys_gzry::departmentPreset() const
{
    return static_cast<QLineEdit *>(control(u"Text1"_s));
}

QComboBox *sys_gzry::positionPreset() const
{
    return static_cast<QComboBox *>(control(u"Combo1"_s));
}

void sys_gzry::tree_load()
{
    TreeBuilder builder(tree(), recordset()->database());
    builder.start(u"部门图示"_s, 1);
    const QString departments
        = u"select distinct bmmc, bmbh from sys_bmsz where sjbm = ? order by bmbh, bmmc"_s;
    const QString people = u"select distinct name, zgbh from sys_gzry where bmbh = ? order by zgbh, name"_s;
    // Top departments are those whose sjbm is the literal 无. Sub-departments are found by their
    // parent's name (top.at(0)), while people are found by a department's code. Only two
    // department levels are read, so deeper departments do not appear.
    for (const QStringList &top : builder.rows(departments, { u"无"_s })) {
        builder.addFirstLevel(NameAndCode::join(top.at(0), top.at(1)), u"bmmc"_s, 3);
        for (const QStringList &sub : builder.rows(departments, { top.at(0) })) {
            builder.addSecondLevel(NameAndCode::join(sub.at(0), sub.at(1)), u"bmmc"_s, 2);
            // Each item's text is the name and code joined by NameAndCode. People under a
            // sub-department are found by the code taken back out of the current level's name.
            for (const QStringList &person : builder.rows(people, { NameAndCode::code(builder.levelName()) }))
                builder.addUnderSecondLevel(NameAndCode::join(person.at(0), person.at(1)), u"name"_s, 4);
        }
        // The department's own people stand after its sub-departments.
        for (const QStringList &person : builder.rows(people, { top.at(1) }))
            builder.addUnderFirstLevel(NameAndCode::join(person.at(0), person.at(1)), u"c_namef"_s, 4);
    }
}

void sys_gzry::Combo_load()
{
    // The distinct non-null positions already stored in sys_gzry, sorted, become the combo's
    // choices.
    PresetList::refill(positionPreset(),
        TreeBuilder::readColumn(recordset()->database(),
            u"select distinct zhwu from sys_gzry where zhwu is not null order by zhwu"_s));
}

void sys_gzry::NodeClick(QTreeWidgetItem *node)
{
    Recordset *rs = recordset();
    // The node's tag says what it stands for: bmmc for a department, name or c_namef for a person.
    // Any other tag leaves column empty, so the click does nothing.
    const QString tag = NodeTreeWidget::tagOf(node);
    QString column;
    if (tag == u"bmmc"_s) {
        departmentPreset()->setText(node->text(0));
        column = u"bmbh"_s;
    } else if (tag == u"name"_s || tag == u"c_namef"_s) {
        column = u"zgbh"_s;
    }
    // No message here: a person or department with no record leaves the list past its end.
    if (column.isEmpty() || rs->recordCount() == 0 || !writePendingRecord())
        return;
    // A pending edit is written before the list moves, and a failed write stops the click. The
    // match uses the code part of the node text, against bmbh for a department and zgbh for a
    // person.
    RecordMatch::showRow(*rs, RecordMatch::firstRow(*rs, { { column, NameAndCode::code(node->text(0)) } }), state() == State::Editing);
}

void sys_gzry::loaded()
{
    tree_load();
    Combo_load();
}

void sys_gzry::newRecordAdded()
{
    const QString department = departmentPreset()->text();
    const QString position = positionPreset()->currentText();
    if (department.isEmpty() && position.isEmpty())
        return;
    // A preset that is not a department's name-and-code item gives no department: its name and
    // code stay empty for the operator to type, and the position is taken all the same.
    if (NameAndCode::isItem(department)) {
        setFieldText(s_departmentField, NameAndCode::name(department));
        // bmbh has no box, so it is set on the recordset directly; nothing else in this form
        // writes it.
        recordset()->setValue(u"bmbh"_s, NameAndCode::code(department));
    }
    setFieldText(s_positionField, position);
}

sys_gzry::Check sys_gzry::check() const
{
    // The rules run in this order and the first failure decides. The code must be exactly five
    // characters after trimming: " A0012 " passes, while "A001" and "A00123" fail.
    if (fieldText(s_departmentField).trimmed().isEmpty())
        return Check::DepartmentEmpty;
    if (fieldText(s_nameField).trimmed().isEmpty())
        return Check::NameEmpty;
    if (fieldText(s_positionField).trimmed().isEmpty())
        return Check::PositionEmpty;
    if (fieldText(s_codeField).trimmed().size() != 5)
        return Check::CodeNotFiveCharacters;
    return Check::Passed;
}

bool sys_gzry::isRecordComplete() const
{
    return check() == Check::Passed;
}

void sys_gzry::reportIncompleteRecord()
{
    // The positions typed since the window opened become presets whether or not the record passes.
    Combo_load();
    QString message;
    // Only the code rule moves the focus to its own box; the three empty-field rules all put it on
    // the department box.
    int focus = s_departmentField;
    switch (check()) {
    case Check::Passed:
        return;
    case Check::DepartmentEmpty:
        message = u"部门不能为空"_s;
        break;
    case Check::NameEmpty:
        message = u"姓名不能为空"_s;
        break;
    case Check::PositionEmpty:
        message = u"职务不能为空"_s;
        break;
    case Check::CodeNotFiveCharacters:
        message = u"编号必须是5位,请核对."_s;
        focus = s_codeField;
        break;
    }
    Prompt::message(message, 48, u"系统提示"_s);
    field(focus)->setFocus(Qt::OtherFocusReason);
}

void sys_gzry::recordSaved()
{
    tree_load();
    Combo_load();
}

void sys_gzry::recordDeleted()
{
    // If requeryAtLast reports failure, the tree and the presets stay as they were.
    if (!TreeWindow::requeryAtLast(*recordset()))
        return;
    tree_load();
    // The combo is cleared and its edit text emptied before the refill, so no typed text survives
    // it.
    positionPreset()->clear();
    positionPreset()->setEditText(QString());
    Combo_load();
}
