// Venbrook: reads the command line, hands over to a running Venbrook if there
// is one, picks the window system, then starts the main bar, carries out what
// the command line asked, and runs until no window is left.

#include "app/command_line.h"
#include "app/console.h"
#include "app/outside_requests.h"
#include "app/platform.h"
#include "app/single_instance.h"
#include "mainbar/main_bar.h"
#include "mainbar/reminders.h"
#include "shell/accessible_popups.h"
#include "shell/program_font.h"
#include "shell/window_registry.h"
#include "windowing/program_icon.h"

#include <QApplication>
#include <QSessionManager>

#include <cstdio>
#include <vector>

namespace {

void printLine(const QString &line)
{
    const venbrook::start::ParentConsole console;
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

// What a request's answer says: on standard output when it was done, as an
// error otherwise. Returns the exit code of a start that only handed it over.
int tell(const venbrook::start::Answer &answer)
{
    if (!answer.done) {
        printLine(QStringLiteral("venbrook: ") + answer.text);
        return 1;
    }
    if (!answer.text.isEmpty()) {
        std::fprintf(stdout, "%s\n", answer.text.toLocal8Bit().constData());
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    using namespace venbrook::start;
    QCoreApplication::setApplicationName(QStringLiteral("venbrook"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VENBROOK_VERSION));

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine commandLine = parseCommandLine(arguments);
    if (commandLine.action != CommandLine::Action::Run) {
        QCoreApplication app(argc, argv);
        const ParentConsole console;
        return runCommand(commandLine);
    }

    const Request &request = commandLine.request;
    SingleInstance instance(instanceBasePath());
    switch (instance.claimOrHandOver(request)) {
    case SingleInstance::Role::First:
        break;
    case SingleInstance::Role::Second:
        return tell(instance.answer());
    case SingleInstance::Role::NoAnswer:
        printLine(QStringLiteral("venbrook: ") + instance.error());
        return 1;
    case SingleInstance::Role::Unchecked:
        printLine(QStringLiteral("venbrook: cannot check for a running Venbrook (") +
                  instance.error() + QStringLiteral("); starting anyway"));
        break;
    }

    // Asked for as an argument rather than through QT_QPA_PLATFORM, so the
    // programs the quick-start menu launches inherit the session unchanged.
    const PlatformChoice platform = choosePlatform(
        PlatformEnvironment::current(),
        [](const QString &display) { return xDisplayReachable(display); }, waylandDisplayReachable);
    if (!platform.error.isEmpty()) {
        printLine(platform.error);
        instance.close();
        return 1;
    }
    if (!platform.notice.isEmpty())
        printLine(platform.notice);
    std::vector<char *> args(argv, argv + argc);
    QByteArray platformName = platform.platform.toLatin1();
    char platformOption[] = "-platform";
    if (!platformName.isEmpty())
        args.insert(args.begin() + 1, {platformOption, platformName.data()});
    int argCount = int(args.size());
    args.push_back(nullptr);

    venbrook::listPopupMenusForScreenReaders();
    QApplication app(argCount, args.data());
    QApplication::setApplicationDisplayName(QStringLiteral("Venbrook"));
    QApplication::setWindowIcon(venbrook::programIcon());
    // The windows are laid out for a small dialog font; the desktop's own
    // would cut captions such as "Quick Start" at the label's edge.
    venbrook::useProgramFont();
    // Hidden windows and the never-shown menu holder keep the program alive.
    QApplication::setQuitOnLastWindowClosed(false);

    venbrook::WindowRegistry registry;
    QObject::connect(&registry, &venbrook::WindowRegistry::lastWindowUnloaded, &app,
                     &QApplication::quit, Qt::QueuedConnection);
    registry.setHome<venbrook::MainBar>();
    // Owned by the registry; the bar's clock ticks them.
    new venbrook::Reminders(registry);
    registry.show<venbrook::MainBar>();
    // The desktop session ends: typed and added work is asked about, or saved
    // when the session manager allows no question.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &registry,
                     [&registry](QSessionManager &manager) {
                         if (!registry.settleUnsavedForSessionEnd(
                                 [&manager] { return manager.allowsInteraction(); }))
                             manager.cancel();
                         manager.release();
                     });
    // A later start that comes before this waits for it.
    QObject::connect(&instance, &SingleInstance::activationRequested, &registry,
                     [&registry] { venbrook::MainBar::bringForward(registry); });
    instance.setRequestHandler(
        [&registry](const Request &asked) { return venbrook::carryOut(registry, asked); });
    if (instance.role() == SingleInstance::Role::First && !instance.listen())
        printLine(QStringLiteral("venbrook: ") + instance.error());
    // Started by a request (a desktop action, a key): the bar is up, now do it.
    if (request.command != Request::Command::Show)
        tell(venbrook::carryOut(registry, request));
    const int code = app.exec();
    // Also catches a place the bar reached other than by a drag: pulled onto a
    // screen, or moved by the window manager.
    if (const venbrook::WriteResult stored = registry.places().storeBarPlace(); !stored)
        printLine(QStringLiteral("venbrook: the bar's place was not saved: ") + stored.reason);
    instance.close();
    return code;
}
