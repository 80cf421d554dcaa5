#pragma once

#include "forms/recordform.h"

class NodeTreeWidget;
class QComboBox;
class QTreeWidgetItem;

// Receiving and delivery places (table sys_ssdz), by category. No tool opens it; it is kept as a
// window for the day one does. Its tree is built when the window loads and shows what was there
// then; Add numbers the place ("S" and four digits) and takes the category from the preset.
class sys_SSDZ : public RecordForm
{
    Q_OBJECT

public:
    explicit sys_SSDZ(QWidget *parent = nullptr);

    static Definition definition();

    NodeTreeWidget *tree() const;
    QComboBox *categoryPreset() const;

    void tree_load();
    void NodeClick(QTreeWidgetItem *node);

protected:
    void loaded() override;
    void newRecordAdded() override;
    void recordDeleted() override;
};
