#pragma once

#include <QStringList>
#include <QVariant>

class Database;
struct FormNumber;

// The statements behind the verification-form counts and the checks that guard them. Every save
// of the verification window takes lock() first in its transaction, then repeats its checks, writes
// and recounts the batches of every prefix it touched, so that two operators saving at once are
// counted one after the other. Values are bound; errors come back as false (or -1) with *error.
class FormLedger
{
public:
    // Takes the verification lock until the transaction ends: an advisory lock on PostgreSQL, the
    // write lock on SQLite.
    static bool lock(const Database &database, QString *error);

    // Sets the four counts of every batch whose start number has one of the prefixes, set-based:
    // a batch of one prefix whose end serial lies above its start serial holds
    // gl_fenshu = end - start + 1 forms, yy_fenshu = the forms of the issued ranges of its prefix
    // that lie inside it, sy_fenshu = gl_fenshu - yy_fenshu and hs_fenshu = the returned forms
    // inside it; any other batch counts 0 throughout.
    static bool recount(const Database &database, const QStringList &prefixes, QString *error);
    // The two statements of recount() for prefixCount prefixes, each with prefixCount placeholders
    // (to time them in the database's own client).
    static QStringList recountStatements(const Database &database, int prefixCount);

    // Issued ranges other than the row exceptKey that lie inside start..end, hold start or start
    // inside start..end, comparing whole numbers as text.
    static int overlappingRanges(const Database &database, const QString &start, const QString &end,
        const QVariant &exceptKey, QString *error);

    // Batches of the same series, other than exceptKey, whose counted range shares a serial with
    // start..end.
    static int overlappingBatches(const Database &database, const FormNumber &start, const FormNumber &end,
        const QVariant &exceptKey, QString *error);

    // Returns other than exceptKey that hold the number (Sql::keysLike: none when the return
    // exceptKey holds it already); -1 with *error when it cannot be read.
    static int returnsHolding(
        const Database &database, const QString &number, const QVariant &exceptKey, QString *error);
};
