/*
 * Registers four contract windows with the window registry under their class names. Each entry
 * holds a factory that creates a new window with no parent.
 */
#include "contracts/contractwindows.h"

#include "contracts/yy_cght.h"
#include "contracts/yy_wxht.h"
#include "contracts/yy_xyz_cxtj.h"
#include "contracts/yy_xyz_new_rpt.h"
#include "platform/ui/windowregistry.h"

using namespace Qt::StringLiterals;

void registerContractWindows()
{
    WindowRegistry::instance().registerWindow(u"YY_WXHT"_s, [] { return new YY_WXHT; });
    WindowRegistry::instance().registerWindow(u"YY_CGHT"_s, [] { return new YY_CGHT; });
    WindowRegistry::instance().registerWindow(u"YY_XyZ_New_Rpt"_s, [] { return new YY_XyZ_New_Rpt; });
    WindowRegistry::instance().registerWindow(u"YY_XYz_CxTj"_s, [] { return new YY_XYz_CxTj; });
}
