#pragma once

#include <QWidget>

class QComboBox;
class Recordset;
class RecordsetGrid;
class ProportionalResizer;
class WindowPin;

// 商品资料查询统计表: the rows of yy_bzdj_rpt (a commodity with each of its price lines, or alone
// when it has none), narrowed by five filters, and their print as the commodity list.
//
// Filters (text trimmed; blank means no filter; all given filters hold together): Combo1 code
// and Combo2 name contain the text (without regard to case), Combo3 category and Combo4 supplier
// code match exactly, Combo5 supplier name contains it. 查询 (CmdFIND) lists the result ordered by
// category, code, name and supplier name; 清空 (Command1) empties the filters without querying;
// 列印查询表 (Cmdprint) prints exactly the rows listed, in their order; 退出 (CmdEXIT) closes.
class YY_spZl_CXTjB : public QWidget
{
    Q_OBJECT

public:
    enum Filter { Code, Name, Category, SupplierCode, SupplierName };

    explicit YY_spZl_CXTjB(QWidget *parent = nullptr);
    ~YY_spZl_CXTjB() override;

    void setVisible(bool visible) override;

    // Places the window, lists every row and fills the filter lists; showing the window runs it
    // once. False (told) when the view cannot be read.
    bool load();
    // The rows listed.
    Recordset *rows() const { return m_rows; }
    QComboBox *filter(Filter which) const;

    void runQuery();
    void clearFilters();
    void print();
    void loadFilterLists();

private:
    bool open(const QString &statement, const QVariantList &values);

    Recordset *m_rows = nullptr;
    RecordsetGrid *m_grid = nullptr;
    ProportionalResizer *m_resizer = nullptr;
    WindowPin *m_pin = nullptr;
    bool m_loaded = false;
};
