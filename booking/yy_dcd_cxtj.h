#pragma once

#include "forms/queryform.h"

#include <QHash>
#include <QList>

class LineGrid;
class QTabWidget;
class Recordset;

// The booking-note query "订舱单查询统计表": the notes of a booking-date range (DTPicker1 to
// DTPicker2, both days included), narrowed by the exact contract (Combo2), invoice (Combo3: the
// notes with a line of that invoice), shipper (Combo4), carrier (Combo5) and consignee (Combo6).
// Beside the list the current note's header on two read-only tab pages, under them its lines.
// 查询列印 prints the booking costs of the conditions as they stand, grouped by shipper (Yes) or
// by carrier (No); 打印 prints the current note in the APL booking order. It writes nothing.
class YY_DcD_CxTj : public QueryForm
{
    Q_OBJECT

public:
    // The line grid's columns, by index.
    enum LineColumn { Madol, Xjh, Cpmc, Cpgg, Jianshu, BZdw, Zmz, Hjtj, Fpbh, Dcdh };

    explicit YY_DcD_CxTj(QWidget *parent = nullptr);

    static Definition definition();

    LineGrid *lines() const { return m_lineGrid; }
    Recordset *lineRecordset() const { return m_lines; }
    // 打印: the current note in the booking order CY_Dcd_dj_Rpt.
    void printNote();

protected:
    void loaded() override;
    void currentRowChanged() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Box
    {
        QWidget *widget = nullptr;
        QString column;
        int textIndex = -1; // the index of a box of the array Text, -1 for the others
    };

    void buildHeader();
    void showCurrentNote();
    void focusBox(QWidget *widget);
    QWidget *neighbourText(int index, int step) const;

    QTabWidget *m_tabs = nullptr;
    QList<Box> m_boxes; // in the order of the Tab key
    QHash<int, QWidget *> m_texts; // the array Text by index
    Recordset *m_lines = nullptr;
    LineGrid *m_lineGrid = nullptr;
};
