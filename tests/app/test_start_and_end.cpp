// How the program starts and ends, without a screen: the command line, the
// window system it picks, the autostart entry, the single running instance and
// its hand-over, and the rule that ends a program with nothing reachable left.
// The built program itself is run for the command line.

#include "app/autostart.h"
#include "app/command_line.h"
#include "app/platform.h"
#include "app/single_instance.h"
#include "mainbar/launcher.h"
#include "mainbar/main_bar.h"
#include "planner/planner_window.h"
#include "quickstart/command_words.h"
#include "shell/window_registry.h"
#include "support/test_support.h"
#include "windowing/minimizer.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <string>

#include <csignal>
#include <cstring>
#include <filesystem>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <QSettings>
#include <QUuid>

#include <qt_windows.h>
#endif

using namespace venbrook;
using namespace venbrook::start;
using namespace venbrook::test;
using Action = CommandLine::Action;

namespace {

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The built program with arguments, with no display at all: a start that
// tried to open a window would abort instead of ending normally.
Run runProgram(const QStringList &args, const QString &configHome)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1StringView(name));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), configHome);
    p.setProcessEnvironment(env);
    p.start(programPath(), args);
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    Run run{p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
#ifdef Q_OS_WIN
    // Text written to a console program's output ends its lines as Windows does.
    run.out.replace("\r\n", "\n");
    run.err.replace("\r\n", "\n");
#endif
    return run;
}

// A program that holds the single-instance lock at base until it is killed:
// another process, as a running Venbrook is.
bool startLockHolder(QProcess &holder, const QString &base)
{
    holder.start(testHelperPath(), {QStringLiteral("hold-lock"), base});
    return holder.waitForReadyRead(20000) && holder.readAll().startsWith("locked");
}

#ifdef Q_OS_WIN
// A Run key of the test's own under HKEY_CURRENT_USER, removed with it, so
// that no test touches the user's own.
class TestRunKey
{
public:
    TestRunKey()
        : m_root(QStringLiteral("Software\\Venbrook tests\\") +
                 QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
    }
    ~TestRunKey() { RegDeleteTreeW(HKEY_CURRENT_USER, reinterpret_cast<LPCWSTR>(m_root.utf16())); }
    QString entry() const
    {
        return QStringLiteral("HKEY_CURRENT_USER\\") + m_root + QStringLiteral("\\Run\\Venbrook");
    }
    // The Run value as Windows reads it; empty when there is none.
    QString command() const
    {
        return QSettings(QStringLiteral("HKEY_CURRENT_USER\\") + m_root + QStringLiteral("\\Run"),
                         QSettings::NativeFormat)
            .value(QStringLiteral("Venbrook"))
            .toString();
    }
    // Marks the value as the Startup apps of Windows do when the user turns it off.
    bool turnOffInStartupApps() const
    {
        const QString key = m_root + QStringLiteral("\\Explorer\\StartupApproved\\Run");
        HKEY h = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, reinterpret_cast<LPCWSTR>(key.utf16()), 0, nullptr,
                            0, KEY_SET_VALUE, nullptr, &h, nullptr) != ERROR_SUCCESS)
            return false;
        const BYTE off[12] = {3};
        const bool done =
            RegSetValueExW(h, L"Venbrook", 0, REG_BINARY, off, sizeof off) == ERROR_SUCCESS;
        RegCloseKey(h);
        return done;
    }

private:
    QString m_root;
};
#endif

} // namespace

class TestStartAndEnd : public QObject
{
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
    void programCommandLine_data();
    void programCommandLine();
    void answersReachTheConsoleThatStartedTheProgram();
    void autostartThroughProgram();

    void platformChoice_data();
    void platformChoice();
    void xDisplayReachableOnlyWhenServerListens();
    void waylandDisplayReachableOnlyWhenCompositorListens();

    void execQuoting_data();
    void execQuoting();
    void execNamesTheRunningProgram();
    void autostartOnOffAndStatus();
    void autostartFailureSaysWhy();
    void launcherStartsExactlyThisProgram_data();
    void launcherStartsExactlyThisProgram();
    void pathNoEntryCanNameIsRefused_data();
    void pathNoEntryCanNameIsRefused();
    void quickStartOpensAShortcutThroughTheShell();

    void instanceKeyFollowsSettingsAndRuntimeFolders();
    void secondStartHandsOver();
    void lockFileOfADeadProgramIsNoLock();
    void staleLockAndSocketAreTakenOver();
    void programEndingDuringHandOverLeavesTheStartFirst();
    void unusableRuntimeFolderStartsUnchecked();
    void noRuntimeFolderFallsBackToALockOfItsOwn();
    void clientsThatAskNothingAreDropped();
    void manyIdleClientsLeaveTheProgramListening();

    void barXEndsProgramWithOnlyHiddenWindowsLeft();
    void barXKeepsProgramWhileAWindowIsReachable();
    void bringForwardRestoresOrLoadsTheBar();
};

void TestStartAndEnd::commandLine_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("autostart");
    QTest::addColumn<QString>("error");
    const QString none;
    QTest::newRow("plain start") << QStringList{} << Action::Run << none << none;
    QTest::newRow("--help") << QStringList{"--help"} << Action::Help << none << none;
    QTest::newRow("-h") << QStringList{"-h"} << Action::Help << none << none;
    QTest::newRow("--help-all") << QStringList{"--help-all"} << Action::Help << none << none;
    QTest::newRow("--version") << QStringList{"--version"} << Action::Version << none << none;
    QTest::newRow("-v") << QStringList{"-v"} << Action::Version << none << none;
    QTest::newRow("ask autostart")
        << QStringList{"--autostart"} << Action::Autostart << none << none;
    QTest::newRow("autostart on")
        << QStringList{"--autostart", "on"} << Action::Autostart << "on" << none;
    QTest::newRow("autostart=off")
        << QStringList{"--autostart=off"} << Action::Autostart << "off" << none;
    QTest::newRow("autostart maybe")
        << QStringList{"--autostart", "maybe"} << Action::Error << none << "maybe";
    QTest::newRow("autostart twice")
        << QStringList{"--autostart", "on", "off"} << Action::Error << none << "on off";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << Action::Error << none << "bogus";
    QTest::newRow("Qt's own option")
        << QStringList{"-platform", "xcb"} << Action::Error << none << "platform";
    QTest::newRow("stray argument") << QStringList{"on"} << Action::Error << none << "'on'";
    // clang-format on
}

