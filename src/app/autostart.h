#pragma once
// The user's autostart entry: on Linux a desktop entry in
// $XDG_CONFIG_HOME/autostart that the session starts at login (the
// freedesktop autostart rule); on Windows the value "Venbrook" of the user's
// Run key, which Windows starts at logon.

#include <QByteArray>
#include <QString>

namespace venbrook::start {

// $XDG_CONFIG_HOME/autostart/venbrook.desktop; on Windows the Run value,
// named as its key's path and the value's name:
// HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run\Venbrook.
QString autostartEntryPath();

// The longest command line Windows starts from a Run value.
inline constexpr qsizetype kMaxRunCommandLength = 260;

struct AutostartExec
{
    QString exec;    // the Exec value; empty when refused
    QString refusal; // why no entry can start this program, or empty
};

// The Exec value that starts the program that writes the entry: "venbrook"
// when the program found on PATH (onPath, empty if none) is this one, else
// this program's absolute path, quoted as desktop entries require. A path
// that no entry can name so that launchers start it (a control character
// other than a line break, carriage return or tab; a '%') is refused.
// On Windows the Run value's command line: the program's absolute path in
// double quotes, refused when Windows would not start it (longer than the
// 260 characters a Run value may hold, a control character or a quote).
AutostartExec autostartExec(const QString &runningProgram, const QString &onPath);

// One argument quoted and escaped for a desktop entry's Exec key.
QString quoteExecArgument(const QString &argument);

// The whole entry.
QByteArray autostartEntry(const QString &exec);

// Whether an entry with this text starts the program: a Hidden=true entry is
// one the user turned off.
bool entryEnabled(const QByteArray &entry);

struct AutostartResult
{
    bool ok = false;
    QString message; // what was done, or why it failed
};

AutostartResult autostartStatus(const QString &entryPath);
AutostartResult setAutostart(bool on, const QString &entryPath, const QString &exec);

} // namespace venbrook::start
