// How the program starts and ends, without a screen: the command line, the
// window system it picks, the autostart entry, the single running instance and
// its hand-over, and the rule that ends a program with nothing reachable left.
// The built program itself is run for the command line.

#include "app/autostart.h"
#include "app/command_line.h"
#include "app/platform.h"
#include "app/single_instance.h"
#include "mainbar/main_bar.h"
#include "planner/planner_window.h"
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

#include <csignal>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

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
    p.start(QDir(qEnvironmentVariable("VENBROOK_BUILD_DIR")).filePath(QStringLiteral("venbrook")),
            args);
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

} // namespace

class TestStartAndEnd : public QObject
{
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
    void programCommandLine_data();
    void programCommandLine();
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

    void instanceKeyFollowsSettingsAndRuntimeFolders();
    void secondStartHandsOver();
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

void TestStartAndEnd::autostartThroughProgram()
{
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
}

void TestStartAndEnd::autostartOnOffAndStatus()
{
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
}

void TestStartAndEnd::autostartFailureSaysWhy()
{
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("autostart"));
    const QString entry = folder + QStringLiteral("/venbrook.desktop");
    QVERIFY(QDir().mkpath(folder));
    writeFile(entry, "old entry");
    if (geteuid() != 0) {
        // A folder that cannot be written: the old entry stays, and the reason is told.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        const AutostartResult r = setAutostart(true, entry, QStringLiteral("venbrook"));
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!r.ok);
        QVERIFY2(r.message.contains(QStringLiteral("Permission denied")), qPrintable(r.message));
        QCOMPARE(readFile(entry), QByteArray("old entry"));
    }
    {
        // A full disk mid-write: the old entry stays, and the system's reason is told.
        venbrook::test::FileSizeLimit limit(4);
        QVERIFY(limit.isSet());
        const AutostartResult r = setAutostart(true, entry, QStringLiteral("venbrook"));
        limit.restore();
        QVERIFY(!r.ok);
        QVERIFY2(r.message.contains(QStringLiteral("File too large")), qPrintable(r.message));
        QCOMPARE(readFile(entry), QByteArray("old entry"));
    }
    // A folder in place of the entry cannot be removed as a file.
    QVERIFY(QFile::remove(entry));
    QVERIFY(QDir().mkpath(entry + QStringLiteral("/inside")));
    const AutostartResult r = setAutostart(false, entry, {});
    QVERIFY(!r.ok);
    QVERIFY2(r.message.startsWith(QStringLiteral("cannot remove ") + entry), qPrintable(r.message));
}

void TestStartAndEnd::launcherStartsExactlyThisProgram_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("line break") << "odd\nExec=touch injected #";
    QTest::newRow("carriage return") << "odd\rExec=touch injected #";
    QTest::newRow("tab, blank, quote, dollar") << "a\tb c \"d\" $e";
}

void TestStartAndEnd::launcherStartsExactlyThisProgram()
{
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
}

void TestStartAndEnd::pathNoEntryCanNameIsRefused_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("refusal"); // %1: the program's path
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
}

void TestStartAndEnd::pathNoEntryCanNameIsRefused()
{
    QFETCH(QString, folder);
    QFETCH(QString, refusal);
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkpath(folder));
    const QString program = home.filePath(folder + QStringLiteral("/venbrook"));
    QVERIFY(writeFile(program, "#!/bin/sh\n"));
    const AutostartExec exec = autostartExec(program, QString());
    QCOMPARE(exec.refusal, refusal.contains(QStringLiteral("%1")) ? refusal.arg(program) : refusal);
    QVERIFY(exec.exec.isEmpty());
    // Found on PATH, the program is named by its name alone, which any launcher takes.
    QCOMPARE(autostartExec(program, program).exec, QStringLiteral("venbrook"));
    QVERIFY(autostartExec(program, program).refusal.isEmpty());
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
    QVERIFY(
        QFile::link(dir.filePath(QStringLiteral("config")), dir.filePath(QStringLiteral("cfg"))));
    QCOMPARE(instanceBasePath(runtime, dir.filePath(QStringLiteral("cfg/venbrook"))), key);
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
    QVERIFY(QFile::exists(first->socketPath()));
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
    // Another process holds the lock (flock(1) standing in for a program that
    // hangs before it listens): a start waits, then gives up saying so.
    QProcess holder;
    holder.start(QStringLiteral("flock"),
                 {QStringLiteral("-o"), base + QStringLiteral(".lock"), QStringLiteral("sh"),
                  QStringLiteral("-c"), QStringLiteral("echo locked; exec sleep 60")});
    QVERIFY(holder.waitForReadyRead(10000)); // it holds the lock now
    {
        SingleInstance blocked(base);
        QCOMPARE(blocked.claim(300), SingleInstance::Role::NoAnswer);
        QVERIFY(blocked.error().contains(QStringLiteral("does not answer")));
    }
    // What a crash leaves: the lock file, and a socket file nobody listens on.
    {
        QLocalServer crashed;
        QVERIFY(crashed.listen(base + QStringLiteral(".socket")));
        QVERIFY(QFile::rename(base + QStringLiteral(".socket"), base + QStringLiteral(".keep")));
    }
    QVERIFY(QFile::rename(base + QStringLiteral(".keep"), base + QStringLiteral(".socket")));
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
    holder.start(QStringLiteral("flock"),
                 {QStringLiteral("-o"), base + QStringLiteral(".lock"), QStringLiteral("sh"),
                  QStringLiteral("-c"), QStringLiteral("echo locked; exec sleep 60")});
    QVERIFY(holder.waitForReadyRead(10000));
    QLocalServer ending;
    QVERIFY(ending.listen(base + QStringLiteral(".socket")));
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
