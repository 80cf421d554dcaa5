#include "verification/verificationwindows.h"

#include "platform/ui/windowregistry.h"
#include "verification/cy_hxd_djb.h"

using namespace Qt::StringLiterals;

void registerVerificationWindows()
{
    WindowRegistry::instance().registerWindow(u"CY_HXD_Djb"_s, [] { return new CY_HXD_Djb; });
}
