#pragma once

#include "forms/recordform.h"

class LineGrid;
class QComboBox;

// 商品资料设置: the commodities of yy_bzdj with, below the current one, its quotation price lines
// of yy_bzdj_b in the line grid TDBGrid1.
//
// Beyond the standard record window: the price lines are held with the commodity, so OK writes
// the commodity and its lines in one transaction, Cancel drops what was entered, and Delete
// removes lines and commodity together. On OK every line takes the commodity's code, so a
// commodity renamed while editing takes its lines with it. 另存 (CMd_LC) starts a new commodity
// with the category, unit, H.S. code, name and remark of the current one and a copy of each of its
// lines (size 规格, currency and prices; not the customer), held until OK. The goods price of
// a line is the frame price plus the picture price; a price that is not a number is refused.
// Picking or typing a customer code fills the customer's name. While Editing the list, the quick
// search, 另存 and print are disabled; while Browsing the category and unit lists are locked.
//
// Field array Text(0..3) (code, H.S. code, name, remark), Combo(0) category, Combo(1) unit, list
// TDBGrid3, quick search Text1, buttons CMd_LC and Cmdprint beside the standard ten.
class yy_cpbj : public RecordForm
{
    Q_OBJECT

public:
    // The columns of the price-line grid, by index.
    enum LineColumn { Gg, Currency, FramePrice, PicturePrice, GoodsPrice, Code, Customer, CustomerName };

    explicit yy_cpbj(QWidget *parent = nullptr);

    static Definition definition();

    // Whether a new commodity (or a copy) is being added and OK or Cancel has not ended it yet.
    bool isAdding() const { return m_adding; }
    LineGrid *lineGrid() const { return m_grid; }
    Recordset *lines() const { return m_lines; }

    // The commodities whose code contains text (without regard to case); empty lists all.
    void quickSearch(const QString &text);
    // 另存: a new commodity from the current one; nothing while Editing.
    void copyAsNew();
    // The commodity list of every commodity; "没有记录，不能打印！" without a current commodity.
    void print();
    // Fills the category list anew from the stored categories, keeping what the box shows.
    void loadCategories();

protected:
    void loaded() override;
    void stateApplied(State state) override;
    void newRecordAdded() override;
    bool writeRecord(QString *error) override;
    bool removeRecord(QString *error) override;
    void editCancelled() override;
    bool prepareRecordWrite(QString *refusal) override;
    bool explainFailure(const QString &error, QString *message) const override;
    void recordSaved() override;
    void recordDeleted() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadLines(const QVariant &code);
    void reloadLines();
    bool beforeLineUpdate(int column, QString *message);
    void stampLines();
    void testCodeOnLeaving();
    bool codeTaken(const QString &code, QString *error = nullptr) const;
    QComboBox *combo(int index) const;

    Recordset *m_lines = nullptr;
    LineGrid *m_grid = nullptr;
    bool m_adding = false;
};
