#pragma once

#include "booking/bookingwindows.h"
#include "contracts/contractwindows.h"
#include "docsheet/docsheetwindows.h"
#include "frame/startup.h"
#include "masterdata/masterdatawindows.h"
#include "platform/ui/windowregistry.h"
#include "settings/settingswindows.h"
#include "shipping/shippingwindows.h"
#include "verification/verificationwindows.h"

#include <QTest>

// For the tests that open every window the program has, one data row each.
namespace EveryWindow {

// Every module's windows registered, as the program's start registers them.
inline void registerAll()
{
    Startup::registerFrameWindows();
    registerMasterdataWindows();
    registerShippingWindows();
    registerContractWindows();
    registerVerificationWindows();
    registerBookingWindows();
    registerDocsheetWindows();
}

// A data row per registered window but the splash screen, its name in the column "name".
inline void addRows()
{
    QTest::addColumn<QString>("name");
    QStringList names = WindowRegistry::instance().names();
    names.sort();
    for (const QString &name : std::as_const(names)) {
        if (name != QStringLiteral("frmSplash"))
            QTest::newRow(qPrintable(name)) << name;
    }
}

} // namespace EveryWindow
