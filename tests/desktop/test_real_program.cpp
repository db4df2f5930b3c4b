// The built program on a real desktop (Xvfb with openbox), driven from outside
// with xdotool as a person would: the bar comes up centred and above the
// others, follows every drag exactly, minimizes and comes back, and "X" ends it.

#include "mainbar/main_bar.h"
#include "shell/twips.h"
#include "shell/window_registry.h"
#include "support/test_support.h"
#include "support/x_probe.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <optional>

using namespace venbrook;
using namespace venbrook::test;

namespace {

// The bar's layout in pixels, from its design in twips.
const QSize kBarSize = twSize(MainBar::kWidthTw, MainBar::kHeightTw);
const QPoint kOnTitleStrip(40, 12); // clear of the corner labels
const QPoint kMinimizeLabel = twRect(MainBar::kMinimizeTw).center();
const QPoint kCloseLabel = twRect(MainBar::kCloseTw).center();
const QPoint kOptionsLabel = twRect(MainBar::kOptionsTw).center();

// Polls a condition of the X server, which sends no signal we could wait on.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(25);
    }
    return true;
}

// Whether the window is mapped and shown; nothing when xwininfo failed.
std::optional<bool> viewable(const QString &window)
{
    const std::optional<QString> info = probe(QStringLiteral("xwininfo"), {"-id", window});
    if (!info || !info->contains(QStringLiteral("Map State:")))
        return std::nullopt;
    return info->contains(QStringLiteral("IsViewable"));
}

// The window manager's list of managed windows, which taskbars show.
bool inClientList(const QString &window)
{
    const QString list =
        probe(QStringLiteral("xprop"), {"-root", "_NET_CLIENT_LIST"}).value_or(QString());
    return list.contains(QStringLiteral("0x%1").arg(window.toULongLong(), 0, 16));
}

// Clicks a point of the screen. Handles none of this process's events
// meanwhile, so that the end of the program is left for waitForFinished().
void clickOn(QPoint at, int button = 1)
{
    xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click",
             QString::number(button)});
}

// A running Venbrook with its own settings folder.
class Venbrook
{
public:
    Venbrook()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(m_config.path());
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(QDir(qEnvironmentVariable("VENBROOK_BUILD_DIR")).filePath("venbrook"));
    }
    ~Venbrook()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool started() { return m_process.waitForStarted(10000); }
    qint64 pid() const { return m_process.processId(); }
    QProcess &process() { return m_process; }

    // The main bar's window, once it is on the screen.
    QString bar()
    {
        QString found;
        waitFor([&] {
            for (const QString &w : visibleWindowsOf(pid()))
                if (xGeometry(w).size() == kBarSize)
                    found = w;
            return !found.isEmpty();
        });
        return found;
    }

private:
    QTemporaryDir m_config;
    QProcess m_process;
};

} // namespace

class TestRealProgram : public QObject
{
    Q_OBJECT

private slots:
    void barComesUpCentredAndAbove();
    void firstStartWearsTheShippedSkin();
    void twentyDragsFollowThePointerExactly();
    void minimizedBarGetsTaskbarEntryAndComesBack();
    void minimizedBarComesBackFromTray();
    void closeEndsProgram();
};

void TestRealProgram::barComesUpCentredAndAbove()
{
    Venbrook app;
    QVERIFY(app.started());
    const QString bar = app.bar();
    QVERIFY2(!bar.isEmpty(), "the main bar did not come up");
    const QStringList screen = xdotool({"getdisplaygeometry"}).split(u' ');
    const QSize screenSize(screen.value(0).toInt(), screen.value(1).trimmed().toInt());
    const QRect g = xGeometry(bar);
    QVERIFY2(qAbs(g.x() - (screenSize.width() - g.width()) / 2) <= 1,
             qPrintable(QString::number(g.x())));
    QVERIFY2(qAbs(g.y() - (screenSize.height() - g.height()) / 2) <= 1,
             qPrintable(QString::number(g.y())));
    QVERIFY(waitFor([&] { return hasWmState(bar, "_NET_WM_STATE_ABOVE") == true; }));
    QCOMPARE(xProperty(bar, "WM_NAME").value_or(QString()).section(u'"', 1, 1),
             QStringLiteral("Venbrook"));
    // A tool window: no taskbar entry while it is up.
    QVERIFY(xProperty(bar, "_NET_WM_WINDOW_TYPE").value_or(QString()).contains("UTILITY"));
}

