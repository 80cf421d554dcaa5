#pragma once

#include "platform/db/database.h"

#include <QDate>
#include <QString>

#include <functional>

// The numbering of business documents: prefix, the two-digit year and month, and a serial of at
// least five digits, e.g. X240300004 for the fourth export contract of March 2024:
//
//   "X"  export contract  yy_gw_wxht_h.htbh     "C"  purchase contract  yy_gn_cght_h.htbh
//   "XY" letter of credit yy_xyz_nh.xyzh        "FP" document sheet     yy_mxb_h.fpbh
//   "DC" booking note     cy_dcd_djb_h.dcdh     "TD" bill of lading     cy_hytd_djb_h.tdhm
//
// Numberings that are not monthly (monthly = false) have the prefix alone as their stem and one
// sequence for all years, e.g. the truck dispatch orders: "PC" and four digits, cy_pcd_rpt.pcdh,
// PC0999 followed by PC1000 and PC9999 by PC10000.
//
// The serial is one above the greatest numeric serial among the keys of the month's pattern (the
// keys that are the prefix, year and month followed by digits only): a key typed with letters
// never decides it, 00009 is followed by 00010 and 99999 by 100000. Nothing is reserved: the key
// column carries a unique key in the database, and saveWithDocumentNumber() takes the next number
// when two operators save the same one.
struct DocumentNumbering
{
    QString prefix; // "X", "C", "XY", "FP", "DC", "TD"
    QString table; // our own names, never input
    QString keyColumn;
    // Optional: when set, only documents whose registration date lies in the month count (a bound
    // date range, first of the month inclusive to first of the next month exclusive).
    QString dateColumn;
    bool monthly = true; // false: the stem is the prefix alone
    int serialDigits = 5; // the serial's width, zero-padded

    // The key's fixed part for a date: prefix + yy + mm ("X2403"), or the prefix when not monthly.
    QString stem(const QDate &date) const;
};

// The key for a new document of the month of `date` (today by default). Returns an empty string
// with *error when the table cannot be read; a failed query never gives "00001".
QString NextDocumentNumber(const DocumentNumbering &numbering, const QDate &date = QDate::currentDate(),
    const Database &database = Database::shared(), QString *error = nullptr);

// The numeric serial of a key of the stem's pattern (stem followed by one or more ASCII digits),
// or -1 when the key does not follow the pattern.
qint64 documentSerial(const QString &key, const QString &stem);
// The stem and a serial as a key: the serial padded with zeros to `digits` digits.
QString documentKey(const QString &stem, qint64 serial, int digits = 5);

// Saving a new numbered document. save(number) writes the document under the number (typically:
// put the number into the header's key and its lines' link column, then commit them in one
// transaction) and returns false with *error when the database refuses it. When a save fails and
// the number is by then stored in the table (another operator saved it first), the next free
// number of the month is taken and the save runs again, up to `attempts` times. Call it for the
// number NextDocumentNumber proposed (and the operator kept); a number the operator typed over it
// is theirs, saved once, its refusal reported.
struct NumberedSave
{
    bool saved = false;
    QString number; // the number the document was saved under (or the last one tried)
    bool renumbered = false; // the number differs from the one given: tell the operator
    QString error;
};
using DocumentSave = std::function<bool(const QString &number, QString *error)>;
NumberedSave saveWithDocumentNumber(const DocumentNumbering &numbering, const QString &number,
    const DocumentSave &save, const Database &database = Database::shared(), int attempts = 5);
