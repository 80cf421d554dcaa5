/*
 * Opens the commodity list preview from a query on the view or from rows a window already holds.
 * Both paths use the same layout and date label.
 */
#include "masterdata/commoditylist.h"

#include "platform/report/ui/showreport.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace CommodityList {

namespace {

const QString s_layout = u"Sys_Cpzlb_rpt"_s;

// The date is read on every call, and the format puts the month first, then the day, then a
// four-digit year.
QVariantHash labels()
{
    // The statistics date: month-day-year.
    return { { u"lbl_dATE"_s, QDate::currentDate().toString(u"MM-dd-yyyy"_s) } };
}

} // namespace

bool showAll(const Database &database, QWidget *parent)
{
    // NULLs sort first on every database, as blanks would.
    return ShowReport({ .layout = s_layout,
        .labels = labels(),
        .statement = u"select * from yy_bzdj_rpt order by coalesce(gysbh, ''), coalesce(cplb, ''), cpbh, "
                     u"coalesce(cpmc, '')"_s,
        .database = database,
        .parent = parent });
}

bool showRows(const Recordset *rows, QWidget *parent)
{
    // The recordset is handed over instead of a statement, so the preview lists its rows in their
    // present order.
    return ShowReport({ .layout = s_layout, .labels = labels(), .recordset = rows, .parent = parent });
}

} // namespace CommodityList
