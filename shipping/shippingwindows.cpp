/*
 * Registers the three shipping windows with the window registry, each through a factory that
 * creates a new window. It then registers the report format code of the dispatch and
 * bill-of-lading layouts.
 */
#include "shipping/shippingwindows.h"

#include "platform/ui/windowregistry.h"
#include "shipping/billofladingprint.h"
#include "shipping/cy_hytd_djb.h"
#include "shipping/cy_pcd_cxtj.h"
#include "shipping/cy_pcd_djb.h"
#include "shipping/dispatchprint.h"

using namespace Qt::StringLiterals;

void registerShippingWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.registerWindow(u"CY_Pcd_Djb"_s, [] { return new CY_Pcd_Djb; });
    registry.registerWindow(u"CY_Pcd_CxTj"_s, [] { return new CY_Pcd_CxTj; });
    registry.registerWindow(u"cy_HYtD_DjB"_s, [] { return new cy_HYtD_DjB; });
    registerDispatchReportHandlers();
    BillOfLading::registerReportHandlers();
}
