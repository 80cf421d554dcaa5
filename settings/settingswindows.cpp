/*
 * Registers a factory for each settings window with the shared WindowRegistry, keyed by the
 * window's class name spelled exactly as the class is, mixed case included. Nothing is built here;
 * each lambda creates its window, with no parent, only when it is called.
 */
#include "settings/settingswindows.h"

#include "platform/ui/windowregistry.h"
#include "settings/sys_bmsz.h"
#include "settings/sys_bzsz.h"
#include "settings/sys_cwgs_zl.h"
#include "settings/sys_fkfs.h"
#include "settings/sys_gksz.h"
#include "settings/sys_gssz.h"
#include "settings/sys_gzry.h"
#include "settings/sys_jldw.h"
#include "settings/sys_qxsz.h"
#include "settings/sys_qysz.h"
#include "settings/sys_ssdz.h"
#include "settings/sys_tcgs_set.h"
#include "settings/sys_zffs.h"

using namespace Qt::StringLiterals;

// Thirteen windows are registered, one call each; a new settings window needs its header included
// above and one line here under its class name.
void registerSettingsWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.registerWindow(u"sys_JLDW"_s, [] { return new sys_JLDW; });
    registry.registerWindow(u"sys_bzsz"_s, [] { return new sys_bzsz; });
    registry.registerWindow(u"sys_fkfs"_s, [] { return new sys_fkfs; });
    registry.registerWindow(u"sys_zffs"_s, [] { return new sys_zffs; });
    registry.registerWindow(u"Sys_GKSZ"_s, [] { return new Sys_GKSZ; });
    registry.registerWindow(u"sys_gssz"_s, [] { return new sys_gssz; });
    registry.registerWindow(u"Sys_CwGs_ZL"_s, [] { return new Sys_CwGs_ZL; });
    registry.registerWindow(u"Sys_TcGs_Set"_s, [] { return new Sys_TcGs_Set; });
    registry.registerWindow(u"sys_QXSZ"_s, [] { return new sys_QXSZ; });
    registry.registerWindow(u"sys_bmsz"_s, [] { return new sys_bmsz; });
    registry.registerWindow(u"sys_gzry"_s, [] { return new sys_gzry; });
    registry.registerWindow(u"sys_qysz"_s, [] { return new sys_qysz; });
    registry.registerWindow(u"sys_SSDZ"_s, [] { return new sys_SSDZ; });
}
