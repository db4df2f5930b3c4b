#pragma once
// Starting a quick-start program from its stored command line.

#include <QString>

namespace venbrook {

enum class LaunchResult { Started, EmptyCommand, Failed };

// The program a command line starts: its first word, quotes removed; empty
// when the line names none.
QString commandProgram(const QString &commandLine);

// Splits the command line into program and arguments (quotes group words) and
// starts the program detached, with no shell between. Returns at once.
LaunchResult launchCommand(const QString &commandLine);

} // namespace venbrook
