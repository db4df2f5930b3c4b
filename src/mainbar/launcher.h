#pragma once
// Starting a quick-start program from its stored command line, and noticing
// when it ends at once with a failure (a wrong option, a display it cannot
// open), which a person would otherwise never learn of.

#include <QString>

#include <chrono>
#include <functional>

class QObject;

namespace venbrook {

enum class LaunchResult { Started, EmptyCommand, Failed };

// A started program that ends with a failure within this time is told.
inline constexpr std::chrono::milliseconds kEndedAtOnceWithin{2000};

// How a program ended: its exit status, or the signal that ended it.
struct ProgramEnd
{
    int exitStatus = 0;
    int signal = 0; // non-zero when a signal ended it
};

// What is told of program that ended at once: "xterm ended at once (exit status 1)".
QString endedAtOnceText(const QString &program, const ProgramEnd &end);

// Receives endedAtOnceText for the program.
using EndedAtOnce = std::function<void(const QString &told)>;

// Splits the command line into program and arguments (splitCommandLine) and
// starts the program on its own, with no shell between: it runs on after this
// program ends, and nothing of it is left behind when it ends first. Returns
// once the program has started or failed to. When it then ends with a
// failure within kEndedAtOnceWithin, endedAtOnce is called, while context
// (when given) still exists. On Windows a shortcut or a document is opened
// as Explorer opens it (the shell's "open" verb), with the arguments after it.
LaunchResult launchCommand(const QString &commandLine, QObject *context = nullptr,
                           EndedAtOnce endedAtOnce = {});

// Whether Windows runs program itself (what CreateProcess starts: an .exe,
// .com, .bat or .cmd file, or a name without an extension, which it looks
// for as an .exe) rather than opening it through the shell (a shortcut, a
// script, a document).
bool runsAsProgram(const QString &program);

} // namespace venbrook
