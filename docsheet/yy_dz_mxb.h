#pragma once

#include "docprint/printcontext.h"
#include "forms/headerlinesform.h"

// The export document sheet window: one sheet header (yy_mxb_h) on four tab pages, its goods
// lines (yy_mxb_b) in the grid of the goods page, the list of sheets at the left, the contract
// filter above it. The lines are held until OK. A contract pick copies the contract's customer,
// terms and company into the header and replaces the lines by the contract's open lines; a
// supplier pick copies the manufacturer's data. Save-as copies the sheet on screen, header and
// lines, under a new number dated today. Cmdprint prints the document chosen in Com_Print for
// the current sheet (PrintSheetDocument), which reads the sheet through PrintContext.
class YY_DZ_MXB : public HeaderLinesForm, public PrintContext
{
    Q_OBJECT

public:
    // The goods grid's columns, by index.
    enum LineColumn {
        Cpbh,
        Cpmc,
        Guihao,
        Fth,
        Gg,
        Dw,
        Dj,
        Sl,
        Fpbh,
        Jianshu,
        BZdw,
        Jh,
        Djz,
        Dmz,
        Zjz,
        Zmz,
        Je,
        Djtj,
        Hjtj,
        Shuming,
        Xh,
        Jmdj,
        Jkdj
    };

    // The combo boxes the window acts on.
    enum Combo { ContractCombo = 0, LetterOfCreditCombo = 1, SupplierCombo = 16 };

    explicit YY_DZ_MXB(QWidget *parent = nullptr);

    // The fill from the contract whose number stands in Combo1(0): header values, the L/C amount
    // and the open lines in place of the lines in memory, and (while Editing) the contract's letters
    // of credit as the entries of the L/C box Combo1(1). False (after telling the operator) when a
    // read fails; nothing is changed then. A pick in the L/C box copies the letter's terms.
    bool fillFromContract();
    // Narrows the list to the sheets of one contract (Com_Find's pick runs it while Browsing).
    bool filterByContract(const QString &contract);
    // Copies the sheet on screen under a number asked for (Save_As runs it while Browsing).
    void saveAs();
    // Copies a stored sheet, header and lines, under a new number dated today in one transaction;
    // false with *error when the number is taken or the copy fails (nothing is written then).
    static bool copySheet(const Database &db, const QString &from, const QString &to, QString *error);

    // PrintContext: the sheet on screen.
    QString invoiceNumber() const override;
    QString specialClause() const override;
    bool isClauseTicked(ClauseBox box) const override;
    QVariant headerValue(const QString &column) const override;
    QString currencyText() const override;
    QVariant goodsLineValue(const QString &column) const override;
    QWidget *printParent() const override;
    Database printDatabase() const override;

protected:
    void loaded() override;
    void newRecordAdded() override;
    bool beforeLineUpdate(int column, QString *message) override;
    void picked(int combo, bool found) override;

private:
    QString m_source;
};
