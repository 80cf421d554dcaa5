/*
 * Registers the document sheet window and the sheet query window with the window registry by class
 * name, each built by its factory lambda, and then installs the mailing certificate editor.
 */
#include "docsheet/docsheetwindows.h"

#include "docprint/yy_jdzm_rpt.h"
#include "docsheet/yy_dz_mxb.h"
#include "docsheet/yy_mxd_cxtj.h"
#include "platform/ui/windowregistry.h"

using namespace Qt::StringLiterals;

void registerDocsheetWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.registerWindow(u"YY_DZ_MXB"_s, [] { return new YY_DZ_MXB; });
    registry.registerWindow(u"YY_mxd_CxTj"_s, [] { return new YY_mxd_CxTj; });
    registerMailingCertificateEditor();
}
