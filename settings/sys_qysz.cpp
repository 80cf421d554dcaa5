/*
 * Keeps the regions of table sys_qysz: each row holds a country (sheng), a state (shi) and a city
 * (zheng), and they are shown in a three-level tree and two preset lists. On load and after every
 * save, tree_load rebuilds the tree and Combo_load refills the presets. After a delete, both are
 * rebuilt only when requeryAtLast reports records left. A click on a node writes any pending
 * record and moves to the first row that matches the node's whole path. Picking a country in
 * Combo1 narrows Combo2 to that country's states, and Add copies both presets into the new record.
 */
#include "settings/sys_qysz.h"

#include "platform/db/recordset.h"
#include "platform/ui/prompt.h"
#include "settings/nodetreewidget.h"
#include "forms/presetlist.h"
#include "settings/recordmatch.h"
#include "settings/treebuilder.h"
#include "settings/treewindow.h"

#include <QComboBox>

using namespace Qt::StringLiterals;

namespace {

// Field positions passed to setFieldText on Add: 0 is the country field and 1 is the state field.
constexpr int s_countryField = 0;
constexpr int s_stateField = 1;

// The columns of the tree's levels, from the top.
const QStringList &levelColumns()
{
    // NodeClick relies on this order twice. A tag's position plus one must equal the node's path
    // length, and the path's steps are paired with these columns in turn.
    static const QStringList columns { u"sheng"_s, u"shi"_s, u"zheng"_s };
    return columns;
}

} // namespace

sys_qysz::sys_qysz(QWidget *parent)
    : RecordForm(definition(), parent)
{
    tree()->setImageList({ NodeTreeWidget::Picture::Root, NodeTreeWidget::Picture::SubGroup,
        NodeTreeWidget::Picture::Group, NodeTreeWidget::Picture::Place });
    tree()->setLabelEditing(true);
    connect(tree(), &NodeTreeWidget::nodeClicked, this, &sys_qysz::NodeClick);
    // QComboBox::activated fires only on a choice the user makes, so the clear and addItems calls
    // in Combo_load and Combo1_Click do not start this slot again.
    connect(countryPreset(), &QComboBox::activated, this, [this] { Combo1_Click(); });
}

RecordForm::Definition sys_qysz::definition()
{
    const Font fieldFont { u"Arial"_s, 11.25 };
    const Font presetFont { u"宋体"_s, 10.5 };
    const QString frame = u"Frame1"_s;
    const QString presets = u"Frame3"_s;

    Definition def;
    def.caption = u"区域设置"_s;
    def.designSize = QSize(9495, 6615);
    def.table = u"sys_qysz"_s;
    def.recordSource = u"select * from sys_qysz"_s;
    // A record with any of the three names empty is refused with requiredMessage.
    def.requiredFields = { 2, 0, 1 };
    def.requiredMessage = u"所有名称不能为空"_s;
    def.deleteQuestion = u"是否真的删除此项记录?"_s;
    def.deleteStyle = 20;
    def.deleteTitle = u"严重警告"_s;
    def.controls = {
        Control::frame(frame, QRect(0, 0, 9495, 6615)),
        TreeWindow::treeControl(QRect(75, 180, 2775, 6300), frame),
        Control::frame(presets, QRect(3000, 330, 6315, 1275), u"预设区域"_s).in(frame),
        Control::label(u"Label1(3)"_s, QRect(120, 360, 0, 0), u"国别设置:"_s).in(presets).withFont(fieldFont),
        Control::comboBox(u"Combo1"_s, QRect(1890, 315, 4260, 330), QString())
            .in(presets)
            .withFont(presetFont)
            .neverLocked(),
        Control::label(u"Label1(4)"_s, QRect(165, 855, 0, 0), u"州省/地区:"_s)
            .in(presets)
            .withFont(fieldFont),
        Control::comboBox(u"Combo2"_s, QRect(1890, 765, 4230, 330), QString())
            .in(presets)
            .withFont(presetFont)
            .neverLocked(),
        Control::label(u"Label1(0)"_s, QRect(3150, 2400, 0, 0), u"国别设置:"_s).in(frame).withFont(fieldFont),
        Control::textBox(u"Text(0)"_s, QRect(4395, 2385, 4395, 375), u"sheng"_s)
            .in(frame)
            .withFont(fieldFont),
        Control::label(u"Label1(1)"_s, QRect(3150, 3150, 0, 0), u"州省/地区:"_s)
            .in(frame)
            .withFont(fieldFont),
        Control::textBox(u"Text(1)"_s, QRect(4395, 3180, 4395, 375), u"shi"_s).in(frame).withFont(fieldFont),
        Control::label(u"Label1(2)"_s, QRect(3150, 3990, 0, 0), u"市/县:"_s).in(frame).withFont(fieldFont),
        Control::textBox(u"Text(2)"_s, QRect(4395, 3945, 4395, 330), u"zheng"_s)
            .in(frame)
            .withFont(fieldFont),
        Control::label(u"Label1(5)"_s, QRect(3210, 5280, 5955, 255),
            u"注：区域设置，是对国内供应厂家按区域分类而设，分三层管理。"_s)
            .in(frame)
            .withForeground(highlightColor()),
        Control::frame(u"Frame2"_s, QRect(2880, 5535, 6495, 975)).in(frame),
    };
    // Ten buttons at these left/top offsets inside Frame2.
    def.controls += buttonBar(u"Frame2"_s,
        { { 120, 240 }, { 735, 240 }, { 1350, 240 }, { 1965, 240 }, { 2700, 240 }, { 3315, 240 },
            { 3930, 240 }, { 4560, 240 }, { 5160, 240 }, { 5760, 240 } });
    def.tabOrder = { u"Text(0)"_s, u"Text(1)"_s, u"Text(2)"_s, u"cmdmd"_s, u"cmdnext"_s, u"cmdxq"_s,
        u"cmdqd"_s, u"Cmdadd"_s, u"CmdOK"_s, u"Cmddelete"_s, u"Cmdedit"_s, u"Cmdcancel"_s, u"Cmdreturn"_s,
        u"Combo1"_s, u"Combo2"_s, u"TreeView1"_s };
    return def;
}

