#include "mainbar/launcher.h"

#include "quickstart/command_words.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

#ifdef Q_OS_WIN
#include <QDir>
#include <QProcess>
#include <QTimer>
#include <QWinEventNotifier>
#include <qt_windows.h>
#include <shellapi.h>
#else
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char **environ;
#endif

namespace venbrook {

namespace {

// Calls endedAtOnce while context lives; without a context, always.
struct Teller
{
    QPointer<QObject> context;
    bool hadContext = false;
    EndedAtOnce endedAtOnce;

    void tell(const QString &program, const ProgramEnd &end) const
    {
        if (endedAtOnce && (!hadContext || context))
            endedAtOnce(endedAtOnceText(program, end));
    }
};

#ifdef Q_OS_WIN

// The system keeps no dead child for a parent to collect; the handle alone
// tells when the program ended, and is let go after the first moments.
void watchFirstMoments(qint64 pid, const QString &program, Teller teller)
{
    HANDLE process =
        OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return;
    auto *ended = new QWinEventNotifier(process, QCoreApplication::instance());
    const auto done = [ended, process] {
        ended->setEnabled(false);
        ended->deleteLater();
        CloseHandle(process);
    };
    QObject::connect(ended, &QWinEventNotifier::activated, ended, [=] {
        DWORD code = 0;
        if (GetExitCodeProcess(process, &code) && code != 0)
            teller.tell(program, ProgramEnd{int(code), 0});
        done();
    });
    QTimer::singleShot(kEndedAtOnceWithin, ended, done);
}

// CreateProcess cannot start a shortcut or a document; Explorer's own verb
// can, as a double click on it would. What it opens may be a program that is
// running already, so nothing is watched.
LaunchResult openThroughShell(const QString &file, const QStringList &arguments)
{
    const QString native = QDir::toNativeSeparators(file);
    const QString parameters = commandLineOf(arguments);
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(
        nullptr, L"open", reinterpret_cast<const wchar_t *>(native.utf16()),
        parameters.isEmpty() ? nullptr : reinterpret_cast<const wchar_t *>(parameters.utf16()),
        nullptr, SW_SHOWNORMAL));
    // Above 32 is success, as ShellExecute's documentation has it.
    return result > 32 ? LaunchResult::Started : LaunchResult::Failed;
}

LaunchResult start(const QString &program, const QStringList &arguments, Teller teller)
{
    if (!runsAsProgram(program))
        return openThroughShell(program, arguments);
    qint64 pid = 0;
    if (!QProcess::startDetached(program, arguments, QString(), &pid))
        return LaunchResult::Failed;
    if (teller.endedAtOnce && QCoreApplication::instance())
        watchFirstMoments(pid, program, std::move(teller));
    return LaunchResult::Started;
}

#else

// How the program is started. A program must outlive Venbrook, so it cannot
// stay Venbrook's child for good, and a child that ends must be collected or
// it lingers as a zombie. So, as detached starts do, a short-lived watcher
// process is forked; it starts a session of its own and forks the program.
// The watcher tells Venbrook through a pipe whether the program could be
// executed, then waits for the program's first two seconds: if it ends in
// them the watcher collects it and reports how it ended; either way the
// watcher then exits, Venbrook collects the watcher, and a program still
// running is the system's to collect once it ends. Between fork and exec or
// _exit only async-signal-safe calls are made, as Venbrook has threads.
static_assert(kEndedAtOnceWithin.count() % 1000 == 0, "alarm() counts whole seconds");

// What the watcher reports, one write each (far below the pipe's atomic size).
struct Report
{
    enum Kind : int { ExecFailed = 1, Executed, Ended, StillRunning };
    int kind = 0;
    int value = 0; // errno for ExecFailed, the wait status for Ended
};

volatile sig_atomic_t g_watchTimeUp = 0;

void onWatchAlarm(int)
{
    g_watchTimeUp = 1;
}

void onChildEnded(int) {}

void report(int fd, Report::Kind kind, int value)
{
    const Report r{kind, value};
    while (write(fd, &r, sizeof r) < 0 && errno == EINTR) {
    }
}

[[noreturn]] void runWatcher(const char *path, char *const argv[], int reportFd)
{
    setsid();
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = onChildEnded;
    sigaction(SIGCHLD, &action, nullptr);
    action.sa_handler = onWatchAlarm;
    sigaction(SIGALRM, &action, nullptr);
    // Venbrook may have ended before the last report.
    action.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &action, nullptr);
    sigset_t waitedFor;
    sigemptyset(&waitedFor);
    sigaddset(&waitedFor, SIGCHLD);
    sigaddset(&waitedFor, SIGALRM);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &waitedFor, nullptr);

    int execPipe[2];
    if (pipe2(execPipe, O_CLOEXEC) != 0) {
        report(reportFd, Report::ExecFailed, errno);
        _exit(0);
    }
    const pid_t program = fork();
    if (program < 0) {
        report(reportFd, Report::ExecFailed, errno);
        _exit(0);
    }
    if (program == 0) {
        // The program starts as any other would: no blocked signals, and
        // SIGPIPE not ignored (exec resets the handlers, not an ignore).
        close(execPipe[0]);
        action.sa_handler = SIG_DFL;
        sigaction(SIGPIPE, &action, nullptr);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(path, argv, environ);
        const int error = errno;
        while (write(execPipe[1], &error, sizeof error) < 0 && errno == EINTR) {
        }
        _exit(127);
    }
    close(execPipe[1]);
    // The pipe closes unread when exec succeeds.
    int execError = 0;
    ssize_t got;
    while ((got = read(execPipe[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
    }
    if (got == sizeof execError) {
        waitpid(program, nullptr, 0);
        report(reportFd, Report::ExecFailed, execError);
        _exit(0);
    }
    report(reportFd, Report::Executed, 0);

    alarm(unsigned(kEndedAtOnceWithin.count() / 1000));
    for (;;) {
        int status = 0;
        if (waitpid(program, &status, WNOHANG) == program) {
            report(reportFd, Report::Ended, status);
            _exit(0);
        }
        if (g_watchTimeUp) {
            report(reportFd, Report::StillRunning, 0);
            _exit(0);
        }
        // Both signals stay blocked but here, so neither can slip by unseen.
        sigsuspend(&none);
    }
}

bool readReport(int fd, Report *r)
{
    ssize_t got;
    while ((got = read(fd, r, sizeof *r)) < 0 && errno == EINTR) {
    }
    return got == sizeof *r;
}

// The watcher exits right after its last report (or is gone already).
void collect(pid_t watcher)
{
    while (waitpid(watcher, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// Reads the watcher's last report, collects the watcher, and tells a
// program that ended with a failure.
void finishWatch(pid_t watcher, int reportFd, const QString &program, const Teller &teller)
{
    Report last;
    const bool got = readReport(reportFd, &last);
    close(reportFd);
    collect(watcher);
    if (!got || last.kind != Report::Ended)
        return;
    if (WIFEXITED(last.value) && WEXITSTATUS(last.value) != 0)
        teller.tell(program, ProgramEnd{WEXITSTATUS(last.value), 0});
    else if (WIFSIGNALED(last.value))
        teller.tell(program, ProgramEnd{0, WTERMSIG(last.value)});
}

// Waits, without holding up the event loop, for the watcher's last report.
void awaitLastReport(pid_t watcher, int reportFd, const QString &program, Teller teller)
{
    QObject *app = QCoreApplication::instance();
    if (!app) {
        // Nothing to hold up: wait here.
        finishWatch(watcher, reportFd, program, teller);
        return;
    }
    // Held by the application, so a window that went meanwhile still has
    // the watcher collected.
    auto *notifier = new QSocketNotifier(reportFd, QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [=] {
        notifier->setEnabled(false);
        notifier->deleteLater();
        finishWatch(watcher, reportFd, program, teller);
    });
}

LaunchResult start(const QString &program, const QStringList &arguments, Teller teller)
{
    // Found as a shell finds it: a name without a slash on the search path.
    const QString path = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return LaunchResult::Failed;
    // Everything the processes need is made before they are forked.
    const QByteArray pathBytes = QFile::encodeName(path);
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int reportPipe[2];
    if (pipe2(reportPipe, O_CLOEXEC) != 0)
        return LaunchResult::Failed;
    const pid_t watcher = fork();
    if (watcher == 0) {
        close(reportPipe[0]);
        runWatcher(pathBytes.constData(), argv.data(), reportPipe[1]);
    }
    close(reportPipe[1]);
    if (watcher < 0) {
        close(reportPipe[0]);
        return LaunchResult::Failed;
    }
    // Whether it could be executed is known at once, as a detached start knows it.
    Report first;
    if (!readReport(reportPipe[0], &first) || first.kind != Report::Executed) {
        close(reportPipe[0]);
        collect(watcher);
        return LaunchResult::Failed;
    }
    awaitLastReport(watcher, reportPipe[0], program, std::move(teller));
    return LaunchResult::Started;
}

#endif

} // namespace

bool runsAsProgram(const QString &program)
{
    const QString suffix = QFileInfo(program).suffix().toLower();
    return suffix.isEmpty() || suffix == u"exe" || suffix == u"com" || suffix == u"bat" ||
           suffix == u"cmd";
}

QString endedAtOnceText(const QString &program, const ProgramEnd &end)
{
    const QString name = QFileInfo(program).fileName();
    const QString how = end.signal != 0 ? QStringLiteral("signal %1").arg(end.signal)
                                        : QStringLiteral("exit status %1").arg(end.exitStatus);
    return QStringLiteral("%1 ended at once (%2)").arg(name.isEmpty() ? program : name, how);
}

LaunchResult launchCommand(const QString &commandLine, QObject *context, EndedAtOnce endedAtOnce)
{
    const CommandWords split = splitCommandLine(commandLine);
    if (!split.ok())
        return LaunchResult::Failed;
    QStringList parts = split.words;
    if (parts.isEmpty() || parts.first().isEmpty())
        return LaunchResult::EmptyCommand;
    const QString program = parts.takeFirst();
    return start(program, parts, Teller{context, context != nullptr, std::move(endedAtOnce)});
}

} // namespace venbrook
