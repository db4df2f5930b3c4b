#include "mainbar/launcher.h"

#include <QProcess>

namespace venbrook {

QString commandProgram(const QString &commandLine)
{
    const QStringList parts = QProcess::splitCommand(commandLine);
    return parts.isEmpty() ? QString() : parts.first();
}

LaunchResult launchCommand(const QString &commandLine)
{
    QStringList parts = QProcess::splitCommand(commandLine);
    if (parts.isEmpty() || parts.first().isEmpty())
        return LaunchResult::EmptyCommand;
    const QString program = parts.takeFirst();
    return QProcess::startDetached(program, parts) ? LaunchResult::Started : LaunchResult::Failed;
}

} // namespace venbrook
