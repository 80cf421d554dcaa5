#include "frame/appglobals.h"
#include "frame/mainwindow.h"
#include "frame/startup.h"
#include "masterdata/masterdatawindows.h"
#include "platform/report/ui/reportsettings.h"
#include "platform/ui/prompt.h"
#include "settings/settingswindows.h"
#include "verification/verificationwindows.h"

#include <QApplication>
#include <QFont>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Corvane"_s);
    QApplication::setFont(QFont(u"Noto Sans CJK SC"_s, 10));
    Prompt::setApplicationTitle(u"Corvane"_s);
    ReportSettings::setProgramFolder(programFolder());

    Startup::registerFrameWindows();
    registerSettingsWindows();
    registerMasterdataWindows();
    registerVerificationWindows();

    main_FRM *mainWindow = Startup::Main();
    if (!mainWindow)
        return 0;
    return QApplication::exec();
}