void TestStartAndEnd::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(Action, action);
    QFETCH(QString, autostart);
    QFETCH(QString, error);
    const CommandLine parsed = parseCommandLine(QStringList{"venbrook"} + args);
    QCOMPARE(parsed.action, action);
    QCOMPARE(parsed.autostart, autostart);
    if (error.isEmpty()) {
        QVERIFY(parsed.error.isEmpty());
    } else {
        QVERIFY2(parsed.error.contains(error), qPrintable(parsed.error));
        QVERIFY(!parsed.error.contains(u'\n'));
    }
}

void TestStartAndEnd::programCommandLine_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("errFirstLine");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "--autostart" << QString();
    QTest::newRow("--version")
        << QStringList{"--version"} << 0 << "venbrook " VENBROOK_VERSION "\n" << QString();
    QTest::newRow("unknown")
        << QStringList{"--bogus"} << 2 << QString() << "venbrook: Unknown option 'bogus'.";
    QTest::newRow("bad autostart")
        << QStringList{"--autostart", "yes"} << 2 << QString()
        << "venbrook: --autostart takes on or off, not 'yes'.";
    // clang-format on
}

void TestStartAndEnd::programCommandLine()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, errFirstLine);
    QTemporaryDir home;
    const Run r = runProgram(args, home.path());
    QCOMPARE(r.exitCode, exitCode);
    if (out.endsWith(u'\n'))
        QCOMPARE(QString::fromLocal8Bit(r.out), out);
    else
        QVERIFY2(QString::fromLocal8Bit(r.out).contains(out), r.out.constData());
    if (errFirstLine.isEmpty()) {
        QVERIFY2(r.err.isEmpty(), r.err.constData());
    } else {
        // One line saying what is wrong, then the usage, and nothing on standard output.
        const QStringList lines = QString::fromLocal8Bit(r.err).split(u'\n');
        QCOMPARE(lines.value(0), errFirstLine);
        QVERIFY(lines.value(1).startsWith(QStringLiteral("Usage:")));
        QVERIFY(r.out.isEmpty());
    }
}

void TestStartAndEnd::answersReachTheConsoleThatStartedTheProgram()
{
#ifndef Q_OS_WIN
    QSKIP("Every Linux program has the standard output its starter gave it; only a Windows "
          "program with windows has none of its own");
#else
    // Started from a console with no output of its own, as cmd starts a
    // program with windows: the answer is printed in that console.
    const HANDLE oldOut = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE oldErr = GetStdHandle(STD_ERROR_HANDLE);
    const HANDLE oldIn = GetStdHandle(STD_INPUT_HANDLE);
    FreeConsole();
    QVERIFY(AllocConsole());
    const HANDLE screen =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    QString commandLine =
        u'"' + QDir::toNativeSeparators(programPath()) + QStringLiteral("\" --version");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const bool started =
        CreateProcessW(nullptr, reinterpret_cast<LPWSTR>(commandLine.data()), nullptr, nullptr,
                       FALSE, 0, nullptr, nullptr, &startup, &process);
    DWORD code = 99;
    if (started) {
        WaitForSingleObject(process.hProcess, 20000);
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(screen, &info);
    std::wstring shown(size_t(std::max<int>(info.dwSize.X, 0)) * 5, L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(screen, shown.data(), DWORD(shown.size()), COORD{0, 0}, &read);
    CloseHandle(screen);
    FreeConsole();
    SetStdHandle(STD_OUTPUT_HANDLE, oldOut);
    SetStdHandle(STD_ERROR_HANDLE, oldErr);
    SetStdHandle(STD_INPUT_HANDLE, oldIn);

    QVERIFY(started);
    QCOMPARE(code, DWORD(0));
    const QString text = QString::fromWCharArray(shown.data(), int(read)).simplified();
    QVERIFY2(text.startsWith(QStringLiteral("venbrook " VENBROOK_VERSION)), qPrintable(text));
#endif
}

void TestStartAndEnd::autostartThroughProgram()
{
#ifdef Q_OS_WIN
    QSKIP("On Windows the program writes this user's own Run key, which a test leaves alone; "
          "the installer's check under Wine turns it on and off in a Wine prefix of its own");
#endif
    QTemporaryDir home;
    const QString entry = home.filePath(QStringLiteral("autostart/venbrook.desktop"));
    Run r = runProgram({"--autostart"}, home.path());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QByteArray("Autostart is off.\n"));

    r = runProgram({"--autostart", "on"}, home.path());
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.startsWith(QByteArray("Autostart is on: wrote " + entry.toLocal8Bit())),
             r.out.constData());
    // The build folder is not on PATH: the entry names this very program.
    const QString program =
        QFileInfo(
            QDir(qEnvironmentVariable("VENBROOK_BUILD_DIR")).filePath(QStringLiteral("venbrook")))
            .canonicalFilePath();
    QCOMPARE(readFile(entry), autostartEntry(quoteExecArgument(program)));
    r = runProgram({"--autostart"}, home.path());
    QCOMPARE(r.out, "Autostart is on: " + entry.toLocal8Bit() + "\n");

    r = runProgram({"--autostart=off"}, home.path());
    QCOMPARE(r.exitCode, 0);
    QVERIFY(!QFile::exists(entry));

    // A file where the autostart folder belongs: it says why and fails.
    QTemporaryDir blocked;
    writeFile(blocked.filePath(QStringLiteral("autostart")), "in the way");
    r = runProgram({"--autostart", "on"}, blocked.path());
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.out.isEmpty());
    const QString blockedEntry = blocked.filePath(QStringLiteral("autostart/venbrook.desktop"));
    QVERIFY2(r.err.startsWith(QByteArray("venbrook: cannot write " + blockedEntry.toLocal8Bit())),
             r.err.constData());
    QVERIFY2(r.err.contains("not a folder"), r.err.constData());
}

