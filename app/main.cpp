#include "booking/bookingwindows.h"
#include "contracts/contractwindows.h"
#include "docsheet/docsheetwindows.h"
#include "frame/appglobals.h"
#include "frame/mainwindow.h"
#include "frame/startup.h"
#include "masterdata/masterdatawindows.h"
#include "platform/db/backgroundread.h"
#include "platform/db/localtimezone.h"
#include "platform/report/reportheap.h"
#include "platform/report/ui/reportsettings.h"
#include "platform/ui/prompt.h"
#include "platform/ui/qttranslations.h"
#include "settings/settingswindows.h"
#include "shipping/shippingwindows.h"
#include "verification/verificationwindows.h"

#include "platform/ui/screenfonts.h"

#include <QApplication>
#include <QFont>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    // Before anything is allocated in earnest: every PDF and print of the session as fast as the first.
    ReportHeap::fixThresholds();
    LocalTimeZone::nameZoneFile();
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Corvane"_s);
    ScreenFonts::applyApplicationFont();
    Prompt::setApplicationTitle(u"Corvane"_s);
    // Without them the standard buttons read "OK", "Yes", "No" in a Chinese program; the program
    // still works, so a missing file is no reason to stop.
    QtTranslations::installChinese();
    ReportSettings::setProgramFolder(programFolder());

    Startup::registerFrameWindows();
    registerSettingsWindows();
    registerMasterdataWindows();
    registerShippingWindows();
    registerContractWindows();
    registerVerificationWindows();
    registerBookingWindows();
    registerDocsheetWindows();

    main_FRM *mainWindow = Startup::Main();
    if (!mainWindow)
        return 0;
    const int code = QApplication::exec();
    BackgroundRead::waitForAll(); // no thread left reading when the connections close
    return code;
}