void TestRealProgram::firstStartWearsTheShippedSkin()
{
    // Where the bar's controls lie, from a bar of this build (never shown):
    // everywhere else the skin's picture is what the screen shows.
    TempConfig config;
    WindowRegistry registry;
    QList<QRect> controls;
    const QList<QWidget *> children =
        registry.get<MainBar>()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (const QWidget *control : children) {
        if (!control->isHidden())
            controls << control->geometry();
    }
    QVERIFY(controls.size() >= 6);
    registry.unload<MainBar>();
    const QString bitmap =
        QDir(qEnvironmentVariable("VENBROOK_BUILD_DIR")).filePath("assets/skins/brook/main.bmp");
    const QImage skin = QImage(bitmap).convertToFormat(QImage::Format_RGB32);
    QVERIFY2(skin.size() == kBarSize, qPrintable(bitmap));

    Venbrook app; // a fresh settings folder: no settings file at all
    QVERIFY(app.started());
    const QString bar = app.bar();
    QVERIFY2(!bar.isEmpty(), "the main bar did not come up");
    int compared = 0;
    QString mismatch;
    const bool shown = waitFor([&] {
        const QRect at = xGeometry(bar);
        const QImage screen = QGuiApplication::primaryScreen()
                                  ->grabWindow(0, at.x(), at.y(), at.width(), at.height())
                                  .toImage()
                                  .convertToFormat(QImage::Format_RGB32);
        compared = 0;
        mismatch.clear();
        for (int y = 0; y < skin.height() && mismatch.isEmpty(); ++y) {
            for (int x = 0; x < skin.width(); ++x) {
                const QPoint p(x, y);
                if (std::any_of(controls.cbegin(), controls.cend(),
                                [p](const QRect &r) { return r.contains(p); }))
                    continue;
                ++compared;
                if (screen.pixel(p) != skin.pixel(p)) {
                    mismatch =
                        QStringLiteral("(%1,%2): %3 on the screen, %4 in the skin")
                            .arg(x)
                            .arg(y)
                            .arg(QColor(screen.pixel(p)).name(), QColor(skin.pixel(p)).name());
                    break;
                }
            }
        }
        return mismatch.isEmpty();
    });
    QVERIFY2(shown, qPrintable(mismatch));
    // The picture around the controls: most of the bar.
    QVERIFY2(compared > kBarSize.width() * kBarSize.height() / 3,
             qPrintable(QString::number(compared)));
}

void TestRealProgram::twentyDragsFollowThePointerExactly()
{
    Venbrook app;
    QVERIFY(app.started());
    const QString bar = app.bar();
    QVERIFY(!bar.isEmpty());

    // Large and tiny moves, with the left and the right button; a tiny one
    // makes the next press land where the last one was, as a double click does.
    const QList<QPoint> travels{{120, -80}, {-3, 2},     {-200, 150}, {2, 1},     {60, 60},
                                {-1, -1},   {250, -40},  {-90, 0},    {0, 75},    {-130, -130},
                                {4, -3},    {170, 90},   {-70, 20},   {30, -160}, {-2, 2},
                                {110, 110}, {-240, -30}, {15, 5},     {-5, -15},  {80, -45}};
    QPoint at = xGeometry(bar).topLeft();
    for (int i = 0; i < travels.size(); ++i) {
        const QPoint press = at + kOnTitleStrip;
        const QPoint release = press + travels[i];
        const QPoint halfway = press + travels[i] / 2;
        const QString button = i % 3 == 2 ? QStringLiteral("3") : QStringLiteral("1");
        xdotool({"mousemove", QString::number(press.x()), QString::number(press.y()), "mousedown",
                 button, "mousemove", QString::number(halfway.x()), QString::number(halfway.y()),
                 "mousemove", QString::number(release.x()), QString::number(release.y()), "mouseup",
                 button});
        const QPoint expected = at + travels[i];
        QVERIFY2(waitFor([&] { return xGeometry(bar).topLeft() == expected; }, 5000),
                 qPrintable(QStringLiteral("drag %1 by (%2,%3): expected (%4,%5), bar at (%6,%7)")
                                .arg(i + 1)
                                .arg(travels[i].x())
                                .arg(travels[i].y())
                                .arg(expected.x())
                                .arg(expected.y())
                                .arg(xGeometry(bar).x())
                                .arg(xGeometry(bar).y())));
        at = expected;
    }

    // The click after the last drag works as usual: "Options" opens its menu.
    const int before = visibleWindowsOf(app.pid()).size();
    clickOn(at + kOptionsLabel);
    QVERIFY(waitFor([&] { return visibleWindowsOf(app.pid()).size() > before; }));
    xdotool({"key", "Escape"});
    QVERIFY(waitFor([&] { return visibleWindowsOf(app.pid()).size() == before; }));
    QCOMPARE(xGeometry(bar).topLeft(), at);
}

