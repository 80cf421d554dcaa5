/*
 * Maintains the two-level department table. The constructor sets up the tree, definition() lays
 * out the fields, the parent preset combo and the button bar, and the RecordForm hooks keep the
 * tree and the presets in step with the table. tree_load and Combo_load read top departments as
 * those whose parent is "无", and sub-departments by their parent's name, which is also what
 * newRecordAdded copies into the parent field from the preset. Clicking a department node writes
 * any pending change, then finds that department's code and shows its record.
 */
#include "settings/sys_bmsz.h"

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

// The parent value of a top department: the query parameter for the first tree level and for the
// presets, and what aboutToSave writes into an empty parent.
const QString s_topParent = u"无"_s;
// Field indexes follow the Text(i) boxes: code bmbh, name bmmc, parent sjbm.
constexpr int s_codeField = 0;
constexpr int s_nameField = 1;
constexpr int s_parentField = 2;

} // namespace

sys_bmsz::sys_bmsz(QWidget *parent)
    : RecordForm(definition(), parent)
{
    tree()->setImageList(
        { NodeTreeWidget::Picture::Root, NodeTreeWidget::Picture::SubGroup, NodeTreeWidget::Picture::Group });
    tree()->setLabelEditing(true);
    // A click on a node runs NodeClick, which moves the form to that department's record.
    connect(tree(), &NodeTreeWidget::nodeClicked, this, &sys_bmsz::NodeClick);
}

RecordForm::Definition sys_bmsz::definition()
{
    const Font fieldFont { u"宋体"_s, 11.25 };
    const QString frame = u"Frame1"_s;

    Definition def;
    def.caption = u"部门名称设置"_s;
    def.designSize = QSize(10005, 6810);
    def.table = u"sys_bmsz"_s;
    def.recordSource = u"select * from sys_bmsz"_s;
    def.codeTable = u"sys_bmsz"_s;
    def.codeColumn = u"bmbh"_s;
    def.codePrefix = u"B"_s;
    def.confirmDelete = false;
    def.controls = {
        Control::frame(frame, QRect(0, 0, 10005, 6810)),
        TreeWindow::treeControl(QRect(0, 120, 3225, 6495), frame),
        Control::frame(u"Frame3"_s, QRect(3510, 270, 6225, 735), u"预设上级部门"_s).in(frame),
        Control::label(u"Label2"_s, QRect(150, 330, 0, 0), u"上级部门:"_s)
            .in(u"Frame3"_s)
            .withFont(fieldFont),
        Control::comboBox(u"Combo1"_s, QRect(1860, 270, 4215, 345), QString())
            .in(u"Frame3"_s)
            .withFont(fieldFont)
            .neverLocked(),
        Control::label(u"Label1(0)"_s, QRect(3540, 1575, 0, 0), u"部门编号："_s)
            .in(frame)
            .withFont(fieldFont),
        Control::textBox(u"Text(0)"_s, QRect(4740, 1530, 2175, 375), u"bmbh"_s).in(frame).withFont(fieldFont),
        Control::label(u"Label1(1)"_s, QRect(3540, 2100, 0, 0), u"部门名称:"_s).in(frame).withFont(fieldFont),
        Control::textBox(u"Text(1)"_s, QRect(4740, 2055, 4455, 375), u"bmmc"_s).in(frame).withFont(fieldFont),
        Control::label(u"Label1(2)"_s, QRect(3540, 2580, 0, 0), u"上级部门："_s)
            .in(frame)
            .withFont(fieldFont),
        Control::textBox(u"Text(2)"_s, QRect(4740, 2535, 4455, 375), u"sjbm"_s).in(frame).withFont(fieldFont),
        Control::label(
            u"Label1(3)"_s, QRect(3480, 5220, 0, 0), u"注：部门设置，是公司相应的基本资料，分两层管理。"_s)
            .in(frame)
            .withFont({ u"宋体"_s, 9 })
            .withForeground(highlightColor()),
        Control::frame(u"Frame2"_s, QRect(3360, 5640, 6495, 975)).in(frame),
    };
    // The ten buttons sit left to right at height 240 inside Frame2, each with the caption given
    // at the same position.
    def.controls += buttonBar(u"Frame2"_s,
        { { 120, 240 }, { 735, 240 }, { 1350, 240 }, { 1965, 240 }, { 2700, 240 }, { 3315, 240 },
            { 3930, 240 }, { 4560, 240 }, { 5160, 240 }, { 5760, 240 } },
        { u"首端"_s, u"向前"_s, u"向后"_s, u"末端"_s, u"新增"_s, u"删除"_s, u"编辑"_s, u"确认"_s, u"取消"_s,
            u"返回"_s });
    def.tabOrder = { u"Text(0)"_s, u"Text(1)"_s, u"Text(2)"_s, u"Cmdreturn"_s, u"Cmdcancel"_s, u"Cmdedit"_s,
        u"Cmddelete"_s, u"CmdOK"_s, u"Cmdadd"_s, u"cmdqd"_s, u"cmdxq"_s, u"cmdnext"_s, u"cmdmd"_s,
        u"TreeView1"_s, u"Combo1"_s };
    return def;
}

