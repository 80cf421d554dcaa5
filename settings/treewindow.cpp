/*
 * Shared pieces of the tree windows: a control factory and a lookup that meet through one fixed
 * control name, and the step a window takes after a delete.
 */
#include "settings/treewindow.h"

#include "platform/db/recordset.h"
#include "platform/ui/prompt.h"
#include "settings/nodetreewidget.h"

using namespace Qt::StringLiterals;

namespace {

// treeControl and tree must use the same name, or the lookup would not find the control.
const QString s_treeName = u"TreeView1"_s;

} // namespace

namespace TreeWindow {

RecordForm::Control treeControl(const QRect &twips, const QString &frame)
{
    return RecordForm::Control::custom(s_treeName, twips, [](QWidget *parent) {
        return new NodeTreeWidget(parent);
    }).in(frame);
}

NodeTreeWidget *tree(const RecordForm *window)
{
    return static_cast<NodeTreeWidget *>(window->control(s_treeName));
}

bool requeryAtLast(Recordset &recordset)
{
    // Nothing left after the delete: no requery, and the caller keeps its tree.
    if (recordset.recordCount() == 0)
        return false;
    if (!recordset.requery()) {
        Prompt::message(recordset.lastError(), 0, Prompt::applicationTitle());
        return false;
    }
    // The requery succeeded but returned no rows.
    if (recordset.recordCount() == 0)
        return false;
    recordset.moveLast();
    return true;
}

} // namespace TreeWindow
