/*
 * Builds and runs the SQL behind the verification-form counts and the overlap checks that guard
 * them. The count functions return -1 on a read failure, so callers can tell an error from zero.
 * recount() runs the two statements of recountStatements() in order with the same bound prefixes,
 * and the second reads the counts the first has just written. Serial and prefix tests go through
 * FormNumber's expressions, so a number without nine characters and a 6-digit serial has a NULL
 * serial and fails every serial comparison.
 */
#include "verification/formledger.h"

#include "platform/db/database.h"
#include "platform/db/sql.h"
#include "platform/db/uniquekey.h"
#include "verification/formnumber.h"

using namespace Qt::StringLiterals;

namespace {

// The key of the verification lock among the application's advisory locks.
constexpr qint64 VerificationLockKey = 0x636f7276000008LL;

// "and row_id <> ?" with its value when there is a row to leave out.
QString exceptCondition(const QVariant &exceptKey, QVariantList *values)
{
    // With no key nothing is left out and no value is bound; otherwise the key is appended last,
    // matching the placeholder at the end of the statement.
    if (exceptKey.isNull() || !exceptKey.isValid())
        return {};
    values->append(exceptKey);
    return u" and row_id <> ?"_s;
}

int count(const Database &database, const QString &statement, const QVariantList &values, QString *error)
{
    bool ok = false;
    const QVariant value = Sql::scalar(database, statement, values, error, &ok);
    // -1 when the scalar cannot be read, so a failure is never taken for a count of 0.
    return ok ? value.toInt() : -1;
}

// Written as case expressions, so the same text runs on SQLite and PostgreSQL.
QString smaller(const QString &a, const QString &b)
{
    return u"(case when "_s + a + u" < "_s + b + u" then "_s + a + u" else "_s + b + u" end)"_s;
}

QString larger(const QString &a, const QString &b)
{
    return u"(case when "_s + a + u" > "_s + b + u" then "_s + a + u" else "_s + b + u" end)"_s;
}

} // namespace

bool FormLedger::lock(const Database &database, QString *error)
{
    if (database.kind() == Database::Kind::Postgres) {
        QSqlQuery query(database.sql());
        if (!Sql::exec(query, u"select pg_advisory_xact_lock(?)"_s, { VerificationLockKey }, error))
            return false;
        // The lock is taken when the statement runs; its row is read through before readToEnd
        // reports any error.
        while (query.next()) { }
        return Sql::readToEnd(query, error);
    }
    // A write statement takes SQLite's write lock even when it changes no row.
    return Sql::execute(database, u"update cy_hxd_wgj_ld set gl_fenshu = gl_fenshu where 1 = 0"_s, {}, error);
}

bool FormLedger::recount(const Database &database, const QStringList &prefixes, QString *error)
{
    // Empty and repeated prefixes are dropped; when none remain, nothing runs and the call
    // succeeds.
    QStringList wanted;
    for (const QString &prefix : prefixes) {
        if (!prefix.isEmpty() && !wanted.contains(prefix))
            wanted.append(prefix);
    }
    if (wanted.isEmpty())
        return true;
    QVariantList values;
    for (const QString &prefix : std::as_const(wanted))
        values.append(prefix);
    const QStringList statements = recountStatements(database, int(wanted.size()));
    for (const QString &statement : statements) {
        if (!Sql::execute(database, statement, values, error))
            return false;
    }
    return true;
}

