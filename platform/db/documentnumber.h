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
// never decides it, 00009 is followed by 00010 and 99999 by 100000. Nothing is reserved when a
// number is proposed: the save takes its number inside its own transaction, under a lock per
// numbering and month (takeDocumentNumber), keeping the proposed one when it is still free and
// taking the next free one otherwise; the key column's unique key in the database stays the last
// guard.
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
    // Optional: the documents' lines (rows of linesTable whose linesColumn holds the number). A
    // number under which lines are stored is not free for a new document even without its header,
    // so that a new document never takes lines it was not given.
    QString linesTable {};
    QString linesColumn {};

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

// Taking a number inside the save's transaction. All three expect an open transaction on database.
//
// lockDocumentNumbering() must be the transaction's first statement. It takes, until the
// transaction ends, the numbering's lock for the month of date: on PostgreSQL an advisory
// transaction lock keyed on the stem (prefix, year and month), on SQLite the database's write lock
// (which a first statement that writes takes, waiting out the connection's busy time for another
// writer). Saves of one numbering therefore read and take their numbers one after the other, and
// what they read stays true until they commit. False with *error when the lock cannot be had.
bool lockDocumentNumbering(
    const DocumentNumbering &numbering, const QDate &date, const Database &database, QString *error = nullptr);
// Whether a number is in use: stored as a document's key, or holding lines (linesTable). False
// with *error when it cannot be read.
bool documentNumberTaken(const DocumentNumbering &numbering, const QString &number, const Database &database,
    bool *taken, QString *error = nullptr);
// Takes the lock for today's month, then gives proposed when it is free, otherwise the next free
// number of today's month (never one below proposed's serial, and stepping over keys the month's
// query does not see, such as one registered under another month's date). Empty with *error when
// the lock cannot be had or the tables cannot be read.
QString takeDocumentNumber(const DocumentNumbering &numbering, const QString &proposed, const Database &database,
    QString *error = nullptr);

// Saving a new numbered document whose writes are statements. Opens a transaction on database,
// takes the number (takeDocumentNumber: the proposed one when free, else the next free one), and
// runs save(number) inside that transaction to write the document under it (typically the header
// with the number as its key and the lines with it in their link column); save returns false with
// *error when the database refuses a write, and must not open a transaction of its own. Then
// commits. When the number turns out taken all the same (a writer that does not take the lock, such
// as an older program), the transaction is rolled back and the save runs again under the next free
// number, up to `attempts` times. Call it for the number NextDocumentNumber proposed (and the
// operator kept); a number the operator typed over it is theirs, saved once, its refusal reported.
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
