#pragma once

#include "forms/headerlinesform.h"

// The letter-of-credit registration window: the credit's terms in the field frame, the export
// contracts it covers in the lines grid under them (one row per contract and unit, held until OK),
// the contract look-up over the export contracts of the chosen beneficiary and consignee that
// stand on no letter of credit yet, and the list of letters of credit with two quick searches at
// the left. A consignee pick copies the customer's currency, rate and name (as the applicant).
class YY_XyZ_New_Rpt : public HeaderLinesForm
{
    Q_OBJECT

public:
    // The lines grid's columns, by index.
    enum LineColumn { Htbh, Htrq, Qydd, Sl, Dw, Je, Yxqsrq, Yxjzrq, Xyzh, Beizhu };

    explicit YY_XyZ_New_Rpt(QWidget *parent = nullptr);

    // The quick searches of the list (only while Browsing): the letter of credit that carries a
    // contract whose number contains the text (nothing changes when none does), and the letters
    // of credit whose number contains the text (an empty text lists all again).
    void searchByContract(const QString &text);
    void searchByNumber(const QString &text);

    // The contract look-up for the text typed into a line's contract cell.
    bool lookUpContracts(const QString &text);

protected:
    void loaded() override;
    void stateApplied(State state) override;
    void newRecordAdded() override;
    void lineTextChanged(int column, const QString &text) override;
    // One letter of credit per contract, and only contracts that exist: checked in OK's
    // transaction under the letter-of-credit lock, for numbers picked and typed alike.
    bool checkBeforeWrite(const QString &number, QString *error) override;
    bool explainFailure(const QString &error, QString *message) const override;

private:
    bool showHeaders(const QString &condition, const QVariantList &values);

    QString m_storedNumber; // the letter's number when the edit began; empty when adding
    QString m_refusal; // the last refusal of checkBeforeWrite
};
