#pragma once

#include "platform/db/database.h"

#include <QString>

// The sums of one sheet's goods lines over the print view yy_mxb_rpt, as the document prints
// read them (SheetTotals). A sheet without goods lines has no totals row: found is false and
// every sum is 0.
struct SheetTotals
{
    enum class Kind {
        None,       // the document reads no totals
        Plain,      // amount, packages, quantity, net and gross weight
        WithVolume, // the same and the total volume
        Amount      // the amount alone
    };

    bool found = false;
    double zjje = 0; // amount
    double zjs = 0;  // packages
    double zsl = 0;  // quantity
    double zjz = 0;  // net weight
    double zmz = 0;  // gross weight
    double hjtj = 0; // volume

    // The statement of a kind: one placeholder, the invoice number; empty for None.
    static QString statement(Kind kind);
    // Reads the totals of the sheet (the number as given, untrimmed). False with *error when the
    // statement fails; the totals are then not found.
    static bool read(Kind kind, const Database &db, const QString &invoiceNumber, SheetTotals *totals,
        QString *error);
};
