#pragma once

#include "forms/headerlinesform.h"

// The booking-note window: the note's header on two tab pages, its goods lines under them, the
// list of notes at the left. Add numbers a note DC + yymm + serial of the month into the hidden
// internal key Text(0) and the shown number Text(22). The shipper company's pick lists its export
// invoices that no note carries yet in the invoice chooser Combo1(1); an invoice's pick copies its
// consignee, ports, vessel, deadline and contract into the header and adds its goods, grouped, as
// lines in memory, stored with the note by OK (in one transaction, which refuses an invoice that
// another note carries by then) and dropped by Cancel. The carrier's pick copies its contact data.
// A company, invoice or carrier typed into its box is picked as if from the list when the box is
// left or at OK (trimmed, without regard to case); OK refuses one that names nothing.
// Cmdprint previews the stored note in the booking layout chosen in Combo2.
class CY_Dcd_Rpt : public HeaderLinesForm
{
    Q_OBJECT

public:
    // The lines grid's columns, by index.
    enum LineColumn { Madol, Gfh, Xjh, Cpmc, Jianshu, BZdw, Zmz, Hjtj, CwDcdh, Dcdh };
    enum Combo { CompanyCombo = 0, InvoiceCombo = 1, CarrierCombo = 2 };

    explicit CY_Dcd_Rpt(QWidget *parent = nullptr);

    // The company pick, as a pick from the list (typed text is looked up first): fills the invoice
    // chooser with the company's unbooked invoices and copies the company's data; false (after
    // telling the operator) when there is none, the company box then back to its earlier text and
    // the note as typed.
    bool pickCompany();
    // The invoice pick: copies the invoice's header values and adds its grouped goods as lines;
    // false (after telling the operator) when nothing was imported.
    bool importInvoice(const QString &invoice);
    // The print button Cmdprint: previews the current note, as stored, in the layout that the
    // print choice Combo2 names (Booking::CarrierLayout); a choice that names none prints nothing.
    void printNote();

protected:
    void loaded() override;
    void stateApplied(State state) override;
    void newRecordAdded() override;
    void recordSaved() override;
    void editCancelled() override;
    bool checkBeforeWrite(const QString &number, QString *error) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    PickResult ownPick(int combo, const QString &text) override;

private:
    bool takeCompany(const QString &company);
    bool fillChooser(const QString &company, QString *error);
    QStringList heldInvoices() const;

    QString m_chooserCompany; // the company whose invoices the chooser lists
    QString m_companyBefore; // the company box's text before the operator's pick
};