void TestStartAndEnd::platformChoice_data()
{
    QTest::addColumn<QString>("qpa");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QString>("session");
    QTest::addColumn<bool>("xReachable");
    QTest::addColumn<bool>("waylandReachable");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("notice");
    QTest::addColumn<bool>("noDisplay"); // one line to print, then end with 1
    // clang-format off
    QTest::newRow("X11 session")             << "" << ":0" << ""          << "x11"     << true  << false << "xcb"     << false << false;
    QTest::newRow("Wayland with XWayland")   << "" << ":0" << "wayland-0" << "wayland" << true  << true  << "xcb"     << false << false;
    QTest::newRow("Wayland, X gone")         << "" << ":0" << "wayland-0" << "wayland" << false << true  << "wayland" << true  << false;
    QTest::newRow("Wayland alone")           << "" << ""   << "wayland-0" << "wayland" << false << true  << "wayland" << true  << false;
    QTest::newRow("Wayland, no session var") << "" << ""   << "wayland-1" << ""        << false << true  << "wayland" << true  << false;
    QTest::newRow("session var only")        << "" << ""   << ""          << "wayland" << false << true  << "wayland" << true  << false;
    QTest::newRow("explicit wayland")        << "wayland" << ":0" << "wayland-0" << "wayland" << true << true << "" << false << false;
    QTest::newRow("explicit xcb")            << "xcb" << "" << "wayland-0" << "wayland" << false << false << "" << false << false;
    QTest::newRow("explicit offscreen")      << "offscreen" << "" << "" << "" << false << false << "" << false << false;
    QTest::newRow("nothing at all")          << "" << ""   << ""          << ""        << false << false << ""        << false << true;
    QTest::newRow("X display unreachable")   << "" << ":9" << ""          << "x11"     << false << false << ""        << false << true;
    QTest::newRow("both unreachable")        << "" << ":9" << "wayland-0" << "wayland" << false << false << ""        << false << true;
    QTest::newRow("session var, no socket")  << "" << ""   << ""          << "wayland" << false << false << ""        << false << true;
    // clang-format on
}

void TestStartAndEnd::platformChoice()
{
    QFETCH(QString, qpa);
    QFETCH(QString, display);
    QFETCH(QString, wayland);
    QFETCH(QString, session);
    QFETCH(bool, xReachable);
    QFETCH(bool, waylandReachable);
    QFETCH(QString, platform);
    QFETCH(bool, notice);
    QFETCH(bool, noDisplay);
    const QString runtime = QStringLiteral("/run/user/1000");
    QStringList asked;
    const PlatformChoice choice = choosePlatform(
        {qpa, display, wayland, session, runtime},
        [&](const QString &d) {
            asked << d;
            return xReachable;
        },
        [&](const QString &d, const QString &folder) {
            asked << d + u'@' + folder;
            return waylandReachable;
        });
#ifdef Q_OS_WIN
    // One window system, whatever the environment says (Wine sets DISPLAY):
    // nothing is chosen, nothing probed, nothing said.
    QCOMPARE(choice.platform, QString());
    QCOMPARE(choice.notice, QString());
    QCOMPARE(choice.error, QString());
    QCOMPARE(asked, QStringList());
    return;
#endif
    QCOMPARE(choice.platform, platform);
    QCOMPARE(!choice.notice.isEmpty(), notice);
    if (notice) {
        QVERIFY(choice.notice.contains(QStringLiteral("above")));
        QVERIFY(choice.notice.contains(QStringLiteral("docking")));
        QVERIFY(!choice.notice.contains(u'\n'));
    }
    QCOMPARE(!choice.error.isEmpty(), noDisplay);
    if (noDisplay) {
        QVERIFY(choice.platform.isEmpty());
        QVERIFY2(choice.error.contains(QStringLiteral("DISPLAY")) &&
                     choice.error.contains(QStringLiteral("WAYLAND_DISPLAY")),
                 qPrintable(choice.error));
        QVERIFY(!choice.error.contains(u'\n'));
    }
    // The Wayland socket is looked for where the session keeps it.
    if (!wayland.isEmpty() && !xReachable && qpa.isEmpty())
        QVERIFY(asked.contains(wayland + u'@' + runtime));
    // An explicit platform is honoured without even looking for a display.
    if (!qpa.isEmpty())
        QVERIFY(asked.isEmpty());
}

void TestStartAndEnd::xDisplayReachableOnlyWhenServerListens()
{
#ifdef Q_OS_WIN
    QSKIP("X11 and Wayland displays are Linux's; Windows has one window system");
#endif
    QTemporaryDir sockets;
    QLocalServer server;
    QVERIFY(server.listen(sockets.filePath(QStringLiteral("X7"))));
    QVERIFY(xDisplayReachable(QStringLiteral(":7"), sockets.path()));
    QVERIFY(xDisplayReachable(QStringLiteral(":7.0"), sockets.path()));
    QVERIFY(xDisplayReachable(QStringLiteral("unix:7"), sockets.path()));
    QVERIFY(!xDisplayReachable(QStringLiteral(":8"), sockets.path()));
    QVERIFY(!xDisplayReachable(QString(), sockets.path()));
    QVERIFY(!xDisplayReachable(QStringLiteral("garbage"), sockets.path()));
    // A display on another host cannot be probed cheaply; the toolkit reports it.
    QVERIFY(xDisplayReachable(QStringLiteral("localhost:10.0"), sockets.path()));
    // A socket left by a server that has gone accepts no one.
    server.close();
    QVERIFY(!xDisplayReachable(QStringLiteral(":7"), sockets.path()));
}

void TestStartAndEnd::waylandDisplayReachableOnlyWhenCompositorListens()
{
#ifdef Q_OS_WIN
    QSKIP("X11 and Wayland displays are Linux's; Windows has one window system");
#endif
    QTemporaryDir runtime;
    QLocalServer compositor;
    QVERIFY(compositor.listen(runtime.filePath(QStringLiteral("wayland-0"))));
    QVERIFY(waylandDisplayReachable(QStringLiteral("wayland-0"), runtime.path()));
    QVERIFY(waylandDisplayReachable(QString(), runtime.path())); // libwayland's default name
    QVERIFY(waylandDisplayReachable(runtime.filePath(QStringLiteral("wayland-0")), QString()));
    QVERIFY(!waylandDisplayReachable(QStringLiteral("wayland-1"), runtime.path()));
    QVERIFY(!waylandDisplayReachable(QStringLiteral("wayland-0"), QString()));
    compositor.close();
    QVERIFY(!waylandDisplayReachable(QStringLiteral("wayland-0"), runtime.path()));
}

