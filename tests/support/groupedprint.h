#pragma once

#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "tests/platform/report/reportcasefixture.h"
#include "tests/support/freexlreader.h"
#include "tests/support/reportcapture.h"

#include <QHash>
#include <QSqlQuery>
#include <QTest>

#include <functional>

// The checks of a grouped statistics print made after a colleague wrote: which rows printed, under
// which group, and what its .xls holds. Header-only: the tests that include it link libfreexl.
namespace GroupedPrint {

// The values of column in every row of the list, read as the operator pages through all of it.
inline QStringList everyRow(const Recordset *list, const QString &column)
{
    QStringList values;
    const int index = list->columnIndex(column);
    for (int row = 0; row < list->recordCount(); ++row)
        values << Sql::text(list->valueAt(row, index));
    return values;
}

// The group of each row as the database holds it now: the statement's first column names the
// row, its second the group.
inline QHash<QString, QString> groupsNow(const Database &database, const QString &statement)
{
    QHash<QString, QString> groupOf;
    QSqlQuery query(database.sql());
    QString error;
    if (!Sql::exec(query, statement, {}, &error))
        qWarning("%s", qPrintable(error));
    while (query.next())
        groupOf.insert(Sql::text(query.value(0)), Sql::text(query.value(1)));
    return groupOf;
}

// Fails the running test unless document printed each row of wanted once (the items named
// rowItem), under the group groupOf gives it (the last item named groupItem before it), the
// groups each once in the order of groups, and the workbook at xls holds the same rows (its
// cells that isRow takes).
inline void verify(const ReportDocument &document, const QString &groupItem, const QString &rowItem,
    const QHash<QString, QString> &groupOf, QStringList wanted, const QStringList &groups, const QString &xls,
    const std::function<bool(const QString &)> &isRow)
{
    QStringList printed;
    for (const auto &[row, group] : ReportCapture::rowsUnderGroups(document, groupItem, rowItem)) {
        QCOMPARE(group, groupOf.value(row)); // under the group it printed with
        printed << row;
    }
    wanted.sort();
    printed.sort();
    QCOMPARE(printed, wanted);
    QCOMPARE(itemTexts(document, groupItem), groups);
    QStringList exported = workbookCells(xls);
    exported.removeIf([&isRow](const QString &cell) { return !isRow(cell); });
    exported.sort();
    QCOMPARE(exported, wanted);
}

} // namespace GroupedPrint
