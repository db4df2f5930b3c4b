/*
 * Parses the program's arguments into a CommandLine and carries out the answers that need no
 * running program. describe() sets up a QCommandLineParser the same way for parsing and for the
 * --help text. parseCommandLine first turns --autostart=X into two arguments, then settles help,
 * version, clashing options and positional arguments in that order. runCommand handles every
 * action but Run: it prints help, version or an error, or reads and writes the autostart entry. It
 * returns 0, 1 or 2 as its exit code.
 */
#include "app/command_line.h"

#include "app/autostart.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStandardPaths>

#include <array>
#include <cstdio>

namespace venbrook::start {

namespace {

// One name serves the option's declaration, every isSet check and the clash message, so these
// always agree.
const QString kAutostart = QStringLiteral("autostart");

using Command = Request::Command;

// The requests for the running program, as options.
struct RequestOption
{
    Command command;
    QLatin1StringView name;
    QLatin1StringView help;
    // Empty for a plain switch; only quick-start gives one ("N"), so only it takes a value, while
    // add-entry takes its text as positional arguments.
    QLatin1StringView valueName; // for an option that takes a value
};

// The order here decides which two names a clash message gives, after autostart, which is always
// listed first.
constexpr std::array<RequestOption, 9> kRequestOptions{{
    {Command::Planner, QLatin1StringView("planner"), QLatin1StringView("Open the planner."), {}},
    {Command::News, QLatin1StringView("news"), QLatin1StringView("Open Web News."), {}},
    {Command::Music, QLatin1StringView("music"), QLatin1StringView("Open the music player."), {}},
    {Command::PlayPause,
     QLatin1StringView("play-pause"),
     QLatin1StringView("The music player plays its chosen file (the first one when none is "
                       "chosen), or pauses it while it plays."),
     {}},
    {Command::Next,
     QLatin1StringView("next"),
     QLatin1StringView("The music player plays its next file."),
     {}},
    {Command::Previous,
     QLatin1StringView("previous"),
     QLatin1StringView("The music player plays its previous file."),
     {}},
    {Command::Stop, QLatin1StringView("stop"), QLatin1StringView("The music player stops."), {}},
    {Command::QuickStart, QLatin1StringView("quick-start"),
     QLatin1StringView("Launch quick-start slot N (1 to 4)."), QLatin1StringView("N")},
    {Command::AddEntry,
     QLatin1StringView("add-entry"),
     QLatin1StringView("Add an entry to the planner and save it: DATE (as the add-date window "
                       "takes it, such as 12/24/26), NAME and, if given, DESCRIPTION. An open "
                       "planner shows it."),
     {}},
}};

// Called for each parse and again by usageText, so the help text always lists exactly the options
// the parser accepts.
void describe(QCommandLineParser &parser)
{
    // -platform reads as one unknown option, not as eight unknown letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Venbrook, a small desktop companion: a bar with a clock, a quick-start "
                       "menu, a music player, a planner and a news reader.\n"
                       "A second start brings the running program's bar forward. Each option "
                       "from --planner to --add-entry is handed to the running Venbrook, or "
                       "starts one that then carries it out."));
    parser.addHelpOption();
    parser.addVersionOption();
    // Declared without a value name, so --autostart takes no value of its own: on or off arrives
    // as a positional argument.
    parser.addOption(QCommandLineOption(
        kAutostart, QStringLiteral("Start Venbrook with the desktop session (on), stop that "
                                   "(off), or say whether it does (no argument).")));
    for (const RequestOption &option : kRequestOptions)
        parser.addOption(QCommandLineOption(option.name, option.help, option.valueName));
    parser.addPositionalArgument(
        QStringLiteral("arguments"),
        QStringLiteral("on or off, with --autostart; DATE NAME [DESCRIPTION], with --add-entry."),
        QStringLiteral("[on|off | DATE NAME [DESCRIPTION]]"));
}

