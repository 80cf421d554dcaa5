#pragma once

#include "forms/queryform.h"

// The tax statistics "外销合同缴税情况统计": the goods lines of the tax-refund register (view
// yy_sstjb_rpt) of a registration period (DTPicker1 to DTPicker2, both days included), narrowed by
// part of the signing company's name (Combo1) and of the factory's (Combo5), and by the exact
// contract (Combo4), customs declaration (Combo2) and verification-form number (Combo3); lines
// without a contract are never found. 查询统计表 prints the rows on screen grouped by company (Yes)
// or by factory (No), each group's rows by contract and invoice, with the period of the 查询
// that made the list (empty before any 查询). It writes nothing.
class YY_ZsQk_TJB : public QueryForm
{
    Q_OBJECT

public:
    explicit YY_ZsQk_TJB(QWidget *parent = nullptr);

    static Definition definition();

    // 查询统计表.
    void printList();
};
