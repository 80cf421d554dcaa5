#include "docsheet/docsheetwindows.h"

#include "docprint/yy_jdzm_rpt.h"
#include "docsheet/yy_dz_mxb.h"
#include "platform/ui/windowregistry.h"

using namespace Qt::StringLiterals;

void registerDocsheetWindows()
{
    WindowRegistry::instance().registerWindow(u"YY_DZ_MXB"_s, [] { return new YY_DZ_MXB; });
    registerMailingCertificateEditor();
}
