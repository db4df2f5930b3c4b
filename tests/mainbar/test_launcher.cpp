// Starting a quick-start program: it runs on its own, outliving whatever
// started it; one that ends at once with a failure is told; and nothing it
// leaves behind lingers as a zombie of this process.

#include "mainbar/launcher.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <unistd.h>

using namespace venbrook;

Q_DECLARE_METATYPE(venbrook::LaunchResult)

namespace {

// This process's children as /proc lists them, each with its state letter
// ("Z" for a zombie).
QStringList childrenOfThisProcess()
{
    QStringList out;
    const QString me = QString::number(getpid());
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &pid : pids) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (name) state ppid ...: the name may hold blanks, so read after its ")".
        const QByteArray line = stat.readAll();
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1 && rest[1] == me.toLatin1())
            out << pid + u':' + QString::fromLatin1(rest[0]);
    }
    return out;
}

// The state letter of process pid, or empty when there is none.
QString stateOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    return QString::fromLatin1(line.mid(line.lastIndexOf(')') + 2, 1));
}

qint64 pidIn(const QString &file)
{
    return test::readFile(file).trimmed().toLongLong();
}

// Quoted for the command line, as the quick-start setup stores a path.
QString quoted(const QString &path)
{
    return u'\'' + path + u'\'';
}

} // namespace

class TestLauncher : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void endedAtOnce_data();
    void endedAtOnce();
    void runsOnAfterItsStarterIsGone();
    void failureAfterTheFirstMomentsIsNotTold();
    void programThatCannotStart_data();
    void programThatCannotStart();

private:
    QList<qint64> m_toKill;
};

void TestLauncher::cleanup()
{
    for (const qint64 pid : std::as_const(m_toKill))
        ::kill(pid_t(pid), SIGKILL);
    m_toKill.clear();
}

void TestLauncher::endedAtOnce_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("told"); // empty: nothing
    QTest::newRow("failure status") << "exit 1"
                                    << "sh ended at once (exit status 1)";
    QTest::newRow("another status") << "exit 42"
                                    << "sh ended at once (exit status 42)";
    QTest::newRow("a signal") << "kill -9 $$"
                              << "sh ended at once (signal 9)";
    QTest::newRow("success is no news") << "exit 0" << QString();
}

void TestLauncher::endedAtOnce()
{
    QFETCH(QString, script);
    QFETCH(QString, told);
    QTemporaryDir tmp;
    const QString pidFile = tmp.filePath(QStringLiteral("pid"));
    QObject context;
    QStringList heard;
    const QString command = QStringLiteral("sh -c 'echo $$ > %1; %2'").arg(quoted(pidFile), script);
    QCOMPARE(launchCommand(command, &context, [&](const QString &text) { heard << text; }),
             LaunchResult::Started);
    // Once nothing of the start is left as this process's child, all that
    // will be told has been.
    QTRY_VERIFY_WITH_TIMEOUT(childrenOfThisProcess().isEmpty(), 10000);
    QCOMPARE(heard, told.isEmpty() ? QStringList() : QStringList{told});
    // The program itself was collected too: it is gone, not a zombie.
    const qint64 pid = pidIn(pidFile);
    QVERIFY(pid > 0);
    QCOMPARE(stateOf(pid), QString());
}

void TestLauncher::runsOnAfterItsStarterIsGone()
{
    QTemporaryDir tmp;
    const QString pidFile = tmp.filePath(QStringLiteral("pid"));
    auto context = std::make_unique<QObject>();
    QStringList heard;
    const QString command =
        QStringLiteral("sh -c 'echo $$ > %1; exec sleep 30'").arg(quoted(pidFile));
    QCOMPARE(launchCommand(command, context.get(), [&](const QString &text) { heard << text; }),
             LaunchResult::Started);
    context.reset();
    QTRY_VERIFY(pidIn(pidFile) > 0);
    const qint64 pid = pidIn(pidFile);
    m_toKill << pid;

    // Past the first moments: what watched them is gone and collected.
    QTRY_VERIFY_WITH_TIMEOUT(childrenOfThisProcess().isEmpty(), 10000);
    QTest::qWait(int(kEndedAtOnceWithin.count()) / 4);
    // The program runs on, belonging neither to this process nor to its
    // session, so neither this process ending nor Ctrl+C in its terminal ends it.
    const QString state = stateOf(pid);
    QVERIFY2(!state.isEmpty() && state != QStringLiteral("Z"), qPrintable(state));
    QVERIFY(getppid() != pid_t(pid));
    QVERIFY(getsid(pid_t(pid)) != getsid(0));
    QVERIFY(heard.isEmpty());
}

void TestLauncher::failureAfterTheFirstMomentsIsNotTold()
{
    QTemporaryDir tmp;
    const QString doneFile = tmp.filePath(QStringLiteral("done"));
    QObject context;
    QStringList heard;
    const int later = int(kEndedAtOnceWithin.count()) / 1000 + 1;
    const QString command =
        QStringLiteral("sh -c 'sleep %1; : > %2; exit 1'").arg(later).arg(quoted(doneFile));
    QCOMPARE(launchCommand(command, &context, [&](const QString &text) { heard << text; }),
             LaunchResult::Started);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(doneFile), 10000);
    QTest::qWait(200);
    QVERIFY(heard.isEmpty());
    QVERIFY(childrenOfThisProcess().isEmpty());
}

void TestLauncher::programThatCannotStart_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<LaunchResult>("result");
    QTest::newRow("blank") << "   " << LaunchResult::EmptyCommand;
    QTest::newRow("no such program on the path")
        << "venbrook-no-such-program --flag" << LaunchResult::Failed;
    QTest::newRow("no such file") << "/no/such/venbrook-program" << LaunchResult::Failed;
    QTest::newRow("not executable") << "NOT_EXECUTABLE" << LaunchResult::Failed;
    QTest::newRow("a quote never closed") << "sh -c 'exit 0" << LaunchResult::Failed;
}

void TestLauncher::programThatCannotStart()
{
    QFETCH(QString, command);
    QFETCH(LaunchResult, result);
    QTemporaryDir tmp;
    const QString plainFile = tmp.filePath(QStringLiteral("notes.txt"));
    QVERIFY(test::writeFile(plainFile, "#!/bin/sh\n"));
    command.replace(QStringLiteral("NOT_EXECUTABLE"), plainFile);
    QObject context;
    QStringList heard;
    QCOMPARE(launchCommand(command, &context, [&](const QString &text) { heard << text; }), result);
    // Failing to start leaves nothing behind and tells nothing later.
    QCOMPARE(childrenOfThisProcess(), QStringList());
    QTest::qWait(100);
    QVERIFY(heard.isEmpty());
}

QTEST_GUILESS_MAIN(TestLauncher)
#include "test_launcher.moc"