void TestRealProgram::minimizedBarGetsTaskbarEntryAndComesBack()
{
    // Plain openbox has no tray: the minimized bar is listed like any window.
    Venbrook app;
    QVERIFY(app.started());
    const QString bar = app.bar();
    QVERIFY(!bar.isEmpty());
    const QPoint at = xGeometry(bar).topLeft();

    clickOn(at + kMinimizeLabel);
    QVERIFY(waitFor([&] { return hasWmState(bar, "_NET_WM_STATE_HIDDEN") == true; }));
    QVERIFY(waitFor([&] { return viewable(bar) == false; }));
    QVERIFY(xProperty(bar, "WM_STATE").value_or(QString()).contains("Iconic"));
    const std::optional<QString> type = xProperty(bar, "_NET_WM_WINDOW_TYPE");
    QVERIFY2(type, "xprop could not read the window type");
    QVERIFY2(!type->contains(QStringLiteral("UTILITY")), qPrintable(*type));
    QVERIFY(xProperty(bar, "WM_TRANSIENT_FOR").value_or(QString()).contains("not found"));
    QVERIFY(inClientList(bar));
    QCOMPARE(xProperty(bar, "WM_NAME").value_or(QString()).section(u'"', 1, 1),
             QStringLiteral("Venbrook"));

    // What a taskbar does on a click: ask the window manager to activate it.
    xdotool({"windowactivate", bar});
    QVERIFY(waitFor(
        [&] { return viewable(bar) == true && hasWmState(bar, "_NET_WM_STATE_HIDDEN") == false; }));
    // Back to a tool window without a taskbar entry, still above, where it was.
    QVERIFY(waitFor([&] {
        return viewable(bar) == true &&
               xProperty(bar, "_NET_WM_WINDOW_TYPE").value_or(QString()).contains("UTILITY");
    }));
    QVERIFY(waitFor([&] { return hasWmState(bar, "_NET_WM_STATE_ABOVE") == true; }));
    QCOMPARE(xGeometry(bar).topLeft(), at);

    // And it works: a drag still moves it.
    const QPoint press = at + kOnTitleStrip;
    xdotool({"mousemove", QString::number(press.x()), QString::number(press.y()), "mousedown", "1",
             "mousemove", QString::number(press.x() + 30), QString::number(press.y() + 20),
             "mouseup", "1"});
    QVERIFY(waitFor([&] { return xGeometry(bar).topLeft() == at + QPoint(30, 20); }, 5000));
}

void TestRealProgram::minimizedBarComesBackFromTray()
{
    QProcess trayer;
    trayer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    trayer.start(QStringLiteral("trayer"), {"--edge", "top", "--align", "right", "--widthtype",
                                            "pixel", "--width", "120", "--height", "32"});
    // The test set-up installs trayer: without it this test cannot show anything.
    QVERIFY2(trayer.waitForStarted(5000), "trayer is not installed (scripts/setup.sh installs it)");
    auto stopTrayer = qScopeGuard([&] {
        trayer.kill();
        trayer.waitForFinished(5000);
    });
    QVERIFY(waitFor([] {
        return !xdotool({"search", "--onlyvisible", "--class", "trayer"}).isEmpty();
    }));

    Venbrook app;
    QVERIFY(app.started());
    const QString bar = app.bar();
    QVERIFY(!bar.isEmpty());
    const QPoint at = xGeometry(bar).topLeft();

    auto trayIcon = [&] {
        QString icon;
        for (const QString &w : visibleWindowsOf(app.pid()))
            if (w != bar && xGeometry(w).width() <= 64)
                icon = w;
        return icon;
    };

    // Minimized into the tray: no taskbar entry, an icon in the tray instead.
    clickOn(at + kMinimizeLabel);
    QVERIFY(waitFor([&] { return viewable(bar) == false; }));
    QVERIFY(xProperty(bar, "_NET_WM_WINDOW_TYPE").value_or(QString()).contains("UTILITY"));
    QString icon;
    QVERIFY(waitFor([&] { return !(icon = trayIcon()).isEmpty(); }));

    // Its menu lists the bar; choosing the item restores it.
    const int before = visibleWindowsOf(app.pid()).size();
    const QRect iconAt = xGeometry(icon);
    clickOn(iconAt.center(), 3);
    QString menu;
    QVERIFY(waitFor([&] {
        for (const QString &w : visibleWindowsOf(app.pid()))
            if (w != icon && xGeometry(w).width() > 64)
                menu = w;
        return visibleWindowsOf(app.pid()).size() > before && !menu.isEmpty();
    }));
    clickOn(xGeometry(menu).topLeft() + QPoint(20, 10));
    QVERIFY(waitFor(
        [&] { return viewable(bar) == true && hasWmState(bar, "_NET_WM_STATE_HIDDEN") == false; }));
    QVERIFY(waitFor([&] { return trayIcon().isEmpty(); })); // nothing left to list
    QCOMPARE(xGeometry(bar).topLeft(), at);

    // A click on the icon itself brings everything back.
    clickOn(at + kMinimizeLabel);
    QVERIFY(waitFor([&] { return viewable(bar) == false; }));
    QVERIFY(waitFor([&] { return !(icon = trayIcon()).isEmpty(); }));
    clickOn(xGeometry(icon).center(), 1);
    QVERIFY(waitFor([&] { return viewable(bar) == true; }));
    QVERIFY(waitFor([&] { return hasWmState(bar, "_NET_WM_STATE_ABOVE") == true; }));

    // The tray icon does not keep the program alive.
    clickOn(at + kCloseLabel);
    QVERIFY(app.process().waitForFinished(10000));
}

void TestRealProgram::closeEndsProgram()
{
    Venbrook app;
    QVERIFY(app.started());
    const QString bar = app.bar();
    QVERIFY(!bar.isEmpty());
    clickOn(xGeometry(bar).topLeft() + kCloseLabel);
    QVERIFY(app.process().waitForFinished(10000));
    QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.process().exitCode(), 0);
}

QTEST_MAIN(TestRealProgram)
#include "test_real_program.moc"
