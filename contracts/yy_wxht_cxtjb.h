#pragma once

#include "forms/queryform.h"

class QGroupBox;
class QRadioButton;

// The export contract query "销售合同查询统计": the contracts of a signing period, optionally of a
// validity period (Check1), narrowed by part of the company's name (Combo2) and of the customer's
// (Combo3); the current contract's header and lines beside the list. 查询列印 prints the contract
// statistics grouped by company (Yes) or by customer (No); 商品统计 offers the commodity
// statistics of the signing period for the company named, for the customer named or for every
// commodity; 当前合同 prints the current contract's sales confirmation. It writes nothing.
class YY_WXHt_cxTjB : public QueryForm
{
    Q_OBJECT

public:
    explicit YY_WXHt_cxTjB(QWidget *parent = nullptr);

    static Definition definition();

    enum class CommodityStatistics { Company = 1, Customer = 2, AllCommodities = 3 };
    // 商品统计: shows the three options, none of them chosen.
    void offerCommodityStatistics();
    // An option: hides them and prints the commodity statistics it names.
    void printCommodityStatistics(CommodityStatistics option);

protected:
    void printCurrentRow() override;

private:
    QGroupBox *m_options = nullptr;
    QList<QRadioButton *> m_optionButtons;
};
