#include "app/command_line.h"

#include "app/autostart.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStandardPaths>

#include <cstdio>

namespace venbrook::start {

namespace {

const QString kAutostart = QStringLiteral("autostart");

void describe(QCommandLineParser &parser)
{
    // -platform reads as one unknown option, not as eight unknown letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Venbrook, a small desktop companion: a bar with a clock, a quick-start "
                       "menu, a music player, a planner and a news reader.\n"
                       "A second start brings the running program's bar forward."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(QCommandLineOption(
        kAutostart, QStringLiteral("Start Venbrook with the desktop session (on), stop that "
                                   "(off), or say whether it does (no argument).")));
    parser.addPositionalArgument(QStringLiteral("on|off"),
                                 QStringLiteral("With --autostart: turn it on or off."),
                                 QStringLiteral("[on|off]"));
}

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
    for (const QString &arg : arguments) {
        if (arg.startsWith(QStringLiteral("--autostart="))) {
            args << QStringLiteral("--autostart") << arg.sliced(arg.indexOf(u'=') + 1);
        } else {
            args << arg;
        }
    }
    if (args.isEmpty())
        args << QStringLiteral("venbrook");

    QCommandLineParser parser;
    describe(parser);
    CommandLine result;
    if (!parser.parse(args)) {
        result.action = CommandLine::Action::Error;
        result.error = parser.errorText();
        return result;
    }
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        result.action = CommandLine::Action::Help;
        return result;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        result.action = CommandLine::Action::Version;
        return result;
    }
    const QStringList positional = parser.positionalArguments();
    if (!parser.isSet(kAutostart)) {
        if (!positional.isEmpty()) {
            result.action = CommandLine::Action::Error;
            result.error = QStringLiteral("Unexpected argument '%1'.").arg(positional.first());
        }
        return result;
    }
    result.action = CommandLine::Action::Autostart;
    if (positional.size() > 1 ||
        (positional.size() == 1 && positional.first() != QStringLiteral("on") &&
         positional.first() != QStringLiteral("off"))) {
        result.action = CommandLine::Action::Error;
        result.error =
            QStringLiteral("--autostart takes on or off, not '%1'.").arg(positional.join(u' '));
        return result;
    }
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
        return 0;
    case CommandLine::Action::Help:
        print(stdout, usageText());
        return 0;
    case CommandLine::Action::Version:
        print(stdout, QCoreApplication::applicationName() + u' ' +
                          QCoreApplication::applicationVersion() + u'\n');
        return 0;
    case CommandLine::Action::Error:
        print(stderr, QStringLiteral("venbrook: ") + commandLine.error + u'\n' + usageText());
        return 2;
    case CommandLine::Action::Autostart:
        break;
    }
    AutostartResult result;
    if (commandLine.autostart.isEmpty()) {
        result = autostartStatus(autostartEntryPath());
    } else if (commandLine.autostart == QStringLiteral("on")) {
        const AutostartExec exec =
            autostartExec(QCoreApplication::applicationFilePath(),
                          QStandardPaths::findExecutable(QStringLiteral("venbrook")));
        result = exec.refusal.isEmpty() ? setAutostart(true, autostartEntryPath(), exec.exec)
                                        : AutostartResult{false, exec.refusal};
    } else {
        result = setAutostart(false, autostartEntryPath(), {});
    }
    print(result.ok ? stdout : stderr,
          (result.ok ? QString() : QStringLiteral("venbrook: ")) + result.message + u'\n');
    return result.ok ? 0 : 1;
}

} // namespace venbrook::start