void TestStartAndEnd::execQuoting_data()
{
    // clang-format off
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << "/usr/bin/venbrook" << "/usr/bin/venbrook";
    QTest::newRow("blank") << "/home/a b/venbrook" << "\"/home/a b/venbrook\"";
    QTest::newRow("dollar") << "/opt/$x/venbrook" << "\"/opt/\\\\$x/venbrook\"";
    QTest::newRow("quote") << "/opt/a\"b" << "\"/opt/a\\\\\"b\"";
    QTest::newRow("backslash") << "/opt/a\\b" << "\"/opt/a\\\\\\\\b\"";
    QTest::newRow("percent") << "/opt/100%/venbrook" << "/opt/100%%/venbrook";
    // The entry's own string escapes: a raw line break would start a new key.
    QTest::newRow("line break") << "/opt/a\nExec=x" << "\"/opt/a\\nExec=x\"";
    QTest::newRow("carriage return") << "/opt/a\rb" << "\"/opt/a\\rb\"";
    QTest::newRow("tab") << "/opt/a\tb" << "\"/opt/a\\tb\"";
    // clang-format on
}

void TestStartAndEnd::execQuoting()
{
    QFETCH(QString, argument);
    QFETCH(QString, exec);
    QCOMPARE(quoteExecArgument(argument), exec);
}

void TestStartAndEnd::execNamesTheRunningProgram()
{
#ifdef Q_OS_WIN
    // The Run value names the program by its whole path, quoted, whatever
    // PATH holds: Windows starts it before the user's PATH means anything.
    QTemporaryDir windowsDir;
    const QString found = windowsDir.filePath(QStringLiteral("a b/venbrook.exe"));
    QVERIFY(writeFile(found, "MZ"));
    const QString native = QDir::toNativeSeparators(QFileInfo(found).canonicalFilePath());
    QCOMPARE(autostartExec(found, found).exec, u'"' + native + u'"');
    QCOMPARE(autostartExec(found, QString()).exec, u'"' + native + u'"');
    QVERIFY(autostartExec(found, QString()).refusal.isEmpty());
#else
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("venbrook"));
    writeFile(program, "#!/bin/sh\n");
    const QString other = dir.filePath(QStringLiteral("other/venbrook"));
    QDir(dir.path()).mkdir(QStringLiteral("other"));
    writeFile(other, "#!/bin/sh\n");
    const QString link = dir.filePath(QStringLiteral("link"));
    QVERIFY(QFile::link(program, link));

    QCOMPARE(autostartExec(program, program).exec, QStringLiteral("venbrook"));
    // PATH names it by a link
    QCOMPARE(autostartExec(program, link).exec, QStringLiteral("venbrook"));
    // Another Venbrook on PATH, or none: this program by its absolute path.
    QCOMPARE(autostartExec(program, other).exec,
             quoteExecArgument(QFileInfo(program).canonicalFilePath()));
    QCOMPARE(autostartExec(program, QString()).exec,
             quoteExecArgument(QFileInfo(program).canonicalFilePath()));
    QVERIFY(autostartExec(program, QString()).refusal.isEmpty());
#endif
}

void TestStartAndEnd::autostartOnOffAndStatus()
{
#ifdef Q_OS_WIN
    const TestRunKey run;
    const QString entry = run.entry();
    QCOMPARE(autostartStatus(entry).message, QStringLiteral("Autostart is off."));
    // A '%' stays a '%': the value is no REG_EXPAND_SZ, which would expand it.
    const QString exec = QStringLiteral("\"C:\\Program Files\\100% Venbrook\\venbrook.exe\"");
    AutostartResult r = setAutostart(true, entry, exec);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(run.command(), exec);
    QCOMPARE(autostartStatus(entry).message,
             QStringLiteral("Autostart is on: %1 (%2)").arg(entry, exec));
    QVERIFY(setAutostart(true, entry, exec).ok); // again: the same value

    // Turned off in the Startup apps of Windows, it counts as off; turning it
    // on again lifts that.
    QVERIFY(run.turnOffInStartupApps());
    QVERIFY2(autostartStatus(entry).message.startsWith(QStringLiteral("Autostart is off")),
             qPrintable(autostartStatus(entry).message));
    QVERIFY(setAutostart(true, entry, exec).ok);
    QVERIFY(autostartStatus(entry).message.startsWith(QStringLiteral("Autostart is on")));

    r = setAutostart(false, entry, {});
    QVERIFY(r.ok);
    QCOMPARE(run.command(), QString());
    QCOMPARE(setAutostart(false, entry, {}).message, QStringLiteral("Autostart is already off."));
#else
    QTemporaryDir home;
    const QString entry = home.filePath(QStringLiteral("autostart/venbrook.desktop"));
    QVERIFY(autostartStatus(entry).ok);
    QCOMPARE(autostartStatus(entry).message, QStringLiteral("Autostart is off."));

    AutostartResult r = setAutostart(true, entry, QStringLiteral("venbrook"));
    QVERIFY2(r.ok, qPrintable(r.message));
    const QByteArray text = readFile(entry);
    QCOMPARE(text, autostartEntry(QStringLiteral("venbrook")));
    for (const char *line :
         {"[Desktop Entry]\n", "\nType=Application\n", "\nExec=venbrook\n", "\nName=Venbrook\n"})
        QVERIFY2(text.contains(line), line);
    QVERIFY(autostartStatus(entry).message.startsWith(QStringLiteral("Autostart is on")));
    QVERIFY(setAutostart(true, entry, QStringLiteral("venbrook")).ok); // again: same file

    // An entry the user's desktop hid counts as off.
    writeFile(entry, text + "Hidden = true\n");
    QVERIFY(autostartStatus(entry).message.startsWith(QStringLiteral("Autostart is off")));
    QVERIFY(!entryEnabled("[Desktop Entry]\nHidden=true\n"));
    QVERIFY(entryEnabled("[Desktop Entry]\nHidden=false\n"));

    r = setAutostart(false, entry, {});
    QVERIFY(r.ok);
    QVERIFY(!QFile::exists(entry));
    r = setAutostart(false, entry, {});
    QVERIFY(r.ok);
    QCOMPARE(r.message, QStringLiteral("Autostart is already off."));
#endif
}

