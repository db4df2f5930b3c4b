#pragma once
// What the command line asks for. A plain start, and a request for the
// running program (--planner, --add-entry, ...), start the program or hand
// over to the one that runs; the other requests print their answer and end
// the program at once.

#include "app/instance_request.h"

#include <QString>
#include <QStringList>

class QCommandLineParser;

namespace venbrook::start {

struct CommandLine
{
    enum class Action { Run, Help, Version, Autostart, Error };
    Action action = Action::Run;
    // With Run: what the running program is asked to do (Show for a plain start).
    Request request;
    // With Autostart: "on", "off", or empty to ask whether it is on.
    QString autostart;
    // With Error: one line saying what is wrong, and whether the usage follows
    // it (not after a request whose options were right but whose text was not).
    QString error;
    bool usage = true;
};

// arguments as main() received them, the program's name first.
CommandLine parseCommandLine(const QStringList &arguments);

// The usage and option list that --help prints.
QString usageText();

// Carries out a request other than Run, printing to standard output (answers)
// and standard error (errors); returns the exit code: 0 done, 1 failed, 2 a
// bad command line. Needs the application object.
int runCommand(const CommandLine &commandLine);

} // namespace venbrook::start
