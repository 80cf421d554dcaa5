#pragma once

#include "forms/recordform.h"

class NodeTreeWidget;
class QComboBox;
class QTreeWidgetItem;

// Regions (table sys_qysz), three levels: country, state or province, city or county; one row per
// city with the names above it, and no code. The suppliers are grouped by region. The tree shows
// each level under its own parents, and a click finds the record by the node's whole path, so
// that two countries with a state of one name keep their cities apart. Add starts a record from
// the country and state presets.
class sys_qysz : public RecordForm
{
    Q_OBJECT

public:
    explicit sys_qysz(QWidget *parent = nullptr);

    static Definition definition();

    NodeTreeWidget *tree() const;
    QComboBox *countryPreset() const;
    QComboBox *statePreset() const;

    void tree_load();
    void Combo_load();
    void NodeClick(QTreeWidgetItem *node);
    // A country picked in its preset list offers that country's states.
    void Combo1_Click();

protected:
    void loaded() override;
    void newRecordAdded() override;
    void recordSaved() override;
    void recordDeleted() override;
};