void TestStartAndEnd::autostartFailureSaysWhy()
{
#ifdef Q_OS_WIN
    // Only the user's own hive is written, and nothing outside it.
    for (const QString &elsewhere :
         {QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\"
                         "Venbrook"),
          QStringLiteral("Venbrook")}) {
        const AutostartResult r = setAutostart(true, elsewhere, QStringLiteral("\"x.exe\""));
        QVERIFY(!r.ok);
        QVERIFY2(r.message.contains(QStringLiteral("HKEY_CURRENT_USER")), qPrintable(r.message));
        QVERIFY(!autostartStatus(elsewhere).ok);
    }
#else
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("autostart"));
    const QString entry = folder + QStringLiteral("/venbrook.desktop");
    QVERIFY(QDir().mkpath(folder));
    writeFile(entry, "old entry");
#ifdef Q_OS_UNIX
    if (geteuid() != 0) {
        // A folder that cannot be written: the old entry stays, and the reason is told.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        const AutostartResult r = setAutostart(true, entry, QStringLiteral("venbrook"));
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!r.ok);
        QVERIFY2(r.message.contains(QStringLiteral("Permission denied")), qPrintable(r.message));
        QCOMPARE(readFile(entry), QByteArray("old entry"));
    }
#endif
    {
        // A full disk mid-write: the old entry stays, and the system's reason is told.
        InjectedWriteFailure full(4);
        const AutostartResult r = setAutostart(true, entry, QStringLiteral("venbrook"));
        full.lift();
        QVERIFY(!r.ok);
        QVERIFY2(r.message.contains(InjectedWriteFailure::reason()), qPrintable(r.message));
        QCOMPARE(readFile(entry), QByteArray("old entry"));
    }
    // A folder in place of the entry cannot be removed as a file.
    QVERIFY(QFile::remove(entry));
    QVERIFY(QDir().mkpath(entry + QStringLiteral("/inside")));
    const AutostartResult r = setAutostart(false, entry, {});
    QVERIFY(!r.ok);
    QVERIFY2(r.message.startsWith(QStringLiteral("cannot remove ") + entry), qPrintable(r.message));
#endif
}

void TestStartAndEnd::launcherStartsExactlyThisProgram_data()
{
    QTest::addColumn<QString>("folder");
#ifdef Q_OS_WIN
    // What a Windows folder may be called and a command line could misread.
    QTest::newRow("blanks and a percent") << "a b %PATH% c";
    QTest::newRow("what cmd would run") << "x & copy nul injected & (y)";
#else
    QTest::newRow("line break") << "odd\nExec=touch injected #";
    QTest::newRow("carriage return") << "odd\rExec=touch injected #";
    QTest::newRow("tab, blank, quote, dollar") << "a\tb c \"d\" $e";
#endif
}

void TestStartAndEnd::launcherStartsExactlyThisProgram()
{
#ifdef Q_OS_WIN
    // The Run value's command line, started as Windows starts it at logon
    // (CreateProcess, no shell), runs exactly the program in that folder.
    QFETCH(QString, folder);
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkpath(folder));
    const QString program = home.filePath(folder + QStringLiteral("/venbrook.exe"));
    QVERIFY(QFile::copy(testHelperPath(), program));
    const TestRunKey run;
    const AutostartExec exec = autostartExec(program, QString());
    QVERIFY2(exec.refusal.isEmpty(), qPrintable(exec.refusal));
    QVERIFY(setAutostart(true, run.entry(), exec.exec).ok);

    // The helper standing in for the program says it ran.
    const QString ran = QDir::toNativeSeparators(home.filePath(QStringLiteral("ran")));
    QString commandLine =
        run.command() + QStringLiteral(" append \"") + ran + u'"' + QStringLiteral(" started");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    QVERIFY(CreateProcessW(nullptr, reinterpret_cast<LPWSTR>(commandLine.data()), nullptr, nullptr,
                           FALSE, 0, nullptr,
                           reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(home.path()).utf16()),
                           &startup, &process));
    WaitForSingleObject(process.hProcess, 20000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    QCOMPARE(readFile(ran), QByteArray("started\n"));
    QVERIFY(!QFile::exists(home.filePath(QStringLiteral("injected"))));
#else
    // GLib's launcher reads the entry as a desktop session does at login.
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    QVERIFY2(!gio.isEmpty(), "gio (libglib2.0-bin) is needed to launch the entry");
    QFETCH(QString, folder);
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkpath(folder));
    const QString program = home.filePath(folder + QStringLiteral("/venbrook"));
    const QString ran = home.filePath(QStringLiteral("ran"));
    QVERIFY(writeFile(program, "#!/bin/sh\nprintf '%s' \"$0\" > '" + ran.toUtf8() + "'\n"));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString entry = home.filePath(QStringLiteral("autostart/venbrook.desktop"));
    const AutostartExec exec = autostartExec(program, QString());
    QVERIFY2(exec.refusal.isEmpty(), qPrintable(exec.refusal));
    QVERIFY(setAutostart(true, entry, exec.exec).ok);
    QCOMPARE(readFile(entry).count("\nExec="), 1);

    QProcess launch;
    launch.setWorkingDirectory(home.path());
    launch.start(gio, {QStringLiteral("launch"), entry});
    QVERIFY(launch.waitForFinished(10000));
    QCOMPARE(launch.readAllStandardError(), QByteArray());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ran), 10000);
    QTRY_COMPARE(QString::fromUtf8(readFile(ran)), program);
    QVERIFY(!QFile::exists(home.filePath(QStringLiteral("injected"))));
#endif
}

void TestStartAndEnd::pathNoEntryCanNameIsRefused_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("refusal"); // %1: the program's path
#ifdef Q_OS_WIN
    // No folder holds a control character or a quote on Windows; a path
    // too long for the Run value is what Windows would not start.
    QTest::newRow("longer than a Run value")
        << QString(250, u'x')
        << "cannot turn autostart on: the path of this program, %1, is longer than the 260 "
           "characters Windows starts from a Run value, so it would never start; move Venbrook "
           "to a shorter folder";
