#pragma once

#include "forms/headerlinesform.h"

class QComboBox;

// "税收票据登记表": the tax-refund register. One register per export invoice holds the supplier's VAT
// invoice (tab 0), the tax payment certificate (tab 1) and the tax-refund copy of the verification
// form (tab 2). The register's goods lines show in two grids over one held line set: the VAT grid
// TDBGrid1 and the certificate grid TDBGrid3. Lines come only from the import of an export invoice
// (a completed pick in the invoice chooser Combo1(0)), which copies the sheet's header data and
// replaces the lines in memory; OK stores lines, totals and header in one transaction, Cancel drops
// them all. The lines belong to their register by its own key djid, made by Add (never by the
// invoice number, which a register may lack). The quick search (Combo4: invoice numbers, Combo5: verification-form numbers) narrows
// the list while Browsing.
class YY_SsPj_DJB : public HeaderLinesForm
{
    Q_OBJECT

public:
    // The columns of the VAT grid TDBGrid1 and of the certificate grid TDBGrid3, by index.
    enum VatColumn { VatCpmc, VatGg, VatDw, VatSl, VatDj, VatJe, VatZzs, VatSuie, VatFpbh, VatZzsfph };
    enum CertificateColumn {
        CertCpmc,
        CertSl,
        CertDw,
        CertDj,
        CertJe,
        CertZzs,
        CertZsl,
        CertSjje,
        CertFpbh,
        CertSjJksh
    };
    enum Combo { InvoiceCombo = 0, RegistrationTypeCombo = 1 };

    // The figures of one line that follow from its quantity, unit price and rates: the amount, the
    // VAT, the tax paid and the amount with VAT, each rounded to cents.
    struct LineFigures
    {
        double je = 0;
        double suie = 0;
        double sjje = 0;
        double sjze = 0;
    };
    static LineFigures figuresOf(double amount, double vatRate, double levyRate);

    explicit YY_SsPj_DJB(QWidget *parent = nullptr);

    LineGrid *certificateLines() const { return m_certificate; }
    QComboBox *invoiceSearch() const { return m_invoiceSearch; }
    QComboBox *formSearch() const { return m_formSearch; }
    // True from Add until OK or Cancel.
    bool isAdding() const { return m_adding; }

    // The import of an export invoice into the register being edited: the sheet's header data, the
    // sums of its lines and its lines in base currency, replacing the lines in memory. Everything
    // is read before anything changes; false (after telling the operator) when nothing was taken.
    bool importInvoice(const QString &invoice);

    // Refills the invoice chooser with the sheets that no register names (keeping its text).
    void Combo_load();
    // Refills the lists of used registration types, verification-form numbers and invoice numbers.
    void Com_load();

    // The quick search: typed text narrows the list to the registers whose invoice number (field
    // "fpbh") or verification-form number ("hxdh") contains it; a picked entry to the registers
    // holding exactly it. An empty text changes nothing; nothing happens while Editing.
    bool search(const QString &column, const QString &text, bool whole);

    // The two prints of the current register's invoice, read afresh from the export document
    // sheet: the tax-refund customs declaration (Bgd_rpt) and the export invoice (Fp_Rpt). Both
    // refuse an empty invoice chooser.
    void printDeclaration();
    void printInvoice();

protected:
    void loaded() override;
    void stateApplied(State state) override;
    void newRecordAdded() override;
    void recordSaved() override;
    void editCancelled() override;
    bool writeRecord(QString *error) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // One register per invoice (a register without an invoice is never refused for it).
    bool checkBeforeWrite(const QString &registerKey, QString *error) override;
    bool beforeLineUpdate(int column, QString *message) override;
    bool explainFailure(const QString &error, QString *message) const override;

private:
    // Looks up a number typed into the invoice chooser as a pick would; false (the operator told)
    // when no sheet has it.
    bool takeTypedInvoice();
    bool recomputeLine(LineGrid *grid, int column, QString *message);
    void applyGridPermissions();
    bool printGuard() const;
    QString printedInvoice() const;

    LineGrid *m_certificate = nullptr;
    QComboBox *m_invoiceSearch = nullptr;
    QComboBox *m_formSearch = nullptr;
    bool m_adding = false;
    QVariant m_pickedNumber; // fpbh before the latest pick: what a failed import puts back
    bool m_invoiceTyped = false; // the invoice chooser holds a typed number not yet taken
    QString m_refusedInvoice; // the typed number last refused, so that leaving the box asks once
};
