#pragma once

#include "forms/headerlinesform.h"

// The export sales contract window: the contract's header on three tab pages, its goods lines
// under them with the commodity look-up, the list of contracts at the left. A customer pick
// copies the customer's contact data and replaces the lines by the customer's quotation (in
// memory, saved with the contract by OK); a company pick copies the company's snapshot.
class YY_WXHT : public HeaderLinesForm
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
        Sl,
        Jkdj,
        Jmdj,
        Dj,
        Jhrq,
        Khlh,
        Beizhu,
        Je,
        Htbh,
        Khbh,
        Gsmc,
        Cplb,
        Bacp,
        YwCpmc,
        Zzs,
        Zsl
    };

    explicit YY_WXHT(QWidget *parent = nullptr);

    // Replaces the lines in memory by the quotation of the customer in Combo1(0); false (after
    // telling the operator) when the customer has no quotation, the lines then kept.
    bool loadCustomerQuotation();

    // The caption of a proforma invoice's words label: the currency and the contract's total in
    // English words; empty when the contract is not saved.
    static QString totalInWords(const Database &db, const QString &number, const QString &currency);

    // Prints the saved contract as a proforma invoice: index 1 with the frame and the picture price
    // (YY_Xsfp_Rpt), index 0 with one unit price (yy_XsFp_dJRPT).
    void printProforma(int index);

    // Prints a saved contract as the bilingual sales confirmation (YY_wxHt_Rpt) with its total in
    // English words and its company's logo; for the export contract query window.
    static void printSalesConfirmation(const Database &db, const QString &number, QWidget *parent);

    // The commodity price query: one row per commodity and price line, followed by a condition.
    static QString priceQuery();

protected:
    void stateApplied(State state) override;
    void newRecordAdded() override;
    bool beforeLineUpdate(int column, QString *message) override;
    void lineTextChanged(int column, const QString &text) override;
    void lookUpCopied() override;
    void picked(int combo, bool found) override;
    // A renumbered contract takes its letter-of-credit rows along, in OK's transaction.
    bool checkBeforeWrite(const QString &number, QString *error) override;
    // A contract that a letter of credit covers is not deleted: the operator is told which letter.
    bool mayDeleteRecord(QString *refusal) override;
    bool checkBeforeRemove(const QString &number, QString *error) override;

private:
    bool recomputeAmount();
    QString coveredRefusal(const QString &number, QString *error) const;

    QString m_storedNumber; // the contract's number when the edit began; empty when adding
};
