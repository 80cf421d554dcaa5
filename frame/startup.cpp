#include "frame/startup.h"

#include "frame/aboutwindow.h"
#include "frame/appglobals.h"
#include "frame/loginwindow.h"
#include "frame/mainwindow.h"
#include "frame/serversettingsdialog.h"
#include "frame/splashwindow.h"
#include "platform/db/database.h"
#include "platform/db/restoreswap.h"
#include "platform/db/schemainstaller.h"
#include "platform/db/sql.h"
#include "platform/ui/prompt.h"
#include "platform/ui/windowregistry.h"
#include "schema/schemafiles.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {
int s_splashPause = 800;
// Unique keys the last install left out because stored rows already break them.
QStringList s_schemaReports;
// How the start settled a restore that was killed half-way, for the operator.
QString s_restoreReport;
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
    if (!installer.install(corvaneSchemaFiles(), &message)) {
        database.close();
        if (error)
            *error = message;
        if (schemaError)
            *schemaError = true;
        return false;
    }
    s_schemaReports = installer.reports();
    for (const QString &report : std::as_const(s_schemaReports))
        qWarning("unique key left out, stored rows collide: %s", qUtf8Printable(report));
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
        dialog.exec();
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
    if (!s_schemaReports.isEmpty()) {
        // Rows saved before codes were compared without regard to case and blanks are kept as they
        // are; the operator learns which ones to tidy, and the program works on meanwhile.
        Prompt::message(u"以下编号在忽略大小写和首尾空格后重复，相应的唯一检查暂未启用，请整理后重新启动：\n"_s
                + s_schemaReports.join(u'\n'),
            48, Prompt::defaultTitle());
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
        loggedIn = login.exec() == QDialog::Accepted;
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