NodeTreeWidget *sys_bmsz::tree() const
{
    return TreeWindow::tree(this);
}

QComboBox *sys_bmsz::parentPreset() const
{
    return static_cast<QComboBox *>(control(u"Combo1"_s));
}

void sys_bmsz::tree_load()
{
    TreeBuilder builder(tree(), recordset()->database());
    builder.start(u"部门结构"_s, 1);
    const QString departments
        = u"select distinct bmmc, bmbh from sys_bmsz where sjbm = ? order by bmbh, bmmc"_s;
    // Each top department is followed by its sub-departments, found by matching their sjbm to the
    // top department's name, not its code; both queries sort by code and then by name.
    for (const QStringList &top : builder.rows(departments, { s_topParent })) {
        // Only two levels are read, so a department whose parent is itself a sub-department does
        // not appear in the tree.
        builder.addFirstLevel(NameAndCode::join(top.at(0), top.at(1)), u"sjbm"_s, 3);
        for (const QStringList &sub : builder.rows(departments, { top.at(0) }))
            builder.addUnderFirstLevel(NameAndCode::join(sub.at(0), sub.at(1)), u"bmmc"_s, 2);
    }
}

void sys_bmsz::Combo_load()
{
    QStringList departments;
    // Only top departments are offered as presets, each joined from name and code the same way the
    // tree shows them.
    const QList<QStringList> rows = TreeBuilder::readRows(recordset()->database(),
        u"select distinct bmmc, bmbh from sys_bmsz where sjbm = ? order by bmbh, bmmc"_s, { s_topParent });
    for (const QStringList &row : rows)
        departments.append(NameAndCode::join(row.at(0), row.at(1)));
    PresetList::refill(parentPreset(), departments);
}

void sys_bmsz::NodeClick(QTreeWidgetItem *node)
{
    Recordset *rs = recordset();
    const QString tag = NodeTreeWidget::tagOf(node);
    bool found = true;
    // Only department nodes, tagged sjbm at the first level and bmmc below it, are looked up, and
    // only when there are records; any other click falls through to the end-of-records check.
    if ((tag == u"sjbm"_s || tag == u"bmmc"_s) && rs->recordCount() > 0) {
        // The pending record is written before moving off it; if that write fails the click is
        // dropped and the form stays where it was.
        if (!writePendingRecord())
            return;
        // The code taken from the node's text is matched against bmbh alone, so two departments
        // that share a name are still told apart.
        const QString code = NameAndCode::code(node->text(0), NameAndCode::Reading::Trimmed);
        const int row = RecordMatch::firstRow(*rs, { { u"bmbh"_s, code } });
        // While editing, an unmatched code keeps the edited record on screen; otherwise the form
        // moves past the last record.
        RecordMatch::showRow(*rs, row, state() == State::Editing);
        found = row >= 0;
    }
    // The message also shows when the recordset already stands past its end, for example after a
    // click on the root.
    if (!found || rs->isEof())
        Prompt::message(u"没有查询到相应的记录。"_s, 48, u"系统提示"_s);
}

