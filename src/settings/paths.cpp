#include "settings/paths.h"

#include <QDir>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <shlobj.h>
#endif

namespace venbrook {

QString configFolderPath()
{
#ifdef Q_OS_WIN
    // Qt reads no XDG_CONFIG_HOME on Windows; it stays the one way to put the
    // settings elsewhere (every test's own settings folder does), as on Linux.
    const QString xdg = QDir::fromNativeSeparators(qEnvironmentVariable("XDG_CONFIG_HOME"));
    if (QDir::isAbsolutePath(xdg))
        return QDir(xdg).filePath(QStringLiteral("venbrook"));
    // %APPDATA%, the roaming application data: the settings and the
    // planner's notes are the user's own, a few kilobytes, and follow the
    // user to every machine of a roaming profile.
    return QDir(appDataFolder(AppDataFolder::Roaming)).filePath(QStringLiteral("Venbrook"));
#else
    // Named explicitly so the folder is "venbrook" whatever the application
    // object's name is (tests run under their own names).
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("venbrook"));
#endif
}

QString settingsFilePath()
{
    return QDir(configFolderPath()).filePath(QStringLiteral("venbrook.ini"));
}

QString planFilePath()
{
    return QDir(configFolderPath()).filePath(QStringLiteral("venbrookplan.ini"));
}

QString planCopyFilePath(const QDateTime &when)
{
    return QDir(configFolderPath())
        .filePath(QStringLiteral("venbrookplan-%1.ini")
                      .arg(when.toString(QStringLiteral("yyyy-MM-dd-HHmmss"))));
}

#ifdef Q_OS_WIN
QString appDataFolder(AppDataFolder which)
{
    PWSTR path = nullptr;
    QString folder;
    const KNOWNFOLDERID &id =
        which == AppDataFolder::Roaming ? FOLDERID_RoamingAppData : FOLDERID_LocalAppData;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)))
        folder = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    CoTaskMemFree(path);
    return folder;
}
#endif

} // namespace venbrook
