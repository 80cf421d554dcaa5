#include "contracts/contractwindows.h"

#include "contracts/yy_cght.h"
#include "contracts/yy_wxht.h"
#include "platform/ui/windowregistry.h"

using namespace Qt::StringLiterals;

void registerContractWindows()
{
    WindowRegistry::instance().registerWindow(u"YY_WXHT"_s, [] { return new YY_WXHT; });
    WindowRegistry::instance().registerWindow(u"YY_CGHT"_s, [] { return new YY_CGHT; });
}
