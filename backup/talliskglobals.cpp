/*
 * Defines the shared run values and the helpers that turn them into connection settings, swap the
 * kept connection and find the tool folder.
 */
#include "backup/talliskglobals.h"

#include <QCoreApplication>

QString ServerName;
QString DatabaseName;
QString LoginName;
QString LoginPassword;
QString BackupMode;
Database ServerConnection;

namespace {

QString s_toolFolder;

} // namespace

ConnectionSettings talliskSettings()
{
    ConnectionSettings settings;
    settings.dataSource = ServerName;
    settings.database = DatabaseName;
    settings.userId = LoginName;
    settings.password = LoginPassword;
    return settings;
}

void replaceServerConnection(const Database &connection)
{
    // Closes the old connection only when it differs, so passing the current one again keeps it
    // open.
    if (ServerConnection.isValid() && !(ServerConnection == connection))
        ServerConnection.close();
    ServerConnection = connection;
}

QString toolFolder()
{
    if (!s_toolFolder.isEmpty())
        return s_toolFolder;
    return QCoreApplication::applicationDirPath();
}

void setToolFolder(const QString &folder)
{
    s_toolFolder = folder;
}
