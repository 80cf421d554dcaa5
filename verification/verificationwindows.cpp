/*
 * Registers the four verification windows with the WindowRegistry singleton, each under its class
 * name, with a factory that creates a new parentless instance when asked.
 */
#include "verification/verificationwindows.h"

#include "platform/ui/windowregistry.h"
#include "verification/cy_hxd_djb.h"
#include "verification/yy_hxd_lyhs_tjb.h"
#include "verification/yy_sspj_djb.h"
#include "verification/yy_zsqk_tjb.h"

using namespace Qt::StringLiterals;

void registerVerificationWindows()
{
    WindowRegistry::instance().registerWindow(u"CY_HXD_Djb"_s, [] { return new CY_HXD_Djb; });
    WindowRegistry::instance().registerWindow(u"YY_SsPj_DJB"_s, [] { return new YY_SsPj_DJB; });
    WindowRegistry::instance().registerWindow(u"YY_ZsQk_TJB"_s, [] { return new YY_ZsQk_TJB; });
    WindowRegistry::instance().registerWindow(u"YY_HxD_LyHs_TJB"_s, [] { return new YY_HxD_LyHs_TJB; });
}
