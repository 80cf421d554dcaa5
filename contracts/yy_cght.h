#pragma once

#include "forms/headerlinesform.h"

// The domestic purchase contract window: the contract's header on two tab pages (the supplier and
// the own company, the terms), its goods lines under them with the commodity look-up from the code
// column, the list of contracts at the left. A supplier pick copies the supplier's contact and bank
// data, a company pick the company's snapshot. 打印 prints the saved contract (yy_CgHt_RPT) with
// its total in figures and in Chinese capitals.
class YY_CGHT : public HeaderLinesForm
{
    Q_OBJECT

public:
    // The lines grid's columns, by index.
    enum LineColumn {
        Cpbh,
        Cpmc,
        Gg,
        Yanse,
        Dw,
        Dj,
        Sl,
        Jhrq,
        Je,
        Beizhu,
        Cslh,
        Htbh,
        Csbh,
        Gsmc,
        Cplb,
        YwCpmc,
        Zzs,
        Zsl
    };

    explicit YY_CGHT(QWidget *parent = nullptr);

    // The caption of the print-out's total label for a contract: the currency, the total as a plain
    // number and the total in Chinese capitals; empty when the contract is not saved.
    static QString totalCaption(const Database &db, const QString &number, const QString &currency);

    // Prints the current contract as it is saved; tells the operator when there is none.
    void print();
    // Prints a saved contract (yy_CgHt_RPT) with its total in the contract's currency.
    static void printContract(const Database &db, const QString &number, const QString &currency, QWidget *parent);

protected:
    bool beforeLineUpdate(int column, QString *message) override;
    void lineTextChanged(int column, const QString &text) override;
    void lookUpCopied() override;

private:
    bool recomputeAmount();
};
