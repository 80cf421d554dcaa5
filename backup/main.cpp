#include "backup/formmain.h"
#include "backup/leftoverfiles.h"
#include "backup/talliskglobals.h"
#include "platform/db/localtimezone.h"
#include "platform/ui/prompt.h"
#include "platform/ui/qttranslations.h"

#include "platform/ui/screenfonts.h"

#include <QApplication>
#include <QFont>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    LocalTimeZone::nameZoneFile();
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Tallisk"_s);
    ScreenFonts::applyApplicationFont();
    Prompt::setApplicationTitle(u"Tallisk"_s);
    // The standard buttons of its boxes in Chinese, as in the main program.
    QtTranslations::installChinese();

    // A restore killed in its swap is finished or undone, and the operator told which; the other
    // temporary files of a backup or restore that was killed half-way (each a whole database) go.
    const QStringList settled = LeftoverFiles::settleAtStart({ toolFolder() });
    for (const QString &message : settled)
        Prompt::message(message, 48, u"系统提示"_s);

    auto *mainWindow = new Formmain;
    mainWindow->setAttribute(Qt::WA_DeleteOnClose);
    mainWindow->show();
    return QApplication::exec();
}
