// A stand-in for a Tallisk that is killed in the middle of a restore: runs one restore of the
// embedded database and kills itself with SIGKILL (as kill -9 or a power cut would end it, with no
// chance to tidy up) when the restore reaches the step given.
//
//   restorechild <folder> <database name> <backup file> <notes folder> <step> <exchange|link>
//
// The step is a RestoreSwap::Step as a number; "link" keeps the swap from using the atomic exchange.

#include "backup/backupengine.h"
#include "backup/leftoverfiles.h"
#include "platform/db/restoreswap.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 7) {
        std::fprintf(stderr, "usage: restorechild folder name file notes step exchange|link\n");
        return 2;
    }
    LeftoverFiles::setNotesFolder(arguments.at(4));
    const int stop = arguments.at(5).toInt();
    RestoreSwap::setExchangeAllowed(arguments.at(6) == QLatin1String("exchange"));
    RestoreSwap::setStepHook([stop](RestoreSwap::Step step) {
        if (int(step) == stop)
            std::raise(SIGKILL);
    });
    ConnectionSettings settings;
    settings.database = arguments.at(2);
    QString error;
    if (!BackupEngine::create(settings, arguments.at(1))->restore(arguments.at(3), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
