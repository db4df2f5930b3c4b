#include "mainbar/launcher.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <shellapi.h>
#endif

namespace venbrook {

QString commandProgram(const QString &commandLine)
{
    const QStringList parts = QProcess::splitCommand(commandLine);
    return parts.isEmpty() ? QString() : parts.first();
}

bool runsAsProgram(const QString &program)
{
    const QString suffix = QFileInfo(program).suffix().toLower();
    return suffix.isEmpty() || suffix == u"exe" || suffix == u"com" || suffix == u"bat" ||
           suffix == u"cmd";
}

QString windowsCommandLine(const QStringList &arguments)
{
    QStringList quoted;
    for (const QString &argument : arguments) {
        if (!argument.isEmpty() && !argument.contains(u' ') && !argument.contains(u'\t') &&
            !argument.contains(u'"')) {
            quoted << argument;
            continue;
        }
        // Backslashes double only before a quote, the closing one included.
        QString out = QStringLiteral("\"");
        qsizetype backslashes = 0;
        for (const QChar c : argument) {
            if (c == u'\\') {
                ++backslashes;
                continue;
            }
            out += QString(c == u'"' ? 2 * backslashes + 1 : backslashes, u'\\');
            backslashes = 0;
            out += c;
        }
        out += QString(2 * backslashes, u'\\');
        out += u'"';
        quoted << out;
    }
    return quoted.join(u' ');
}

LaunchResult launchCommand(const QString &commandLine)
{
    QStringList parts = QProcess::splitCommand(commandLine);
    if (parts.isEmpty() || parts.first().isEmpty())
        return LaunchResult::EmptyCommand;
    const QString program = parts.takeFirst();
#ifdef Q_OS_WIN
    // CreateProcess cannot start a shortcut or a document; Explorer's own
    // verb can, as a double click on it would.
    if (!runsAsProgram(program)) {
        const QString file = QDir::toNativeSeparators(program);
        const QString parameters = windowsCommandLine(parts);
        const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(
            nullptr, L"open", reinterpret_cast<const wchar_t *>(file.utf16()),
            parameters.isEmpty() ? nullptr : reinterpret_cast<const wchar_t *>(parameters.utf16()),
            nullptr, SW_SHOWNORMAL));
        return result > 32 ? LaunchResult::Started : LaunchResult::Failed;
    }
#endif
    return QProcess::startDetached(program, parts) ? LaunchResult::Started : LaunchResult::Failed;
}

} // namespace venbrook