#else
    const QString control =
        "cannot turn autostart on: the path of this program holds a control character, which a "
        "desktop entry cannot hold";
    QTest::newRow("control character") << "a\x01"
                                          "b"
                                       << control;
    QTest::newRow("delete character") << "a\x7f"
                                         "b"
                                      << control;
    QTest::newRow("percent")
        << "100%"
        << "cannot turn autostart on: the path of this program, %1, holds a '%', and desktop "
           "launchers (GLib's among them) refuse an entry whose program's path holds one, so it "
           "would never start; put venbrook on PATH or move it to a folder without '%'";
#endif
}

void TestStartAndEnd::pathNoEntryCanNameIsRefused()
{
    QFETCH(QString, folder);
    QFETCH(QString, refusal);
    QTemporaryDir home;
#ifdef Q_OS_WIN
    // The path alone decides: the program need not be there.
    const QString windowsProgram = home.filePath(folder + QStringLiteral("/venbrook.exe"));
    const AutostartExec refused = autostartExec(windowsProgram, QString());
    QCOMPARE(refused.refusal, refusal.arg(QDir::toNativeSeparators(windowsProgram)));
    QVERIFY(refused.exec.isEmpty());
    // Found on PATH or not, the Run value needs the whole path.
    QCOMPARE(autostartExec(windowsProgram, windowsProgram).refusal, refused.refusal);
#else
    QVERIFY(QDir(home.path()).mkpath(folder));
    const QString program = home.filePath(folder + QStringLiteral("/venbrook"));
    QVERIFY(writeFile(program, "#!/bin/sh\n"));
    const AutostartExec exec = autostartExec(program, QString());
    QCOMPARE(exec.refusal, refusal.contains(QStringLiteral("%1")) ? refusal.arg(program) : refusal);
    QVERIFY(exec.exec.isEmpty());
    // Found on PATH, the program is named by its name alone, which any launcher takes.
    QCOMPARE(autostartExec(program, program).exec, QStringLiteral("venbrook"));
    QVERIFY(autostartExec(program, program).refusal.isEmpty());
#endif
}

void TestStartAndEnd::quickStartOpensAShortcutThroughTheShell()
{
#ifndef Q_OS_WIN
    QSKIP("Shortcuts (.lnk) and the shell's open verb are Windows'; on Linux a command names "
          "a program");
#else
    // A shortcut to the helper, with arguments after it, as a quick-start
    // command names one: the system cannot start a .lnk as a program.
    QTemporaryDir dir;
    const QString shortcut = dir.filePath(QStringLiteral("helper shortcut.lnk"));
    QVERIFY(QFile::link(testHelperPath(), shortcut)); // a .lnk on Windows
    const QString ran = QDir::toNativeSeparators(dir.filePath(QStringLiteral("ran")));
    QCOMPARE(
        launchCommand(commandLineOf({QDir::toNativeSeparators(shortcut), QStringLiteral("append"),
                                     ran, QStringLiteral("opened")})),
        LaunchResult::Started);
    QTRY_COMPARE_WITH_TIMEOUT(readFile(ran), QByteArray("opened\n"), 20000);
#endif
}

void TestStartAndEnd::instanceKeyFollowsSettingsAndRuntimeFolders()
{
    QTemporaryDir dir;
    const QString runtime = dir.filePath(QStringLiteral("run"));
    const QString config = dir.filePath(QStringLiteral("config/venbrook"));
    const QString key = instanceBasePath(runtime, config);
    QVERIFY(key.startsWith(runtime + u'/'));
    QCOMPARE(instanceBasePath(runtime, config), key);
    QVERIFY(instanceBasePath(runtime, dir.filePath(QStringLiteral("other/venbrook"))) != key);
    QVERIFY(instanceBasePath(dir.filePath(QStringLiteral("run2")), config) != key);

    // Creating the folder, or naming it through a link, keeps the key.
    QVERIFY(QDir().mkpath(config));
    QCOMPARE(instanceBasePath(runtime, config), key);
#ifdef Q_OS_WIN
    // Letter case names no other folder on Windows (and QFile::link makes a
    // shortcut, no second name of a folder).
    QCOMPARE(instanceBasePath(runtime, config.toUpper()), key);
#else
    QVERIFY(
        QFile::link(dir.filePath(QStringLiteral("config")), dir.filePath(QStringLiteral("cfg"))));
    QCOMPARE(instanceBasePath(runtime, dir.filePath(QStringLiteral("cfg/venbrook"))), key);
#endif
    QCOMPARE(instanceBasePath(runtime, config + QStringLiteral("/")), key);

    // However long the settings folder's path, the socket's stays short.
    const QString deep = dir.filePath(QString(300, u'x') + QStringLiteral("/venbrook"));
    QVERIFY(instanceBasePath(runtime, deep).size() < runtime.size() + 40);
}

