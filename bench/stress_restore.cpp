// Restores of the embedded database by many Tallisk processes at once, to show that a restore
// never crashes (not timed: it counts). Every database is restored by two processes at the same
// time, each running its restores in a row with a fresh engine that is destroyed as soon as its
// restore has ended, so that one is refused while the other runs and engines end while their
// worker threads end.
//
//   stress_restore                                  4 databases, 2 processes each, 50 restores each
//   stress_restore --databases 6 --restores 100
//
// Prints how many restores went through, were refused because another one ran, failed otherwise,
// and how many processes crashed; exits with 1 unless the last two are 0. Each database is checked
// whole at the end.

#include "backup/backupengine.h"
#include "backup/leftoverfiles.h"
#include "platform/db/schemainstaller.h"
#include "platform/db/sql.h"
#include "schema/schemafiles.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The words of a restore refused because another restore of the database runs, or holds it.
bool refusedForAnother(const QString &error)
{
    return error.contains(u"正在由另一个 Tallisk 恢复"_s) || error.contains(u"正被其他程序使用"_s);
}

// One process: count restores of the database in folder, each on an engine of its own. Prints a
// line per restore: "ok", "refused" or "failed <reason>".
int runChild(const QString &folder, const QString &backup, int count)
{
    LeftoverFiles::setNotesFolder(folder + u"/notes"_s);
    ConnectionSettings settings;
    settings.database = u"stress"_s;
    for (int i = 0; i < count; ++i) {
        QString error;
        const bool ok = BackupEngine::create(settings, folder)->restore(backup, &error);
        if (ok)
            std::printf("ok\n");
        else if (refusedForAnother(error))
            std::printf("refused\n");
        else
            std::printf("failed %s\n", qPrintable(error.simplified()));
        std::fflush(stdout);
        // Each restore keeps the database it replaced; only the live one matters here.
        const QStringList kept = QDir(folder).entryList({ u"stress.db.*.bak"_s }, QDir::Files);
        for (const QString &name : kept)
            QFile::remove(folder + u'/' + name);
    }
    return 0;
}

// A database of this system with a few rows, and a backup of it.
bool prepare(const QString &folder, const QString &backup)
{
    ConnectionSettings settings;
    settings.database = u"stress"_s;
    QString error;
    {
        Database database = Database::openSqlite(Database::embeddedPath(settings, folder));
        SchemaInstaller installer(database);
        if (!installer.install(corvaneSchemaFiles(), &error)
            || !Sql::execute(
                database, u"insert into sys_jldw (jlbh, jldw) values ('01', 'SET')"_s, {}, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return false;
        }
        database.close();
    }
    if (!BackupEngine::create(settings, folder)->backup(backup, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    return true;
}

// Whether the database in folder is whole and holds what the backup holds.
bool whole(const QString &folder)
{
    ConnectionSettings settings;
    settings.database = u"stress"_s;
    Database database = Database::openSqlite(Database::embeddedPath(settings, folder));
    const bool ok = Sql::scalar(database, u"pragma integrity_check"_s).toString() == u"ok"
        && Sql::scalar(database, u"select count(*) from sys_jldw where jlbh = '01'"_s).toInt() == 1;
    database.close();
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption(
        { u"databases"_s, u"databases restored at once, two processes each (default 4)"_s, u"N"_s, u"4"_s });
    parser.addOption({ u"restores"_s, u"restores each process runs (default 50)"_s, u"N"_s, u"50"_s });
    parser.addOption({ u"child"_s, u"(internal) run the restores of one process"_s });
    parser.addPositionalArgument(
        u"folder backup"_s, u"(with --child) the database's folder and the backup"_s);
    parser.process(app);
    const int restores = parser.value(u"restores"_s).toInt();
    if (parser.isSet(u"child"_s)) {
        const QStringList arguments = parser.positionalArguments();
        return arguments.size() == 2 ? runChild(arguments.at(0), arguments.at(1), restores) : 2;
    }

    const int databases = parser.value(u"databases"_s).toInt();
    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    std::vector<std::unique_ptr<QProcess>> children;
    QStringList folders;
    for (int d = 0; d < databases; ++d) {
        const QString folder = root.filePath(u"db%1"_s.arg(d));
        const QString backup = folder + u"/stress.dat"_s;
        if (!QDir().mkpath(folder) || !prepare(folder, backup))
            return 1;
        folders << folder;
        for (int p = 0; p < 2; ++p) {
            auto child = std::make_unique<QProcess>();
            child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child->start(QCoreApplication::applicationFilePath(),
                { u"--child"_s, u"--restores"_s, QString::number(restores), folder, backup });
            children.push_back(std::move(child));
        }
    }

    int done = 0;
    int refused = 0;
    int failed = 0;
    int crashed = 0;
    for (const auto &child : children) {
        child->waitForFinished(-1);
        if (child->exitStatus() != QProcess::NormalExit || child->exitCode() != 0) {
            ++crashed;
            std::printf("a process ended with %s %d\n",
                child->exitStatus() == QProcess::CrashExit ? "signal" : "exit code", child->exitCode());
        }
        const QList<QByteArray> lines = child->readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            if (line == "ok") {
                ++done;
            } else if (line == "refused") {
                ++refused;
            } else if (line.startsWith("failed")) {
                ++failed;
                std::printf("%s\n", line.constData());
            }
        }
    }
    for (const QString &folder : std::as_const(folders)) {
        if (!whole(folder)) {
            ++failed;
            std::printf("the database in %s is not whole\n", qPrintable(folder));
        }
    }
    std::printf("%d processes (%d at once, 2 per database), %d restores asked: %d done, %d refused while "
                "another ran, %d failed otherwise, %d processes crashed\n",
        int(children.size()), int(children.size()), int(children.size()) * restores, done, refused, failed,
        crashed);
    return failed == 0 && crashed == 0 ? 0 : 1;
}
