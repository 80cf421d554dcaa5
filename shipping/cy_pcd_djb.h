#pragma once

#include "platform/db/documentnumber.h"
#include "forms/recordform.h"

#include <QSet>

class QComboBox;

// Truck dispatch orders (table cy_pcd_rpt), the window "派车单录入表": one order per export
// invoice, from an own company (Combo1(0)) to a trucking company (Combo1(1)). Add proposes the next
// PC number and today; the company pick offers that company's invoices without an order in
// Combo1(3) and copies the company's English name, addresses, telephone and fax; the trucker pick
// copies the trucking company's data; the invoice pick copies its contract and container numbers.
// A name typed into these boxes is looked up as if picked when the box is left (Tab, Enter, a
// click elsewhere) or at OK, trimmed and without regard to case; OK refuses one that names nothing.
// Cmdprint prints the dispatch letter of the stored order.
//
// The order number is unique and stored trimmed: a typed number that exists is refused at OK; OK
// takes a proposed number inside its transaction, under the numbering's lock (as the other numbered
// windows do), replacing one that another operator saved meanwhile by the next free one, and the
// operator is told the number the order was saved under.
class CY_Pcd_Djb : public RecordForm
{
    Q_OBJECT

public:
    explicit CY_Pcd_Djb(QWidget *parent = nullptr);

    static Definition definition();
    // The orders' numbering, which OK takes its number under.
    static DocumentNumbering numbering();

    // The invoice list of Combo1(3) as it stands.
    QStringList invoiceList() const;

protected:
    void loaded() override;
    void newRecordAdded() override;
    bool prepareRecordWrite(QString *refusal) override;
    bool writeRecord(QString *error) override;
    bool explainFailure(const QString &error, QString *message) const override;
    void recordSaved() override;
    void recordDeleted() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QComboBox *combo(int index) const;
    void loadCompanyLists();
    void loadInvoiceList(); // com_Fp: every invoice without an order
    // A pick box's look-up: its trimmed text, picked or typed, is looked up as Sql::keyMatches
    // compares it and what it names is taken. Refused: the company has no invoice to dispatch
    // (told; the box holds again what it held); Failed: could not be read (told).
    enum class Pick { Empty, Found, NotFound, Refused, Failed };
    Pick pick(int index);
    static QString notFoundMessage(int index);
    // Offers the company's invoices and copies its data; false (after telling the operator) when it
    // has none to dispatch.
    bool pickCompany(const QString &name);
    // Copies the first row of statement's result into the record: (source column, target column).
    bool copyRow(const QString &statement, const QString &value, const QList<QPair<QString, QString>> &copies);
    // Whether another stored order has this number; *error when the table cannot be read.
    bool numberTaken(const QString &number, QString *error = nullptr) const;
    bool checkLeaving(QWidget *box);

    QString m_proposed; // the number Add proposed, while the added order is pending
    QString m_renumberedFrom; // the proposed number found taken at the last save
    QString m_companyBefore; // the company box's text when it took the focus
    QSet<int> m_typed; // pick boxes holding a text typed and not yet found
    bool m_checking = false;
    bool m_takingNumber = false; // OK's transaction takes the proposed number
};