void sys_bmsz::loaded()
{
    // The parent field is the program's to fill; Add and Edit take it from the operator until the
    // window is closed.
    field(s_parentField)->setEnabled(true);
    tree_load();
    Combo_load();
}

void sys_bmsz::stateApplied(State state)
{
    // Editing is the only state this hook reacts to; it turns the parent box off.
    if (state == State::Editing)
        field(s_parentField)->setEnabled(false);
}

void sys_bmsz::newRecordAdded()
{
    // An empty preset leaves the parent empty, and aboutToSave turns that into 无 when the record
    // is written.
    const QString preset = parentPreset()->currentText();
    if (preset.isEmpty())
        return;
    if (!NameAndCode::isItem(preset, NameAndCode::Reading::Trimmed)) {
        // The record is added all the same; its parent stays empty, so OK would make it a top
        // department unless the operator picks a proper preset first.
        Prompt::message(u"预设上级部门不是“名称|编号”形式的部门，上级部门未填写。"_s, 48, u"系统提示"_s);
        return;
    }
    // The parent takes the preset's name, not its code, because tree_load finds sub-departments by
    // an sjbm equal to the parent's bmmc.
    setFieldText(s_parentField, NameAndCode::name(preset, NameAndCode::Reading::Trimmed));
}

// Checks run in order and the first failure wins: an empty or blank code, then a code that is not
// exactly five characters, then a blank name. The length is counted on the untrimmed text, so
// "B0001" passes, "B001" fails and "B001 " with a trailing space passes.
sys_bmsz::Check sys_bmsz::check() const
{
    const QString code = fieldText(s_codeField);
    if (code.trimmed().isEmpty())
        return Check::CodeEmpty;
    if (code.size() != 5)
        return Check::CodeNotFiveCharacters;
    if (fieldText(s_nameField).trimmed().isEmpty())
        return Check::NameEmpty;
    return Check::Passed;
}

// isRecordComplete and reportIncompleteRecord share check(), so the pass or fail answer and the
// message shown always come from the same rule.
bool sys_bmsz::isRecordComplete() const
{
    return check() == Check::Passed;
}

void sys_bmsz::reportIncompleteRecord()
{
    // Each failing case shows its own message; Passed shows nothing.
    switch (check()) {
    case Check::Passed:
        return;
    case Check::CodeEmpty:
        Prompt::message(u"部门编号不能为空"_s, 48, u"系统提示"_s);
        field(s_codeField)->setFocus(Qt::OtherFocusReason);
        return;
    case Check::CodeNotFiveCharacters:
        Prompt::message(u"部门编号约定5位"_s, 48, u"系统提示"_s);
        return;
    case Check::NameEmpty:
        Prompt::message(u"部门名称不能为空."_s, 48, u"系统提示"_s);
        field(s_codeField)->setFocus(Qt::OtherFocusReason);
        return;
    }
}

void sys_bmsz::aboutToSave()
{
    // Only an exactly empty parent is replaced; one holding spaces is saved as typed. A record
    // saved with 无 appears as a top department in the tree and the presets once recordSaved
    // reloads them.
    if (fieldText(s_parentField).isEmpty())
        setFieldText(s_parentField, s_topParent);
}

void sys_bmsz::recordSaved()
{
    // Reloading both after every save picks up new codes, renamed departments and changed parents.
    tree_load();
    Combo_load();
}

void sys_bmsz::recordDeleted()
{
    // With the last department gone the tree and the presets keep what they show until the
    // window is opened again.
    if (!TreeWindow::requeryAtLast(*recordset()))
        return;
    tree_load();
    Combo_load();
}
