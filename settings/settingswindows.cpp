#include "settings/settingswindows.h"

#include "platform/ui/windowregistry.h"
#include "settings/sys_bzsz.h"
#include "settings/sys_fkfs.h"
#include "settings/sys_gksz.h"
#include "settings/sys_jldw.h"
#include "settings/sys_zffs.h"

using namespace Qt::StringLiterals;

void registerSettingsWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.registerWindow(u"sys_JLDW"_s, [] { return new sys_JLDW; });
    registry.registerWindow(u"sys_bzsz"_s, [] { return new sys_bzsz; });
    registry.registerWindow(u"sys_fkfs"_s, [] { return new sys_fkfs; });
    registry.registerWindow(u"sys_zffs"_s, [] { return new sys_zffs; });
    registry.registerWindow(u"Sys_GKSZ"_s, [] { return new Sys_GKSZ; });
}
