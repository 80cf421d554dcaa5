#pragma once

#include "forms/recordform.h"

class NodeTreeWidget;
class QComboBox;
class QTreeWidgetItem;

// Departments (table sys_bmsz), two levels deep: top departments (parent "无") and the
// sub-departments that name a top department as their parent. The tree beside the fields shows
// them by name and code; Add numbers the code ("B" and four digits) and takes the parent from the
// preset of top departments. Other windows copy a department by its name.
class sys_bmsz : public RecordForm
{
    Q_OBJECT

public:
    explicit sys_bmsz(QWidget *parent = nullptr);

    static Definition definition();

    NodeTreeWidget *tree() const;
    QComboBox *parentPreset() const;

    void tree_load();
    void Combo_load();
    void NodeClick(QTreeWidgetItem *node);

protected:
    void loaded() override;
    void stateApplied(State state) override;
    void newRecordAdded() override;
    bool isRecordComplete() const override;
    void reportIncompleteRecord() override;
    void aboutToSave() override;
    void recordSaved() override;
    void recordDeleted() override;

private:
    enum class Check { Passed, CodeEmpty, CodeNotFiveCharacters, NameEmpty };
    Check check() const;
};