void TestStartAndEnd::secondStartHandsOver()
{
    QTemporaryDir runtime;
    const QString base = runtime.filePath(QStringLiteral("venbrook-test"));
    auto first = std::make_unique<SingleInstance>(base);
    QCOMPARE(first->claim(), SingleInstance::Role::First);
    QVERIFY(first->listen());
    QSignalSpy asked(first.get(), &SingleInstance::activationRequested);

    // The second start blocks on its answer; it runs on a thread of its own
    // while this one's event loop answers.
    SingleInstance::Role role = SingleInstance::Role::Unchecked;
    bool handedOver = false;
    QThread *second = QThread::create([&] {
        SingleInstance instance(base);
        role = instance.claim(2000);
        handedOver = role == SingleInstance::Role::Second && instance.handOver({}, 5000);
    });
    second->start();
    QTRY_VERIFY_WITH_TIMEOUT(second->isFinished(), 10000);
    delete second;
    QCOMPARE(role, SingleInstance::Role::Second);
    QVERIFY(handedOver);
    QCOMPARE(asked.count(), 1);

    // Once the first program has ended, its socket is gone (the lock file
    // stays, unlocked), and the next start is the first again.
#ifdef Q_OS_WIN
    {
        // A named pipe is no file: a client reaching it shows it is there.
        QLocalSocket probe;
        probe.connectToServer(first->socketPath());
        QVERIFY(probe.waitForConnected(2000));
    }
#else
    QVERIFY(QFile::exists(first->socketPath()));
#endif
    first.reset();
    QCOMPARE(QDir(runtime.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             QStringList{QStringLiteral("venbrook-test.lock")});
    SingleInstance next(base);
    QCOMPARE(next.claim(0), SingleInstance::Role::First);
}

void TestStartAndEnd::staleLockAndSocketAreTakenOver()
{
    QTemporaryDir runtime;
    const QString base = runtime.filePath(QStringLiteral("venbrook-test"));
    // Another process holds the lock (standing in for a program that hangs
    // before it listens): a start waits, then gives up saying so.
    QProcess holder;
    QVERIFY(startLockHolder(holder, base));
    {
        SingleInstance blocked(base);
        QCOMPARE(blocked.claim(300), SingleInstance::Role::NoAnswer);
        QVERIFY(blocked.error().contains(QStringLiteral("does not answer")));
    }
#ifdef Q_OS_UNIX
    // What a crash leaves: the lock file, and a socket file nobody listens on.
    // (A Windows pipe goes with the last process that holds it.)
    {
        QLocalServer crashed;
        QVERIFY(crashed.listen(base + QStringLiteral(".socket")));
        QVERIFY(QFile::rename(base + QStringLiteral(".socket"), base + QStringLiteral(".keep")));
    }
    QVERIFY(QFile::rename(base + QStringLiteral(".keep"), base + QStringLiteral(".socket")));
#endif
    // Killed, as a crash ends it: the system lets go of its lock.
    holder.kill();
    QVERIFY(holder.waitForFinished());

    SingleInstance next(base);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(next.claim(5000), SingleInstance::Role::First);
    QVERIFY2(timer.elapsed() < 2000, "waited for a program that is gone");
    QVERIFY2(next.listen(), qPrintable(next.error()));
}

void TestStartAndEnd::programEndingDuringHandOverLeavesTheStartFirst()
{
    // A program that is ending: it holds the lock and takes the connection,
    // then goes without answering. The new start runs instead.
    QTemporaryDir runtime;
    const QString base = runtime.filePath(QStringLiteral("venbrook-test"));
    QProcess holder;
    QVERIFY(startLockHolder(holder, base));
    QLocalServer ending;
    QVERIFY(ending.listen(SingleInstance(base).socketPath()));
    connect(&ending, &QLocalServer::newConnection, this, [&] {
        QLocalSocket *socket = ending.nextPendingConnection();
        ending.close();
        holder.kill();
        holder.waitForFinished();
        socket->abort();
    });

    SingleInstance::Role role = SingleInstance::Role::Unchecked;
    QThread *start = QThread::create([&] {
        SingleInstance instance(base);
        role = instance.claimOrHandOver();
    });
    start->start();
    QTRY_VERIFY_WITH_TIMEOUT(start->isFinished(), 15000);
    delete start;
    QCOMPARE(role, SingleInstance::Role::First);
}

void TestStartAndEnd::lockFileOfADeadProgramIsNoLock()
{
    // What QLockFile writes, naming a live process (this one, as when a dead
    // program's id has been given to another, which Wine does at once): only
    // a lock the system holds for a running program stops a start.
    QTemporaryDir runtime;
    const QString base = runtime.filePath(QStringLiteral("venbrook-test"));
    QVERIFY(writeFile(base + QStringLiteral(".lock"),
                      QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                          QCoreApplication::applicationName().toUtf8() + '\n' +
                          QSysInfo::machineHostName().toUtf8() + '\n'));
    SingleInstance start(base);
    QCOMPARE(start.claim(300), SingleInstance::Role::First);
    QVERIFY2(start.listen(), qPrintable(start.error()));
}

void TestStartAndEnd::unusableRuntimeFolderStartsUnchecked()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("file")), "not a folder");
    SingleInstance instance(dir.filePath(QStringLiteral("file/venbrook-test")));
    QCOMPARE(instance.claim(1000), SingleInstance::Role::Unchecked);
    QVERIFY(!instance.error().isEmpty());
    SingleInstance none{QString()};
    QCOMPARE(none.claim(0), SingleInstance::Role::Unchecked);
}

void TestStartAndEnd::noRuntimeFolderFallsBackToALockOfItsOwn()
{
#ifdef Q_OS_WIN
    QSKIP("Windows has no runtime folder: the lock is in the local application data");
#endif
    // Another user's /tmp/runtime-$USER (here a file in its place) leaves Qt
    // no runtime folder at all.
    QTemporaryDir tmp;
    QTemporaryDir config;
    const QByteArray oldTmp = qgetenv("TMPDIR");
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const QString user =
        QString::fromLocal8Bit(qgetenv("USER").isEmpty() ? "root" : qgetenv("USER"));
    QVERIFY(writeFile(tmp.filePath(QStringLiteral("runtime-") + user), "not a folder"));
    const QString base = instanceBasePath();
    qputenv("TMPDIR", oldTmp);
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
    qputenv("XDG_CONFIG_HOME", oldConfig);

    QVERIFY(!base.isEmpty());
    QVERIFY2(base.startsWith(config.path() + u'/'), qPrintable(base));
    SingleInstance first(base);
    QCOMPARE(first.claim(), SingleInstance::Role::First);
    QVERIFY2(first.listen(), qPrintable(first.error()));
    SingleInstance::Role role = SingleInstance::Role::Unchecked;
    QThread *second = QThread::create([&] {
        SingleInstance instance(base);
        role = instance.claimOrHandOver();
    });
    second->start();
    QTRY_VERIFY_WITH_TIMEOUT(second->isFinished(), 15000);
    delete second;
    QCOMPARE(role, SingleInstance::Role::Second);
}

namespace {

// A later start on a thread of its own, while this one's event loop answers.
SingleInstance::Role laterStart(const QString &base)
{
    SingleInstance::Role role = SingleInstance::Role::Unchecked;
    QThread *start = QThread::create([&] {
        SingleInstance instance(base);
        role = instance.claimOrHandOver();
    });
    start->start();
    if (!QTest::qWaitFor([&] { return start->isFinished(); }, 20000))
        return SingleInstance::Role::Unchecked;
    delete start;
    return role;
}

} // namespace

