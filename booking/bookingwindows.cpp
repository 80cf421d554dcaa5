/*
 * Registers factories for the two booking windows under their class names; each call of a factory
 * returns a new window without a parent.
 */
#include "booking/bookingwindows.h"

#include "booking/cy_dcd_rpt.h"
#include "booking/yy_dcd_cxtj.h"
#include "platform/ui/windowregistry.h"

using namespace Qt::StringLiterals;

void registerBookingWindows()
{
    WindowRegistry::instance().registerWindow(u"CY_Dcd_Rpt"_s, [] { return new CY_Dcd_Rpt; });
    WindowRegistry::instance().registerWindow(u"YY_DcD_CxTj"_s, [] { return new YY_DcD_CxTj; });
}