// Written in the local 8-bit encoding and flushed at once, so the text is out before the caller
// goes on or the program exits.
void print(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    // --autostart=on is the same as --autostart on.
    QStringList args;
    // Example: "--autostart=on" becomes "--autostart" and "on", checked just like the two-word
    // form; "--autostart=" leaves an empty argument, which the on-or-off check then refuses with
    // "not ''".
    for (const QString &arg : arguments) {
        if (arg.startsWith(QStringLiteral("--autostart="))) {
            args << QStringLiteral("--autostart") << arg.sliced(arg.indexOf(u'=') + 1);
        } else {
            args << arg;
        }
    }
    // The parser takes the first argument as the program's name and skips it, so an empty list
    // still gets one.
    if (args.isEmpty())
        args << QStringLiteral("venbrook");

    QCommandLineParser parser;
    describe(parser);
    CommandLine result;
    // Unknown options and a --quick-start without its value fail here; usage stays true, so the
    // option list follows the message.
    if (!parser.parse(args)) {
        result.action = CommandLine::Action::Error;
        result.error = parser.errorText();
        return result;
    }
    // Help and version win over everything after a successful parse, even over clashing options or
    // stray arguments.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        result.action = CommandLine::Action::Help;
        return result;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        result.action = CommandLine::Action::Version;
        return result;
    }
    const QStringList positional = parser.positionalArguments();
    QStringList asked;
    if (parser.isSet(kAutostart))
        asked << kAutostart;
    // Each option that is set overwrites the command, but two or more are refused just below, so
    // at most one ever reaches the request.
    for (const RequestOption &option : kRequestOptions) {
        if (parser.isSet(option.name)) {
            asked << option.name;
            result.request.command = option.command;
        }
    }
    // Example: "--news --music" gives "--news and --music cannot be given together."; with
    // "--autostart --planner", autostart comes first.
    if (asked.size() > 1) {
        result.action = CommandLine::Action::Error;
        result.error = QStringLiteral("--%1 and --%2 cannot be given together.")
                           .arg(asked.value(0), asked.value(1));
        return result;
    }
    // Without --autostart: a plain start keeps the default request, and positional arguments
    // belong to --add-entry only.
    if (!parser.isSet(kAutostart)) {
        if (result.request.command == Command::AddEntry) {
            result.request.fields = positional;
        } else if (!positional.isEmpty()) {
            result.action = CommandLine::Action::Error;
            result.error = QStringLiteral("Unexpected argument '%1'.").arg(positional.first());
            return result;
        }
        // The slot becomes the request's single field, so the range check is the same one the
        // running program applies to what it receives.
        if (result.request.command == Command::QuickStart)
            result.request.fields = QStringList{parser.value(QStringLiteral("quick-start"))};
        // The options were right but their text was not, so the usage is left out of the message.
        if (const QString error = requestError(result.request); !error.isEmpty()) {
            result.action = CommandLine::Action::Error;
            result.error = error;
            result.usage = false;
        }
        return result;
    }
    result.action = CommandLine::Action::Autostart;
    // Example: "--autostart on off" has two positionals and fails with "not 'on off'";
    // "--autostart maybe" fails the same way.
    if (positional.size() > 1 ||
        (positional.size() == 1 && positional.first() != QStringLiteral("on") &&
         positional.first() != QStringLiteral("off"))) {
        result.action = CommandLine::Action::Error;
        result.error =
            QStringLiteral("--autostart takes on or off, not '%1'.").arg(positional.join(u' '));
        return result;
    }
    // No positional gives an empty string, which runCommand reads as a status query.
    result.autostart = positional.value(0);
    return result;
}

QString usageText()
{
    QCommandLineParser parser;
    describe(parser);
    return parser.helpText();
}

int runCommand(const CommandLine &commandLine)
{
    switch (commandLine.action) {
    case CommandLine::Action::Run:
        // Run needs the application and possibly the running instance, so its work is left to the
        // caller.
        return 0;
    case CommandLine::Action::Help:
        print(stdout, usageText());
        return 0;
    case CommandLine::Action::Version:
        print(stdout, QCoreApplication::applicationName() + u' ' +
                          QCoreApplication::applicationVersion() + u'\n');
        return 0;
    case CommandLine::Action::Error:
        print(stderr, QStringLiteral("venbrook: ") + commandLine.error + u'\n' +
                          (commandLine.usage ? usageText() : QString()));
        // Exit code 2 marks a bad command line, apart from 1 for an autostart change that failed.
        return 2;
    case CommandLine::Action::Autostart:
        break;
    }
    AutostartResult result;
    if (commandLine.autostart.isEmpty()) {
        result = autostartStatus(autostartEntryPath());
    } else if (commandLine.autostart == QStringLiteral("on")) {
        // Builds the entry from this program's path and whatever "venbrook" is found on PATH; a
        // refusal is reported as a failure and nothing is written.
        const AutostartExec exec =
            autostartExec(QCoreApplication::applicationFilePath(),
                          QStandardPaths::findExecutable(QStringLiteral("venbrook")));
        result = exec.refusal.isEmpty() ? setAutostart(true, autostartEntryPath(), exec.exec)
                                        : AutostartResult{false, exec.refusal};
    } else {
        result = setAutostart(false, autostartEntryPath(), {});
    }
    // Success goes to standard output as is; failure goes to standard error after "venbrook: ".
    print(result.ok ? stdout : stderr,
          (result.ok ? QString() : QStringLiteral("venbrook: ")) + result.message + u'\n');
    return result.ok ? 0 : 1;
}

} // namespace venbrook::start
