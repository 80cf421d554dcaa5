#pragma once

#include "forms/recordform.h"

class NodeTreeWidget;
class QComboBox;
class QLineEdit;
class QTreeWidgetItem;

// Staff (table sys_gzry): the people named on the documents, with their department and position;
// not the operators who log in. The tree groups them under the departments by the department's
// code (bmbh), which only Add writes, from the department preset; the record shows the
// department's name. A click on a department node makes it the preset.
class sys_gzry : public RecordForm
{
    Q_OBJECT

public:
    explicit sys_gzry(QWidget *parent = nullptr);

    static Definition definition();

    NodeTreeWidget *tree() const;
    QLineEdit *departmentPreset() const;
    QComboBox *positionPreset() const;

    void tree_load();
    void Combo_load();
    void NodeClick(QTreeWidgetItem *node);

protected:
    void loaded() override;
    void newRecordAdded() override;
    bool isRecordComplete() const override;
    void reportIncompleteRecord() override;
    void recordSaved() override;
    void recordDeleted() override;

private:
    enum class Check { Passed, DepartmentEmpty, NameEmpty, PositionEmpty, CodeNotFiveCharacters };
    Check check() const;
};
