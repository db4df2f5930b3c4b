#include "app/autostart.h"

#include "settings/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace venbrook::start {

QString autostartEntryPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("autostart/venbrook.desktop"));
}

QString quoteExecArgument(const QString &argument)
{
    // Reserved characters need double quotes, inside which ", `, $ and \ take
    // a backslash; then the key's own string escaping doubles each backslash
    // and writes line breaks, carriage returns and tabs as \n, \r and \t (a
    // raw line break would end the key and start another), and a field
    // code's % is written %%.
    static const QString reserved = QStringLiteral(" \t\n\r\"'\\><~|&;$*?#()`");
    bool quote = argument.isEmpty();
    for (const QChar c : argument)
        quote = quote || reserved.contains(c);
    QString out;
    for (const QChar c : argument) {
        if (quote && (c == u'"' || c == u'`' || c == u'$' || c == u'\\'))
            out += u'\\';
        out += c;
    }
    if (quote)
        out = u'"' + out + u'"';
    out.replace(u'\\', QStringLiteral("\\\\"));
    out.replace(u'\n', QStringLiteral("\\n"));
    out.replace(u'\r', QStringLiteral("\\r"));
    out.replace(u'\t', QStringLiteral("\\t"));
    out.replace(u'%', QStringLiteral("%%"));
    return out;
}

AutostartExec autostartExec(const QString &runningProgram, const QString &onPath)
{
    const QString running = QFileInfo(runningProgram).canonicalFilePath();
    if (!onPath.isEmpty() && !running.isEmpty() && QFileInfo(onPath).canonicalFilePath() == running)
        return {QStringLiteral("venbrook"), {}};
    const QString program = running.isEmpty() ? runningProgram : running;
    for (const QChar c : program) {
        // The entry's escapes cover these three; no other control character
        // may stand in a desktop entry at all.
        const bool escaped = c == u'\n' || c == u'\r' || c == u'\t';
        if (!escaped && (c.unicode() < 0x20 || c.unicode() == 0x7f))
            return {{},
                    QStringLiteral("cannot turn autostart on: the path of this program holds a "
                                   "control character, which a desktop entry cannot hold")};
    }
    // Written as %% it is right by the format, but GLib looks for the
    // program under the written name before it expands field codes, finds
    // none, and never starts the entry.
    if (program.contains(u'%'))
        return {{},
                QStringLiteral("cannot turn autostart on: the path of this program, %1, holds a "
                               "'%', and desktop launchers (GLib's among them) refuse an entry "
                               "whose program's path holds one, so it would never start; put "
                               "venbrook on PATH or move it to a folder without '%'")
                    .arg(program)};
    return {quoteExecArgument(program), {}};
}

QByteArray autostartEntry(const QString &exec)
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Venbrook\n"
           "Comment=Start Venbrook with the desktop session\n"
           "Exec=" +
           exec.toUtf8() +
           "\n"
           "Icon=venbrook\n"
           "Terminal=false\n";
}

bool entryEnabled(const QByteArray &entry)
{
    for (const QByteArray &line : entry.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0 && line.first(eq).trimmed() == "Hidden" &&
            line.sliced(eq + 1).trimmed() == "true")
            return false;
    }
    return true;
}

AutostartResult autostartStatus(const QString &entryPath)
{
    QFile file(entryPath);
    if (!file.exists())
        return {true, QStringLiteral("Autostart is off.")};
    if (!file.open(QIODevice::ReadOnly))
        return {false, QStringLiteral("cannot read %1: %2").arg(entryPath, file.errorString())};
    const QByteArray entry = file.read(64 * 1024);
    if (!entryEnabled(entry))
        return {true, QStringLiteral("Autostart is off (%1 is hidden).").arg(entryPath)};
    return {true, QStringLiteral("Autostart is on: %1").arg(entryPath)};
}

AutostartResult setAutostart(bool on, const QString &entryPath, const QString &exec)
{
    if (!on) {
        if (!QFileInfo::exists(entryPath) && !QFileInfo(entryPath).isSymLink())
            return {true, QStringLiteral("Autostart is already off.")};
        QFile file(entryPath);
        if (!file.remove())
            return {false,
                    QStringLiteral("cannot remove %1: %2").arg(entryPath, file.errorString())};
        return {true, QStringLiteral("Autostart is off: removed %1").arg(entryPath)};
    }
    const QString folder = QFileInfo(entryPath).absolutePath();
    if (QFileInfo::exists(folder) && !QFileInfo(folder).isDir())
        return {false,
                QStringLiteral("cannot write %1: %2 is not a folder").arg(entryPath, folder)};
    if (const WriteResult written = writeFileAtomically(entryPath, autostartEntry(exec)); !written)
        return {false,
                QStringLiteral("cannot write %1: %2")
                    .arg(entryPath, written.reason.isEmpty() ? QStringLiteral("the write failed")
                                                             : written.reason)};
    return {true, QStringLiteral("Autostart is on: wrote %1 (Exec=%2)").arg(entryPath, exec)};
}

} // namespace venbrook::start
