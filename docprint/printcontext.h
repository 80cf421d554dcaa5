#pragma once

#include "platform/db/database.h"

#include <QString>
#include <QVariant>

class QWidget;

// What a document print reads from the window it was started from: the sheet's invoice number,
// the special clause and its three check boxes, the current header record, the currency box and
// the current goods line. The document sheet window (YY_DZ_MXB) implements it; so can any other
// window that shows one sheet (the sheet query window), and InvoiceNumberContext stands in for a
// caller that holds no more than an invoice number.
//
// A print only reads through this interface, never writes: every value is read at the moment
// the print asks for it, so a check box is taken as it stands at the click.
class PrintContext
{
public:
    // The check boxes that put the special clause on a group of documents.
    enum class ClauseBox {
        None,
        Invoices,     // Check1 "显示于发票"
        PackingLists, // Check2 "显示于装箱单"
        Certificates  // Check3 "显示于产地证及FORMA"
    };

    virtual ~PrintContext() = default;

    // The invoice number box (Text1(0)) as typed, not trimmed; empty when there is no sheet.
    virtual QString invoiceNumber() const = 0;
    // The special clause (Text1(18)) as typed.
    virtual QString specialClause() const { return {}; }
    // Whether the box is ticked; a greyed box counts as not ticked.
    virtual bool isClauseTicked(ClauseBox box) const
    {
        Q_UNUSED(box);
        return false;
    }
    // A column of the window's current header record (yjl, logo, dw, b_zdw, bizh, gsmc, e_gsmc,
    // fpbh, djrq, ...), by name without regard to case; an invalid or null QVariant when there
    // is no current record or the value is NULL.
    virtual QVariant headerValue(const QString &column) const
    {
        Q_UNUSED(column);
        return {};
    }
    // The currency box (Text1(4)) as typed.
    virtual QString currencyText() const { return {}; }
    // A column of the current goods line of the window's line grid (dw); null without a line.
    virtual QVariant goodsLineValue(const QString &column) const
    {
        Q_UNUSED(column);
        return {};
    }
    // The window the preview and the messages belong to (not owned; may be null).
    virtual QWidget *printParent() const { return nullptr; }
    // Where the totals and the rows are read.
    virtual Database printDatabase() const { return Database::shared(); }
};

// The context of a caller that holds only an invoice number (the tax-refund register): no clause,
// no header record, no goods line.
class InvoiceNumberContext : public PrintContext
{
public:
    InvoiceNumberContext(const QString &invoiceNumber, QWidget *parent, const Database &database)
        : m_number(invoiceNumber)
        , m_parent(parent)
        , m_database(database)
    {
    }

    QString invoiceNumber() const override { return m_number; }
    QWidget *printParent() const override { return m_parent; }
    Database printDatabase() const override { return m_database.isValid() ? m_database : Database::shared(); }

private:
    QString m_number;
    QWidget *m_parent = nullptr;
    Database m_database;
};
