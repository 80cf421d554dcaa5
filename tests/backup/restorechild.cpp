// A stand-in for a Tallisk that is killed in the middle of a restore: runs one restore and kills
// itself with SIGKILL (as kill -9 or a power cut would end it, with no chance to tidy up) when the
// restore reaches the step given.
//
//   restorechild <folder> <database name> <backup file> <notes folder> <step> <exchange|link> [pause]
//
// restores the embedded database; the step is a RestoreSwap::Step as a number, and "link" keeps the
// swap from using the atomic exchange. With "pause" it is not killed at the step: it writes
// "paused" on its standard output and waits two seconds there before it goes on.
//
//   restorechild postgres <server> <database> <login> <backup file> <notes folder> <step> <count> [said]
//
// restores a database on the server (the password, if any, in PGPASSWORD) and is killed when it
// reaches the step (a PostgresBackupEngine::Step as a number) for the count-th time; with said,
// only the times pg_restore says a line that holds it count.

#include "backup/backupengine.h"
#include "backup/leftoverfiles.h"
#include "backup/postgresbackupengine.h"
#include "platform/db/restoreswap.h"

#include <QCoreApplication>
#include <QThread>

#include <csignal>
#include <cstdio>

namespace {

int restore(const ConnectionSettings &settings, const QString &folder, const QString &file)
{
    QString error;
    if (!BackupEngine::create(settings, folder)->restore(file, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if ((arguments.size() == 9 || arguments.size() == 10) && arguments.at(1) == QLatin1String("postgres")) {
        LeftoverFiles::setNotesFolder(arguments.at(6));
        const int stop = arguments.at(7).toInt();
        const int times = arguments.at(8).toInt();
        const QString said = arguments.value(9);
        int seen = 0;
        PostgresBackupEngine::setStepHook(
            [stop, times, said, &seen](PostgresBackupEngine::Step step, const QString &line) {
                if (int(step) == stop && line.contains(said) && ++seen == times)
                    std::raise(SIGKILL);
            });
        ConnectionSettings settings;
        settings.dataSource = arguments.at(2);
        settings.database = arguments.at(3);
        settings.userId = arguments.at(4);
        settings.password = qEnvironmentVariable("PGPASSWORD");
        return restore(settings, QString(), arguments.at(5));
    }
    if (arguments.size() != 7 && arguments.size() != 8) {
        std::fprintf(stderr,
            "usage: restorechild folder name file notes step exchange|link [pause]\n"
            "       restorechild postgres server database login file notes step count [said]\n");
        return 2;
    }
    LeftoverFiles::setNotesFolder(arguments.at(4));
    const int stop = arguments.at(5).toInt();
    const bool pause = arguments.size() == 8 && arguments.at(7) == QLatin1String("pause");
    RestoreSwap::setExchangeAllowed(arguments.at(6) == QLatin1String("exchange"));
    RestoreSwap::setStepHook([stop, pause](RestoreSwap::Step step) {
        if (int(step) != stop)
            return;
        if (!pause)
            std::raise(SIGKILL);
        std::printf("paused\n");
        std::fflush(stdout);
        QThread::sleep(2);
    });
    ConnectionSettings settings;
    settings.database = arguments.at(2);
    return restore(settings, arguments.at(1), arguments.at(3));
}
