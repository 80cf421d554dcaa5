/*
 * Builds and runs the sum query over yy_mxb_rpt for one invoice number and fills a SheetTotals
 * with the result. The kind picks which sums are selected. read() clears the totals first and
 * clears them again on any failure, so callers only need to test found.
 */
#include "docprint/sheettotals.h"

#include "platform/db/decimalnumber.h"
#include "platform/db/money.h"
#include "platform/db/sql.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

QString SheetTotals::statement(Kind kind)
{
    QString columns;
    switch (kind) {
    case Kind::None:
        return {};
    case Kind::Amount:
        // coalesce makes a NULL value count as 0 rather than making the whole sum NULL.
        columns = u"sum(coalesce(je, 0)) as zjje"_s;
        break;
    case Kind::Plain:
    case Kind::WithVolume:
        columns = u"sum(coalesce(je, 0)) as zjje, sum(coalesce(jianshu, 0)) as zjs, sum(coalesce(sl, 0)) as zsl, "
                  "sum(coalesce(zjz, 0)) as zjz, sum(coalesce(zmz, 0)) as zmz"_s;
        if (kind == Kind::WithVolume)
            columns += u", sum(coalesce(hjtj, 0)) as hjtj"_s;
        break;
    }
    // Grouping by fpbh makes a sheet without lines return no row, instead of one row of NULL sums;
    // that is what leaves found false.
    return u"select "_s + columns + u" from yy_mxb_rpt where fpbh = ? group by fpbh"_s;
}

bool SheetTotals::read(Kind kind, const Database &db, const QString &invoiceNumber, SheetTotals *totals, QString *error)
{
    *totals = SheetTotals();
    if (kind == Kind::None)
        return true;
    QSqlQuery query(db.sql());
    if (!Sql::exec(query, statement(kind), { invoiceNumber }, error))
        return false;
    if (query.next()) {
        const QSqlRecord record = query.record();
        auto sum = [&](const QString &name) {
            const int column = record.indexOf(name);
            // The Amount kind selects only zjje, so the other sums read as 0 here.
            if (column < 0)
                return 0.0;
            // Rounded to the 15 digits that print: a binary sum's noise stays out of the totals.
            DecimalNumber number = DecimalNumber::fromDouble(query.value(column).toDouble());
            // Example: a sum held as 0.30000000000000004 comes back as 0.3.
            number.roundToSignificant(15, DecimalNumber::Rounding::HalfAwayFromZero);
            return number.toDouble();
        };
        totals->found = true;
        // Lines written by an earlier release may carry more than cents; the total is money.
        totals->zjje = Money::roundToCents(sum(u"zjje"_s));
        totals->zjs = sum(u"zjs"_s);
        totals->zsl = sum(u"zsl"_s);
        totals->zjz = sum(u"zjz"_s);
        totals->zmz = sum(u"zmz"_s);
        totals->hjtj = sum(u"hjtj"_s);
    }
    // Reads past the last row to surface a late driver error. An error there discards totals that
    // were already read.
    if (!Sql::readToEnd(query, error)) {
        *totals = SheetTotals();
        return false;
    }
    return true;
}
