/*
 * Keeps the receiving and delivery places of table sys_ssdz: a code (dzbh), a category (sslb) and
 * an address (ssdz). They are shown in a two-level tree of categories and their addresses. The
 * tree is built only in loaded, so saves and deletes do not change it. A click on a category or
 * address node writes any pending record, then shows the first row matching the node's path. Add
 * copies the category preset into the new record. A delete needs no confirmation and leaves the
 * form on the last record.
 */
#include "settings/sys_ssdz.h"

#include "platform/db/recordset.h"
#include "settings/nodetreewidget.h"
#include "settings/recordmatch.h"
#include "settings/treebuilder.h"
#include "settings/treewindow.h"

#include <QComboBox>

using namespace Qt::StringLiterals;

namespace {

// Position of the category field (Text(1), column sslb) for setFieldText.
constexpr int s_categoryField = 1;

} // namespace

sys_SSDZ::sys_SSDZ(QWidget *parent)
    : RecordForm(definition(), parent)
{
    connect(tree(), &NodeTreeWidget::nodeClicked, this, &sys_SSDZ::NodeClick);
}

RecordForm::Definition sys_SSDZ::definition()
{
    const Font fieldFont { u"宋体"_s, 11.25 };
    const QString frame = u"Frame1"_s;
    const QString presets = u"Frame3"_s;

    Definition def;
    def.caption = u"收货地点、送货地点设置"_s;
    def.designSize = QSize(10020, 6645);
    def.table = u"sys_ssdz"_s;
    // Rows come in code order, so the record list follows the numbering.
    def.recordSource = u"select * from sys_ssdz order by dzbh"_s;
    // Numbered over the whole table, so that a code typed over a proposal is never proposed again.
    def.codeTable = u"sys_ssdz"_s;
    def.codeColumn = u"dzbh"_s;
    def.codePrefix = u"S"_s;
    // Deletes run without asking the operator first.
    def.confirmDelete = false;
    def.controls = {
        Control::frame(frame, QRect(0, 0, 10020, 6645)),
        TreeWindow::treeControl(QRect(0, 120, 2895, 6405), frame),
        Control::frame(presets, QRect(3000, 360, 6735, 855), u"预设收送类别"_s).in(frame),
        Control::label(u"Label1(3)"_s, QRect(120, 360, 0, 0), u"收送类别:"_s).in(presets).withFont(fieldFont),
        Control::comboBox(
            u"Combo(0)"_s, QRect(1440, 360, 5175, 345), QString(), { u"送货地址"_s, u"收货地址"_s })
            .in(presets)
            .withFont(fieldFont)
            .neverLocked(),
        Control::label(u"Label1(0)"_s, QRect(3000, 1635, 0, 0), u"地址编号:"_s).in(frame).withFont(fieldFont),
        Control::textBox(u"Text(0)"_s, QRect(4200, 1560, 2175, 330), u"dzbh"_s).in(frame).withFont(fieldFont),
        Control::label(u"Label1(1)"_s, QRect(3000, 2115, 0, 0), u"收送类别:"_s).in(frame).withFont(fieldFont),
        Control::textBox(u"Text(1)"_s, QRect(4200, 2040, 2175, 330), u"sslb"_s).in(frame).withFont(fieldFont),
        Control::label(u"Label1(2)"_s, QRect(3000, 2595, 0, 0), u"收送地址:"_s).in(frame).withFont(fieldFont),
        Control::textBox(u"Text(2)"_s, QRect(4200, 2520, 5535, 330), u"ssdz"_s).in(frame).withFont(fieldFont),
        Control::frame(u"Frame2"_s, QRect(3000, 5520, 6855, 975)).in(frame),
    };
    def.controls += buttonBar(u"Frame2"_s,
        { { 120, 240 }, { 735, 240 }, { 1350, 240 }, { 1965, 240 }, { 3060, 240 }, { 3675, 240 },
            { 4290, 240 }, { 4920, 240 }, { 5520, 240 }, { 6120, 240 } });
    def.tabOrder = { u"Text(0)"_s, u"Text(1)"_s, u"Text(2)"_s, u"cmdmd"_s, u"cmdnext"_s, u"cmdxq"_s,
        u"cmdqd"_s, u"Cmdadd"_s, u"CmdOK"_s, u"Cmddelete"_s, u"Cmdedit"_s, u"Cmdcancel"_s, u"Cmdreturn"_s,
        u"TreeView1"_s, u"Combo(0)"_s };
    return def;
}

NodeTreeWidget *sys_SSDZ::tree() const
{
    return TreeWindow::tree(this);
}

QComboBox *sys_SSDZ::categoryPreset() const
{
    return static_cast<QComboBox *>(control(u"Combo(0)"_s));
}

void sys_SSDZ::tree_load()
{
    TreeBuilder builder(tree(), recordset()->database());
    builder.start(u"收送地址"_s);
    // One first-level node per distinct category. Its distinct addresses go directly under it, so
    // this tree has no second-level state.
    for (const QStringList &category : builder.rows(u"select distinct sslb from sys_ssdz order by sslb"_s)) {
        builder.addFirstLevel(category.at(0), u"sslb"_s);
        const QList<QStringList> places = builder.rows(
            u"select distinct ssdz from sys_ssdz where sslb = ? order by ssdz"_s, { category.at(0) });
        for (const QStringList &place : places)
            builder.addUnderFirstLevel(place.at(0), u"ssdz"_s);
    }
}

void sys_SSDZ::NodeClick(QTreeWidgetItem *node)
{
    Recordset *rs = recordset();
    const QString tag = NodeTreeWidget::tagOf(node);
    const QStringList path = NodeTreeWidget::pathOf(node);
    RecordMatch::Criteria criteria;
    // The tag and the path length must agree. A node tagged "sslb" counts only at depth one and
    // "ssdz" only at depth two; any other node leaves criteria empty and returns.
    if (tag == u"sslb"_s && path.size() == 1)
        criteria = { { u"sslb"_s, path.at(0) } };
    else if (tag == u"ssdz"_s && path.size() == 2)
        // The place under its own category: one address may serve as both kinds of place.
        criteria = { { u"sslb"_s, path.at(0) }, { u"ssdz"_s, path.at(1) } };
    // Nothing found gives no message: the list then stands past its last record.
    if (criteria.isEmpty() || rs->recordCount() == 0 || !writePendingRecord())
        return;
    // firstRow may give -1. showRow also receives whether the form is editing.
    RecordMatch::showRow(*rs, RecordMatch::firstRow(*rs, criteria), state() == State::Editing);
}

void sys_SSDZ::loaded()
{
    // Built only here. Places added or deleted later appear in the tree only when the window is
    // opened again.
    tree_load();
}

void sys_SSDZ::newRecordAdded()
{
    setFieldText(s_categoryField, categoryPreset()->currentText());
}

void sys_SSDZ::recordDeleted()
{
    // The result is ignored. Unlike the region window, no tree is rebuilt here.
    TreeWindow::requeryAtLast(*recordset());
}
