/*
 * SQL helpers on the letter-of-credit rows (yy_xyz_nb) and the export contract headers
 * (yy_gw_wxht_h). A writer calls lock first in its transaction, then the checks lettersCovering
 * and unknownContracts, then writes such as renumberContract.
 */
#include "contracts/letterofcreditlinks.h"

#include "platform/db/sql.h"

using namespace Qt::StringLiterals;

namespace LetterOfCreditLinks {

bool lock(const Database &database, QString *error)
{
    // On PostgreSQL, share row exclusive mode conflicts with itself, so only one transaction holds
    // it until it ends.
    if (database.kind() == Database::Kind::Postgres)
        return Sql::execute(database, u"lock table yy_xyz_nb in share row exclusive mode"_s, {}, error);
    // A write statement takes SQLite's write lock even when it changes no row.
    return Sql::execute(database, u"update yy_xyz_nb set htbh = htbh where 1 = 0"_s, {}, error);
}

QStringList lettersCovering(const Database &database, const QString &contract, const QStringList &own,
    QString *error)
{
    // A row without a letter number is never counted as covering.
    QString statement = u"select distinct xyzh from yy_xyz_nb where htbh = ? and xyzh is not null"_s;
    QVariantList values { contract };
    // Each own number adds one more exclusion. With an empty list, every letter naming the
    // contract is returned.
    for (const QString &number : own) {
        statement += u" and xyzh <> ?"_s;
        values << number;
    }
    return Sql::column(database, statement + u" order by xyzh"_s, values, error);
}

QStringList unknownContracts(const Database &database, const QStringList &contracts, QString *error)
{
    QStringList unknown;
    for (const QString &contract : contracts) {
        // A contract already found unknown is not asked again, so each one appears once.
        if (unknown.contains(contract))
            continue;
        bool read = false;
        const int found = Sql::scalar(database, u"select count(*) from yy_gw_wxht_h where htbh = ?"_s,
            { contract }, error, &read)
                              .toInt();
        // If a read fails, the result is an empty list with the reason in error. The caller must
        // check error, because an empty list also means every contract is known.
        if (!read)
            return {};
        if (found == 0)
            unknown << contract;
    }
    unknown.sort();
    return unknown;
}

bool renumberContract(const Database &database, const QString &from, const QString &to, QString *error)
{
    return Sql::execute(database, u"update yy_xyz_nb set htbh = ? where htbh = ?"_s, { to, from }, error);
}

} // namespace LetterOfCreditLinks
