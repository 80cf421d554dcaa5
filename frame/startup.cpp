#include "frame/startup.h"

#include "frame/aboutwindow.h"
#include "frame/appglobals.h"
#include "frame/loginwindow.h"
#include "frame/mainwindow.h"
#include "frame/serversettingsdialog.h"
#include "frame/splashwindow.h"
#include "frame/upgradeprogresswindow.h"
#include "platform/db/database.h"
#include "platform/db/restoreswap.h"
#include "platform/db/schemainstaller.h"
#include "platform/db/sql.h"
#include "platform/db/uniquekey.h"
#include "platform/ui/modalloop.h"
#include "platform/ui/prompt.h"
#include "platform/ui/windowregistry.h"
#include "schema/schemafiles.h"
#include "schema/upgradenotes.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QThread>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
int s_splashPause = 800;
// How the start settled a restore that was killed half-way, for the operator.
QString s_restoreReport;
// What the last upgrade could not place, not shown to the operator yet.
QStringList s_upgradeNotes;
}

namespace Startup {

void setSplashPause(int milliseconds)
{
    s_splashPause = milliseconds;
}

bool OpenDatabase(QString *error, bool *schemaError)
{
    if (schemaError)
        *schemaError = false;
    QString message;
    SettingsFile::State state = SettingsFile::State::Read;
    const ConnectionSettings settings = SettingsFile::read(SettingsFile::pathIn(programFolder()), &message, &state);
    DbConnectionString = settings.connectionString();
    // Only a missing settings file means the embedded default; one that cannot be read is a settings
    // problem, never a reason to start on a new local database instead of the server.
    if (state == SettingsFile::State::Unreadable) {
        if (error)
            *error = message;
        return false;
    }
    s_restoreReport.clear();
    if (settings.isEmbedded()) {
        // A restore killed in its swap is finished or undone before the file is opened; one that
        // left no database under the name stops the start with where the data is.
        const RestoreSwap::Outcome restore = RestoreSwap::settle(Database::embeddedPath(settings, programFolder()));
        if (restore.kind == RestoreSwap::Outcome::Kind::InPieces) {
            if (error)
                *error = restore.message();
            if (schemaError)
                *schemaError = true;
            return false;
        }
        s_restoreReport = restore.message();
    }
    Database database = Database::open(settings, programFolder(), &message);
    if (!database.isOpen()) {
        if (error)
            *error = message;
        return false;
    }
    SchemaInstaller installer(database);
    addCorvaneUpgrades(installer);
    // Shown only when a part of the database is upgraded: an upgrade of years of data takes a while.
    std::unique_ptr<UpgradeProgressWindow> progress;
    if (QCoreApplication::instance() && QCoreApplication::instance()->inherits("QApplication")) {
        installer.setProgress([&progress](int done, int total, const QString &module) {
            if (!progress)
                progress = std::make_unique<UpgradeProgressWindow>();
            progress->step(done, total, module);
        });
    }
    const bool installed = installer.install(corvaneSchemaFiles(), &message)
        && UpgradeNotes::record(database, installer, &message);
    progress.reset();
    if (!installed) {
        database.close();
        if (error) {
            // Another workstation's upgrade outlasted even the long wait the install allows it.
            *error = Sql::refusalOf(message).kind == Sql::Refusal::Kind::Busy
                ? u"另一台工作站正在升级或使用数据库，暂时无法启动。请稍后再启动本程序。"_s
                : message;
        }
        if (schemaError)
            *schemaError = true;
        return false;
    }
    for (const QString &report : installer.reports())
        qWarning("unique key left out, stored rows collide: %s", qUtf8Printable(report));
    QString unread;
    s_upgradeNotes = UpgradeNotes::takeUnshown(database, &unread);
    if (!unread.isEmpty())
        qWarning("the upgrade notes could not be read: %s", qUtf8Printable(unread));
    Database::setShared(database);
    return true;
}

main_FRM *Main()
{
    QPointer<frmSplash> splash = new frmSplash;
    splash->show();
    splash->repaint();

    QString error;
    bool schemaError = false;
    if (!OpenDatabase(&error, &schemaError)) {
        if (schemaError) {
            if (splash)
                splash->close();
            Prompt::message(error, 0, Prompt::applicationTitle());
            return nullptr;
        }
        Prompt::message(u"服务器设置有问题,点确认,设置."_s, 48, Prompt::defaultTitle());
        if (splash)
            splash->close();
        frmODBCLogon dialog;
        ModalLoop::exec(&dialog);
        return nullptr;
    }

    bool ok = false;
    const QVariant company = Sql::scalar(Database::shared(), u"select gsmc from sys_gsmc order by row_id"_s, {}, &error, &ok);
    if (!ok) {
        if (splash)
            splash->close();
        Prompt::message(error, 0, Prompt::applicationTitle());
        return nullptr;
    }
    CompanyName = Sql::text(company);

    if (s_splashPause > 0)
        QThread::msleep(s_splashPause);
    if (splash)
        splash->close();
    if (!s_restoreReport.isEmpty())
        Prompt::message(s_restoreReport, 48, Prompt::defaultTitle());
    if (!s_upgradeNotes.isEmpty()) {
        // Told once, in the operator's words; every note stays in the help menu's upgrade record, to print.
        const QStringList notes = std::exchange(s_upgradeNotes, {});
        constexpr int Shown = 30;
        QString text
            = u"数据库升级后，以下情况需要您知道（都记在【系统帮助信息】菜单的“数据库升级记录”中，可随时查看、打印）：\n\n"_s
            + notes.mid(0, Shown).join(u'\n');
        if (notes.size() > Shown)
            text += u"\n……另有 %1 条，见“数据库升级记录”。"_s.arg(notes.size() - Shown);
        Prompt::message(text, 48, Prompt::defaultTitle());
    }

    auto *mainWindow = new main_FRM;
    mainWindow->setAttribute(Qt::WA_DeleteOnClose);
    // Without a window manager showMaximized() alone leaves the design size.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        mainWindow->setGeometry(screen->availableGeometry());
    mainWindow->showMaximized();
    Prompt::setDialogParent(mainWindow);

    bool loggedIn = false;
    {
        frmLogin login(mainWindow);
        // The main window, closed meanwhile, goes after the login and not from under it.
        loggedIn = ModalLoop::exec(&login) == QDialog::Accepted;
    }
    if (!loggedIn) {
        delete mainWindow;
        return nullptr;
    }
    return mainWindow;
}

void registerFrameWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    registry.registerWindow(u"frmAbout"_s, [] { return new frmAbout; });
    registry.registerWindow(u"frmODBCLogon"_s, [] { return new frmODBCLogon; });
    registry.registerWindow(u"frmSplash"_s, [] { return new frmSplash; });
}

} // namespace Startup
