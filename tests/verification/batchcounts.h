#pragma once

#include "platform/db/database.h"
#include "platform/db/sql.h"

#include <QSqlQuery>
#include <QStringList>

// The counts of every batch as "gl/yy/sy/hs", separated by blanks, in start-number order.
inline QString batchCounts(const Database &database)
{
    using namespace Qt::StringLiterals;
    QSqlQuery query(database.sql());
    Sql::exec(query,
        u"select gl_fenshu, yy_fenshu, sy_fenshu, hs_fenshu from cy_hxd_wgj_ld order by start, row_id"_s);
    QStringList result;
    while (query.next())
        result.append(query.value(0).toString() + u'/' + query.value(1).toString() + u'/'
            + query.value(2).toString() + u'/' + query.value(3).toString());
    return result.join(u' ');
}
