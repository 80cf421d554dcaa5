/*
 * Binds four window names to factories in the shared window registry; each factory builds a new
 * window of the named class when called.
 */
#include "masterdata/masterdatawindows.h"

#include "masterdata/yy_cpbj.h"
#include "masterdata/yy_gwkh_zl.h"
#include "masterdata/yy_gyszl.h"
#include "masterdata/yy_spzl_cxtjb.h"
#include "platform/ui/windowregistry.h"

using namespace Qt::StringLiterals;

void registerMasterdataWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    // The name strings match the class names exactly, case included.
    registry.registerWindow(u"yy_GYszl"_s, [] { return new yy_GYszl; });
    registry.registerWindow(u"YY_GWKH_ZL"_s, [] { return new YY_GWKH_ZL; });
    registry.registerWindow(u"yy_cpbj"_s, [] { return new yy_cpbj; });
    registry.registerWindow(u"YY_spZl_CXTjB"_s, [] { return new YY_spZl_CXTjB; });
}