void TestStartAndEnd::clientsThatAskNothingAreDropped()
{
    QTemporaryDir runtime;
    const QString base = runtime.filePath(QStringLiteral("venbrook-test"));
    SingleInstance first(base);
    QCOMPARE(first.claim(), SingleInstance::Role::First);
    QVERIFY(first.listen());
    QSignalSpy asked(&first, &SingleInstance::activationRequested);

    // One that talks without end of line, and one that says nothing at all.
    QLocalSocket talker;
    talker.connectToServer(first.socketPath());
    QVERIFY(talker.waitForConnected(2000));
    QLocalSocket silent;
    silent.connectToServer(first.socketPath());
    QVERIFY(silent.waitForConnected(2000));
    const QByteArray chunk(64 * 1024, 'x');
    for (int i = 0; i < 64 && talker.state() == QLocalSocket::ConnectedState; ++i) {
        talker.write(chunk);
        QTest::qWait(5);
    }
    QTRY_COMPARE_WITH_TIMEOUT(talker.state(), QLocalSocket::UnconnectedState, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(silent.state(), QLocalSocket::UnconnectedState, 10000);
    QCOMPARE(asked.count(), 0);

    QCOMPARE(laterStart(base), SingleInstance::Role::Second);
    QCOMPARE(asked.count(), 1);
}

void TestStartAndEnd::manyIdleClientsLeaveTheProgramListening()
{
#ifndef Q_OS_UNIX
    QSKIP("The limit on open descriptors it exhausts (RLIMIT_NOFILE) is a Unix one; Windows "
          "pipes have none");
#else
    QTemporaryDir runtime;
    const QString base = runtime.filePath(QStringLiteral("venbrook-test"));
    SingleInstance first(base);
    QCOMPARE(first.claim(), SingleInstance::Role::First);
    QVERIFY(first.listen());

    // This process may open only a few more files; another one opens far
    // more connections than that and keeps them, saying nothing.
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &old), 0);
    // The limit bounds the numbers of new descriptors: room for 40 above the highest now.
    int highest = 0;
    for (const auto &fd : std::filesystem::directory_iterator("/proc/self/fd"))
        highest = std::max(highest, std::stoi(fd.path().filename().string()));
    int ready[2];
    QCOMPARE(pipe(ready), 0);
    const QByteArray socketPath = QFile::encodeName(first.socketPath());
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(ready[0]);
        rlimit all{old.rlim_max, old.rlim_max};
        setrlimit(RLIMIT_NOFILE, &all);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.constData(), sizeof(address.sun_path) - 1);
        int made = 0;
        for (; made < 400; ++made) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd < 0 ||
                ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
                break;
        }
        const char done = made == 400 ? 'y' : 'n';
        if (::write(ready[1], &done, 1) != 1)
            _exit(1);
        ::pause();
        _exit(0);
    }
    ::close(ready[1]);
    const rlimit few{rlim_t(highest + 40), old.rlim_max};
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &few), 0);
    fcntl(ready[0], F_SETFL, O_NONBLOCK);
    char done = 0;
    const bool finished = QTest::qWaitFor([&] { return ::read(ready[0], &done, 1) == 1; }, 30000);
    QTest::qWait(200);
    setrlimit(RLIMIT_NOFILE, &old);
    const SingleInstance::Role role = laterStart(base);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);

    QVERIFY(finished);
    QCOMPARE(done, 'y');
    QCOMPARE(role, SingleInstance::Role::Second);
#endif
}

void TestStartAndEnd::barXEndsProgramWithOnlyHiddenWindowsLeft()
{
    TempConfig config;
    WindowRegistry registry;
    registry.setHome<MainBar>();
    QSignalSpy ended(&registry, &WindowRegistry::lastWindowUnloaded);
    MainBar *bar = registry.show<MainBar>();
    registry.get<PlannerWindow>(); // re-created hidden, as the add-date window's "Add" does
    QVERIFY(!registry.isReachable(PlannerWindow::kId));
    QVERIFY(!registry.isReachable(2)); // the menu holder, never shown
    QVERIFY(registry.isReachable(MainBar::kId));

    bar->closeWindow();
    QVERIFY(!registry.isLoaded(PlannerWindow::kId));
    QTRY_COMPARE(ended.count(), 1);
}

void TestStartAndEnd::barXKeepsProgramWhileAWindowIsReachable()
{
    TempConfig config;
    WindowRegistry registry;
    registry.setHome<MainBar>();
    registry.minimizer()->setMode(Minimizer::Mode::Tray);
    QSignalSpy ended(&registry, &WindowRegistry::lastWindowUnloaded);
    MainBar *bar = registry.show<MainBar>();
    PlannerWindow *planner = registry.show<PlannerWindow>();
    QVERIFY(QTest::qWaitForWindowExposed(planner));
    registry.minimize(planner); // minimized is still reachable
    QVERIFY(registry.isReachable(PlannerWindow::kId));

    bar->closeWindow();
    QTest::qWait(20);
    QVERIFY(registry.isLoaded(PlannerWindow::kId));
    QCOMPARE(ended.count(), 0);
}

void TestStartAndEnd::bringForwardRestoresOrLoadsTheBar()
{
    TempConfig config;
    WindowRegistry registry;
    registry.setHome<MainBar>();
    registry.minimizer()->setMode(Minimizer::Mode::Tray);
    MainBar *bar = registry.show<MainBar>();
    QVERIFY(QTest::qWaitForWindowExposed(bar));
    registry.minimize(bar);
    QVERIFY(bar->isMinimized());
    QCOMPARE(MainBar::bringForward(registry), bar);
    QVERIFY(!bar->isMinimized());
    QVERIFY(registry.minimizer()->minimizedWindows().isEmpty());

    registry.hide<MainBar>();
    QCOMPARE(MainBar::bringForward(registry), bar);
    QVERIFY(bar->isVisible());

    // Closed while another window lives: loaded anew.
    registry.show<PlannerWindow>();
    registry.unload<MainBar>();
    MainBar *again = MainBar::bringForward(registry);
    QVERIFY(again && again != bar);
    QVERIFY(again->isVisible());
    QCOMPARE(registry.find<MainBar>(), again);
}

QTEST_MAIN(TestStartAndEnd)
#include "test_start_and_end.moc"
