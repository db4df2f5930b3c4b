#include "settings/paths.h"

#include <QDir>
#include <QStandardPaths>

namespace venbrook {

QString configFolderPath()
{
    // Named explicitly so the folder is "venbrook" whatever the application
    // object's name is (tests run under their own names).
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("venbrook"));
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

} // namespace venbrook
