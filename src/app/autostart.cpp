#include "app/autostart.h"

#include "settings/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <qt_windows.h>

#include <string>
#endif

namespace venbrook::start {

QString autostartEntryPath()
{
#ifdef Q_OS_WIN
    return QStringLiteral(
        "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Venbrook");
#else
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("autostart/venbrook.desktop"));
#endif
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

#ifdef Q_OS_WIN
AutostartExec autostartExec(const QString &runningProgram, const QString &onPath)
{
    // Always the whole path: the Run value is started before the user's own
    // PATH means anything, and another venbrook.exe may come first on it.
    Q_UNUSED(onPath);
    const QString running = QFileInfo(runningProgram).canonicalFilePath();
    const QString program = QDir::toNativeSeparators(running.isEmpty() ? runningProgram : running);
    for (const QChar c : program) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == u'"')
            return {{},
                    QStringLiteral("cannot turn autostart on: the path of this program holds a "
                                   "control character or a quote, which a Run value's command "
                                   "line cannot hold")};
    }
    const QString command = u'"' + program + u'"';
    if (command.size() > kMaxRunCommandLength)
        return {{},
                QStringLiteral("cannot turn autostart on: the path of this program, %1, is "
                               "longer than the %2 characters Windows starts from a Run value, "
                               "so it would never start; move Venbrook to a shorter folder")
                    .arg(program)
                    .arg(kMaxRunCommandLength)};
    return {command, {}};
}
#else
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
#endif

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

#ifdef Q_OS_WIN
namespace {

// "HKEY_CURRENT_USER\\key\\name": the key under the user's hive and the value.
struct RunValue
{
    QString key;
    QString name;
    QString error; // why entryPath names no such value
};

RunValue runValue(const QString &entryPath)
{
    static const QString hive = QStringLiteral("HKEY_CURRENT_USER\\");
    const qsizetype last = entryPath.lastIndexOf(u'\\');
    if (!entryPath.startsWith(hive) || last < hive.size())
        return {{}, {}, QStringLiteral("%1 is no value of HKEY_CURRENT_USER").arg(entryPath)};
    return {entryPath.sliced(hive.size(), last - hive.size()), entryPath.sliced(last + 1), {}};
}

// Where the Startup apps of Windows (Task Manager, Settings) mark a Run value
// the user turned off: beside the Run key, Explorer\StartupApproved\Run.
QString approvedKey(const QString &runKey)
{
    return runKey.left(runKey.lastIndexOf(u'\\')) +
           QStringLiteral("\\Explorer\\StartupApproved\\Run");
}

const wchar_t *wide(const QString &text)
{
    return reinterpret_cast<const wchar_t *>(text.utf16());
}

QString systemReason(LSTATUS code)
{
    return qt_error_string(int(code));
}

// The value's text, or why there is none (ERROR_FILE_NOT_FOUND when absent).
LSTATUS readRunValue(const RunValue &value, QString *text)
{
    DWORD bytes = 0;
    LSTATUS code =
        RegGetValueW(HKEY_CURRENT_USER, wide(value.key), wide(value.name),
                     RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, nullptr, &bytes);
    if (code != ERROR_SUCCESS)
        return code;
    std::wstring buffer(bytes / sizeof(wchar_t) + 1, L'\0');
    code = RegGetValueW(HKEY_CURRENT_USER, wide(value.key), wide(value.name),
                        RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, buffer.data(),
                        &bytes);
    if (code == ERROR_SUCCESS)
        *text = QString::fromWCharArray(buffer.c_str());
    return code;
}

// True when the Startup apps mark the value as turned off: the first byte of
// their binary value is odd (2 on, 3 off, as Windows writes them).
bool turnedOffInStartupApps(const RunValue &value)
{
    BYTE state[12] = {};
    DWORD bytes = sizeof state;
    const LSTATUS code = RegGetValueW(HKEY_CURRENT_USER, wide(approvedKey(value.key)),
                                      wide(value.name), RRF_RT_REG_BINARY, nullptr, state, &bytes);
    return code == ERROR_SUCCESS && bytes > 0 && (state[0] & 1) != 0;
}

} // namespace

AutostartResult autostartStatus(const QString &entryPath)
{
    const RunValue value = runValue(entryPath);
    if (!value.error.isEmpty())
        return {false, value.error};
    QString command;
    const LSTATUS code = readRunValue(value, &command);
    if (code == ERROR_FILE_NOT_FOUND)
        return {true, QStringLiteral("Autostart is off.")};
    if (code != ERROR_SUCCESS)
        return {false, QStringLiteral("cannot read %1: %2").arg(entryPath, systemReason(code))};
    if (turnedOffInStartupApps(value))
        return {true, QStringLiteral("Autostart is off (%1 is turned off in the Startup apps of "
                                     "Windows).")
                          .arg(entryPath)};
    return {true, QStringLiteral("Autostart is on: %1 (%2)").arg(entryPath, command)};
}

AutostartResult setAutostart(bool on, const QString &entryPath, const QString &exec)
{
    const RunValue value = runValue(entryPath);
    if (!value.error.isEmpty())
        return {false, value.error};
    if (!on) {
        HKEY key = nullptr;
        LSTATUS code = RegOpenKeyExW(HKEY_CURRENT_USER, wide(value.key), 0, KEY_SET_VALUE, &key);
        if (code == ERROR_SUCCESS) {
            code = RegDeleteValueW(key, wide(value.name));
            RegCloseKey(key);
        }
        if (code == ERROR_FILE_NOT_FOUND)
            return {true, QStringLiteral("Autostart is already off.")};
        if (code != ERROR_SUCCESS)
            return {false,
                    QStringLiteral("cannot remove %1: %2").arg(entryPath, systemReason(code))};
        return {true, QStringLiteral("Autostart is off: removed %1").arg(entryPath)};
    }
    HKEY key = nullptr;
    LSTATUS code = RegCreateKeyExW(HKEY_CURRENT_USER, wide(value.key), 0, nullptr, 0, KEY_SET_VALUE,
                                   nullptr, &key, nullptr);
    if (code == ERROR_SUCCESS) {
        // REG_SZ, not REG_EXPAND_SZ: a '%' in the path stays a '%'.
        code = RegSetValueExW(key, wide(value.name), 0, REG_SZ,
                              reinterpret_cast<const BYTE *>(exec.utf16()),
                              DWORD((exec.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    if (code != ERROR_SUCCESS)
        return {false, QStringLiteral("cannot write %1: %2").arg(entryPath, systemReason(code))};
    // Turning it on also lifts the user's earlier "off" in the Startup apps,
    // as rewriting a hidden desktop entry does on Linux.
    HKEY approved = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, wide(approvedKey(value.key)), 0, KEY_SET_VALUE,
                      &approved) == ERROR_SUCCESS) {
        RegDeleteValueW(approved, wide(value.name));
        RegCloseKey(approved);
    }
    return {true, QStringLiteral("Autostart is on: wrote %1 (%2)").arg(entryPath, exec)};
}
#else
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

#endif

} // namespace venbrook::start
