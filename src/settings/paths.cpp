#include "settings/paths.h"

#include <QDir>
#include <QStandardPaths>

namespace venbrook {

namespace {

QString configFolder()
{
    // Named explicitly so the folder is "venbrook" whatever the application
    // object's name is (tests run under their own names).
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("venbrook"));
}

} // namespace

QString settingsFilePath()
{
    return QDir(configFolder()).filePath(QStringLiteral("venbrook.ini"));
}

QString planFilePath()
{
    return QDir(configFolder()).filePath(QStringLiteral("venbrookplan.ini"));
}

} // namespace venbrook
