#pragma once

#include "forms/recordform.h"

#include <QRect>

class NodeTreeWidget;
class Recordset;

// What the record windows with a tree beside their fields (departments, staff, regions, places)
// have in common: the tree control, named TreeView1 in each, and where they stand after a delete.
namespace TreeWindow {

// The tree control of a window's definition, a NodeTreeWidget at twips inside the window's frame.
RecordForm::Control treeControl(const QRect &twips, const QString &frame);

// The window's tree; the window declared it with treeControl.
NodeTreeWidget *tree(const RecordForm *window);

// After a delete: reads the records again and stands on the last one. False, with nothing read
// again, when the delete left no record, when none is left after reading, or when reading failed
// (the operator is told why); the caller then keeps its tree and presets as they are.
bool requeryAtLast(Recordset &recordset);

} // namespace TreeWindow
