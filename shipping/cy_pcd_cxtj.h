#pragma once

#include "forms/queryform.h"

// The dispatch-order query "派车单查询统计": the orders of a period (DTPicker1 to DTPicker2),
// narrowed by part of the dispatching company's name (Combo1) and of the trucking company's
// (Combo2); under the list the number of orders, the fee total and the four container totals.
// 列印查询表 prints the freight statistics grouped by trucking company (Yes) or by dispatching
// company (No); 当前派车单 prints the current row's dispatch letter. It writes nothing.
class CY_Pcd_CxTj : public QueryForm
{
    Q_OBJECT

public:
    explicit CY_Pcd_CxTj(QWidget *parent = nullptr);

    static Definition definition();

protected:
    void printCurrentRow() override;
};
