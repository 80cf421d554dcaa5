#include "booking/bookingnoteprint.h"

#include "platform/report/ui/showreport.h"

using namespace Qt::StringLiterals;

namespace Booking {

QString bookingNoteStatement()
{
    // Both databases place NULL differently in an order; the case puts unnumbered lines last on both.
    return u"select * from cy_dcddj_rpt where dcdh = ? "
           "order by case when xh is null then 1 else 0 end, xh, line_id"_s;
}

bool printBookingNote(const QString &layout, const QString &dcdh, QWidget *parent, const Database &database)
{
    return ShowReport({ .layout = layout,
        .statement = bookingNoteStatement(),
        .parameters = { dcdh },
        .database = database,
        .parent = parent });
}

} // namespace Booking