QStringList FormLedger::recountStatements(const Database &database, int prefixCount)
{
    QStringList marks;
    for (int i = 0; i < prefixCount; ++i)
        marks.append(u"?"_s);
    const QString batchStart = FormNumber::serialExpression(database, u"cy_hxd_wgj_ld.start"_s);
    const QString batchEnd = FormNumber::serialExpression(database, u"cy_hxd_wgj_ld.endh"_s);
    const QString batchPrefix = FormNumber::prefixExpression(u"cy_hxd_wgj_ld.start"_s);
    // A batch counts only when both ends share a prefix, the start serial reads and the end serial
    // is above it; any other batch gets 0.
    const QString counted = FormNumber::prefixExpression(u"cy_hxd_wgj_ld.endh"_s) + u" = "_s + batchPrefix
        + u" and "_s + batchStart + u" is not null and "_s + batchEnd + u" > "_s + batchStart;

    // Text bounds that an index can use: a number of one prefix with 6-digit serials sorts as its
    // serial does, and after the prefix alone. The serial conditions stay the exact test.
    auto textWindow = [&batchPrefix](const QString &column) {
        return u" and "_s + column + u" >= "_s + batchPrefix + u" and "_s + column
            + u" <= cy_hxd_wgj_ld.endh"_s;
    };
    const QString rangeStart = FormNumber::serialExpression(database, u"r.hxdh_st"_s);
    const QString rangeEnd = FormNumber::serialExpression(database, u"r.hxdh_en"_s);
    // Sums the part of each issued range of the batch's prefix that overlaps the batch, with both
    // ends clipped to it: e.g. batch 000100..000199 and range 000150..000250 add 199 - 150 + 1 =
    // 50.
    const QString issued = u"(select coalesce(sum("_s + smaller(rangeEnd, batchEnd) + u" - "_s
        + larger(rangeStart, batchStart) + u" + 1), 0) from cy_hxd_gshs r where "_s
        + FormNumber::prefixExpression(u"r.hxdh_st"_s) + u" = "_s + batchPrefix + u" and "_s
        + FormNumber::prefixExpression(u"r.hxdh_en"_s) + u" = "_s + batchPrefix + u" and "_s + rangeStart
        + u" <= "_s + rangeEnd + u" and "_s + rangeStart + u" <= "_s + batchEnd + u" and "_s + rangeEnd
        + u" >= "_s + batchStart + textWindow(u"r.hxdh_st"_s) + u')';

    const QString returnedSerial = FormNumber::serialExpression(database, u"g.hxdh"_s);
    // Counts the returns whose serial lies inside the batch, leaving out empty form numbers.
    const QString returned = u"(select count(*) from cy_hxd_gsly g where "_s
        + FormNumber::prefixExpression(u"g.hxdh"_s) + u" = "_s + batchPrefix + u" and "_s + returnedSerial
        + u" between "_s + batchStart + u" and "_s + batchEnd
        + u" and g.hxdh <> '' and g.hxdh >= cy_hxd_wgj_ld.start and g.hxdh <= cy_hxd_wgj_ld.endh)"_s;

    const QString where = u" where "_s + batchPrefix + u" in ("_s + marks.join(u", "_s) + u')';
    const QString counts = u"update cy_hxd_wgj_ld set gl_fenshu = case when "_s + counted + u" then "_s
        + batchEnd + u" - "_s + batchStart + u" + 1 else 0 end, yy_fenshu = case when "_s + counted
        + u" then "_s + issued + u" else 0 end, hs_fenshu = case when "_s + counted + u" then "_s + returned
        + u" else 0 end"_s + where;
    // sy_fenshu is set in a second statement, so it reads the gl_fenshu and yy_fenshu the first
    // one wrote.
    return { counts, u"update cy_hxd_wgj_ld set sy_fenshu = gl_fenshu - yy_fenshu"_s + where };
}

int FormLedger::overlappingRanges(const Database &database, const QString &start, const QString &end,
    const QVariant &exceptKey, QString *error)
{
    // Bound in placeholder order: a range inside start..end, a range covering start, and a range
    // whose start lies in start..end; the key, if any, goes last.
    QVariantList values { start, end, start, start, start, end };
    const QString statement = u"select count(*) from cy_hxd_gshs where ((hxdh_st >= ? and hxdh_en <= ?)"
                              " or (hxdh_st <= ? and hxdh_en >= ?) or (hxdh_st >= ? and hxdh_st <= ?))"_s
        + exceptCondition(exceptKey, &values);
    return count(database, statement, values, error);
}

int FormLedger::overlappingBatches(const Database &database, const FormNumber &start, const FormNumber &end,
    const QVariant &exceptKey, QString *error)
{
    // A start and end that are not one ascending series overlap nothing, so the save check passes.
    if (!start.sameSeries(end) || end.serial <= start.serial)
        return 0;
    const QString batchStart = FormNumber::serialExpression(database, u"start"_s);
    const QString batchEnd = FormNumber::serialExpression(database, u"endh"_s);
    // Binds the prefix for both ends, then the end serial and the start serial: a batch overlaps
    // when it starts at or before the end and ends at or after the start.
    QVariantList values { start.prefix, start.prefix, end.serial, start.serial };
    const QString statement = u"select count(*) from cy_hxd_wgj_ld where "_s
        + FormNumber::prefixExpression(u"start"_s) + u" = ? and "_s + FormNumber::prefixExpression(u"endh"_s)
        + u" = ? and "_s + batchEnd + u" > "_s + batchStart + u" and "_s + batchStart + u" <= ? and "_s
        + batchEnd + u" >= ?"_s + exceptCondition(exceptKey, &values);
    return count(database, statement, values, error);
}

int FormLedger::returnsHolding(
    const Database &database, const QString &number, const QVariant &exceptKey, QString *error)
{
    // Compared as the unique key compares them; a return that keeps its form number is not counted.
    QString failure;
    const qsizetype found
        = Sql::keysLike(database, u"cy_hxd_gsly"_s, u"hxdh"_s, number, u"row_id"_s, exceptKey, &failure)
              .size();
    // A failure text from keysLike gives -1, and the text goes to *error when error is given.
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return -1;
    }
    return int(found);
}