NodeTreeWidget *sys_qysz::tree() const
{
    return TreeWindow::tree(this);
}

QComboBox *sys_qysz::countryPreset() const
{
    return static_cast<QComboBox *>(control(u"Combo1"_s));
}

QComboBox *sys_qysz::statePreset() const
{
    return static_cast<QComboBox *>(control(u"Combo2"_s));
}

void sys_qysz::tree_load()
{
    TreeBuilder builder(tree(), recordset()->database());
    builder.start(u"区域图示"_s, 1);
    // Each distinct country becomes a first-level node, each of its distinct states a node under
    // it, and each city a node under its own state. levelName() returns the state text just given
    // to addSecondLevel, so the city query filters by both the country and that state.
    for (const QStringList &country : builder.rows(u"select distinct sheng from sys_qysz order by sheng"_s)) {
        builder.addFirstLevel(country.at(0), u"sheng"_s, 3);
        const QList<QStringList> states = builder.rows(
            u"select distinct shi from sys_qysz where sheng = ? order by shi"_s, { country.at(0) });
        for (const QStringList &state : states) {
            builder.addSecondLevel(state.at(0), u"shi"_s, 2);
            // The cities of this country's state: another country may have a state of that name.
            const QList<QStringList> cities = builder.rows(
                u"select distinct zheng from sys_qysz where sheng = ? and shi = ? order by zheng"_s,
                { country.at(0), builder.levelName() });
            for (const QStringList &city : cities)
                builder.addUnderSecondLevel(city.at(0), u"zheng"_s, 4);
        }
    }
}

void sys_qysz::Combo_load()
{
    const Database db = recordset()->database();
    const QStringList countries
        = TreeBuilder::readColumn(db, u"select distinct sheng from sys_qysz order by sheng"_s);
    // An empty table leaves both presets with whatever they held before.
    if (countries.isEmpty())
        return;
    PresetList::refill(countryPreset(), countries);
    // Until a country is picked, the state preset offers every distinct state of every country.
    PresetList::refill(
        statePreset(), TreeBuilder::readColumn(db, u"select distinct shi from sys_qysz order by shi"_s));
}

void sys_qysz::Combo1_Click()
{
    // The country text is trimmed before the lookup. If the country has no states, the old state
    // list stays.
    const QStringList states = TreeBuilder::readColumn(recordset()->database(),
        u"select distinct shi from sys_qysz where sheng = ? order by shi"_s,
        { countryPreset()->currentText().trimmed() });
    if (states.isEmpty())
        return;
    statePreset()->clear();
    statePreset()->addItems(states);
    // Clears the shown state, so Add does not take a state that belongs to the country picked
    // before.
    statePreset()->setEditText(QString());
}

void sys_qysz::NodeClick(QTreeWidgetItem *node)
{
    Recordset *rs = recordset();
    const QStringList path = NodeTreeWidget::pathOf(node);
    const QString tag = NodeTreeWidget::tagOf(node);
    // Example: a node tagged "shi" (position 1) counts as a region only if its path has two steps,
    // such as {country, state]. The root, tagged "ROOT", never counts.
    const bool region = levelColumns().contains(tag) && path.size() == levelColumns().indexOf(tag) + 1;
    if (region && rs->recordCount() > 0) {
        // If the pending record cannot be written, the form stays where it is and no search is
        // made.
        if (!writePendingRecord())
            return;
        RecordMatch::Criteria criteria;
        // One criterion per path step. For a city node this gives sheng, shi and zheng.
        for (int level = 0; level < path.size(); ++level)
            criteria.append({ levelColumns().at(level), path.at(level) });
        const int row = RecordMatch::firstRow(*rs, criteria);
        if (row >= 0) {
            rs->moveTo(row);
            return;
        }
    } else if (!rs->isEof()) {
        return;
    }
    // Reached when a region is not found, when a region is clicked with no records, or when
    // another node is clicked at EOF. After the message the form returns to the first record, if
    // there is one.
    Prompt::message(u"没找到符合项目"_s, 48, u"查询"_s);
    if (rs->recordCount() > 0)
        rs->moveFirst();
}

void sys_qysz::loaded()
{
    tree_load();
    Combo_load();
}

void sys_qysz::newRecordAdded()
{
    // A new record starts from the presets' current text. Either preset may be empty, and the
    // required-field check then refuses the write.
    setFieldText(s_countryField, countryPreset()->currentText());
    setFieldText(s_stateField, statePreset()->currentText());
}

void sys_qysz::recordSaved()
{
    // A save may add a new country, state or city, so the tree and the presets are rebuilt from
    // the table.
    tree_load();
    Combo_load();
}

void sys_qysz::recordDeleted()
{
    // With the last region gone the tree and the presets keep what they show until the next save
    // or the next opening of the window.
    if (!TreeWindow::requeryAtLast(*recordset()))
        return;
    tree_load();
    Combo_load();
}
