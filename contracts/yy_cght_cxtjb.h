#pragma once

#include "forms/queryform.h"

// The purchase contract query "国内采购查询统计": the purchase contracts of a signing period,
// optionally of a validity period (Check1), narrowed by part of the company's name (Combo2) and
// of the supplier's (Combo3); the current contract's header and lines beside the list. 查询列印
// prints the contract statistics grouped by company (Yes) or by supplier (No); 当前合同 prints
// the current contract. It writes nothing.
class YY_cgHt_CXtjb : public QueryForm
{
    Q_OBJECT

public:
    explicit YY_cgHt_CXtjb(QWidget *parent = nullptr);

    static Definition definition();

protected:
    void printCurrentRow() override;
};
