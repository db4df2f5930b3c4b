#pragma once
// Starting a quick-start program from its stored command line.

#include <QString>
#include <QStringList>

namespace venbrook {

enum class LaunchResult { Started, EmptyCommand, Failed };

// The program a command line starts: its first word, quotes removed; empty
// when the line names none.
QString commandProgram(const QString &commandLine);

// Splits the command line into program and arguments (quotes group words) and
// starts the program detached, with no shell between. Returns at once. On
// Windows a shortcut or a document is opened as Explorer opens it (the
// shell's "open" verb), with the arguments after it.
LaunchResult launchCommand(const QString &commandLine);

// Whether Windows runs program itself (what CreateProcess starts: an .exe,
// .com, .bat or .cmd file, or a name without an extension, which it looks
// for as an .exe) rather than opening it through the shell (a shortcut, a
// script, a document).
bool runsAsProgram(const QString &program);

// The arguments as one Windows command line, each quoted as programs'
// C runtimes split it again.
QString windowsCommandLine(const QStringList &arguments);

} // namespace venbrook
