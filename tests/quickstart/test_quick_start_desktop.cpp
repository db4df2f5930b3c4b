// The whole quick-start round on a real desktop, driven as a person would with
// the mouse and the keyboard: open the setup from the main bar's menu, type and
// save a command, close, then start it from the menu.

#include "mainbar/main_bar.h"
#include "quick_start_helpers.h"
#include "quickstart/quick_start_setup_window.h"
#include "shell/twips.h"
#include "support/test_support.h"
#include "support/x_probe.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <csignal>

using namespace venbrook;
using namespace venbrook::test;

class TestQuickStartDesktop : public QObject
{
    Q_OBJECT

private slots:
    void setUpSaveAndLaunchThroughWindows();
    void failedSaveIsToldAndFileKept();
    void cleanup();

private:
    QProcess m_program;
};

namespace {

// The screen rectangle of the visible window of pid with the given size, or a null rectangle.
QRect findWindow(qint64 pid, QSize size)
{
    const QStringList ids = visibleWindowsOf(pid);
    for (const QString &id : ids) {
        const QRect r = xGeometry(id);
        if (r.size() == size)
            return r;
    }
    return {};
}

// The same, waiting for the window to appear.
QRect waitForWindow(qint64 pid, QSize size)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        const QRect r = findWindow(pid, size);
        if (!r.isNull())
            return r;
        QTest::qWait(100);
    }
    return {};
}

// Clicks the middle of a control given in twips inside window.
void clickControl(const QRect &window, TwRect design)
{
    const QRect control = twRect(design).translated(window.topLeft());
    xdotool({"mousemove", "--sync", QString::number(control.center().x()),
             QString::number(control.center().y())});
    xdotool({"click", "1"});
}

const QSize kMainBar = twSize(MainBar::kWidthTw, MainBar::kHeightTw);
const QSize kSetup = twSize(QuickStartSetupWindow::kWidthTw, QuickStartSetupWindow::kHeightTw);

// Pops up the quick-start menu from the main bar and picks its item number
// (1: "Q.S. Setup", 2: slot 1, ...) with the keyboard.
bool pickQuickStartItem(qint64 pid, int item)
{
    const QRect bar = waitForWindow(pid, kMainBar);
    if (bar.isNull())
        return false;
    const int before = static_cast<int>(visibleWindowsOf(pid).size());
    clickControl(bar, MainBar::kQuickStartTw);
    // The popup is one more visible window.
    if (!QTest::qWaitFor([&] { return visibleWindowsOf(pid).size() > before; }, 10000))
        return false;
    QStringList keys{"key", "--delay", "100"};
    for (int i = 0; i < item; ++i)
        keys << "Down";
    keys << "Return";
    xdotool(keys);
    return true;
}

// The visible window of pid titled exactly title and of none of the sizes
// given, or the empty text.
QString windowTitled(qint64 pid, const QString &title, const QList<QSize> &notSizes)
{
    for (const QString &id : visibleWindowsOf(pid)) {
        if (xdotool({"getwindowname", id}) != title)
            continue;
        if (!notSizes.contains(xGeometry(id).size()))
            return id;
    }
    return {};
}

} // namespace

void TestQuickStartDesktop::cleanup()
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.terminate();
        if (!m_program.waitForFinished(5000))
            m_program.kill();
        m_program.waitForFinished(5000);
    }
}

void TestQuickStartDesktop::setUpSaveAndLaunchThroughWindows()
{
    TempConfig config;
    QTemporaryDir tmp;
    const QString launched = tmp.filePath("launched");
    const QString command = tmp.filePath("make-file.sh");
    writeProgram(command, launched);

    m_program.setProgram(qEnvironmentVariable("VENBROOK_BUILD_DIR") + "/venbrook");
    m_program.start();
    QVERIFY(m_program.waitForStarted());
    const qint64 pid = m_program.processId();

    QVERIFY(pickQuickStartItem(pid, 1));
    const QRect setup = waitForWindow(pid, kSetup);
    QVERIFY(!setup.isNull());
    QTRY_VERIFY(findWindow(pid, kMainBar).isNull());

    // The first slot's box has the focus when the window opens.
    xdotool({"type", "--delay", "20", command});
    clickControl(setup, QuickStartSetupWindow::kSaveTw);
    const QByteArray saved = "[QS]\r\nQS1=" + command.toUtf8() + "\r\nQS2=\r\nQS3=\r\nQS4=\r\n";
    QTRY_COMPARE(config.settingsBytes(), saved);

    clickControl(setup, QuickStartSetupWindow::kCloseTw);
    QVERIFY(!waitForWindow(pid, kMainBar).isNull());
    QVERIFY(!QFile::exists(launched));
    QVERIFY(pickQuickStartItem(pid, 2));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(launched), 10000);
    QCOMPARE(config.settingsBytes(), saved);
    QCOMPARE(m_program.state(), QProcess::Running);
}

void TestQuickStartDesktop::failedSaveIsToldAndFileKept()
{
    TempConfig config;
    const QByteArray old = "[QS]\r\nQS1=keep\r\nQS1N=Keep\r\n";
    QVERIFY(config.writeSettings(old));

    // The program's writes to files fail past a few bytes, as on a full disk.
    const qint64 limit = old.size() / 2;
    m_program.setChildProcessModifier([limit] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small{};
        getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = rlim_t(limit);
        setrlimit(RLIMIT_FSIZE, &small);
    });
    m_program.setProgram(qEnvironmentVariable("VENBROOK_BUILD_DIR") + "/venbrook");
    m_program.start();
    QVERIFY(m_program.waitForStarted());
    const qint64 pid = m_program.processId();

    QVERIFY(pickQuickStartItem(pid, 1));
    const QRect setup = waitForWindow(pid, kSetup);
    QVERIFY(!setup.isNull());
    QTRY_VERIFY(findWindow(pid, kMainBar).isNull());
    clickControl(setup, QuickStartSetupWindow::kSaveTw);

    // A message window of the program's own, over the setup window.
    QString message;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     message = windowTitled(pid, QStringLiteral("Venbrook"), {kSetup, kMainBar});
                     return !message.isEmpty();
                 },
                 10000),
             "no message told that the save failed");
    QCOMPARE(config.settingsBytes(), old);

    // Once read and closed, the setup window is still there with its commands.
    xdotool({"key", "--window", message, "Return"});
    QTRY_VERIFY_WITH_TIMEOUT(
        windowTitled(pid, QStringLiteral("Venbrook"), {kSetup, kMainBar}).isEmpty(), 10000);
    QVERIFY(!findWindow(pid, kSetup).isNull());
    QCOMPARE(config.settingsBytes(), old);
    QCOMPARE(m_program.state(), QProcess::Running);
}

QTEST_MAIN(TestQuickStartDesktop)
#include "test_quick_start_desktop.moc"
