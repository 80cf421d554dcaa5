#include "masterdata/masterdatawindows.h"

#include "masterdata/yy_gwkh_zl.h"
#include "masterdata/yy_gyszl.h"
#include "platform/ui/windowregistry.h"

using namespace Qt::StringLiterals;

void registerMasterdataWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.registerWindow(u"yy_GYszl"_s, [] { return new yy_GYszl; });
    registry.registerWindow(u"YY_GWKH_ZL"_s, [] { return new YY_GWKH_ZL; });
}
