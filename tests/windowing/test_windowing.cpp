// Windows on the desktop: kept above the others without being hidden, and
// minimized so that none is lost, to the taskbar or to the tray.

#include "support/test_support.h"
#include "windowing/keep_above.h"
#include "windowing/minimizer.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWindow>

#include <memory>

using namespace venbrook;

namespace {

// A borderless tool window, as every Venbrook window is, named as the tray
// menu names it.
class ToolWindow
{
public:
    explicit ToolWindow(const QString &caption = QStringLiteral("Venbrook - Probe"))
        : m_window(std::make_unique<QWidget>())
    {
        m_window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        m_window->setProperty(Minimizer::kCaptionProperty, caption);
        m_window->resize(312, 143);
    }
    QWidget *get() const { return m_window.get(); }
    QWidget *operator->() const { return m_window.get(); }
    operator QWidget *() const { return m_window.get(); }

private:
    std::unique_ptr<QWidget> m_window;
};

} // namespace

class TestWindowing : public QObject
{
    Q_OBJECT

private slots:
    void pinningKeepsWindowShown();
    void minimizedWindowGetsTaskbarEntryUntilRestored();
    void restoredByOthersLosesTaskbarEntry();
    void trayListsMinimizedWindowsAndRestores();
};

void TestWindowing::pinningKeepsWindowShown()
{
    ToolWindow a;
    a->show();
    QVERIFY(QTest::qWaitForWindowExposed(a));
    keepAbove(a);
    QVERIFY(a->windowFlags() & Qt::WindowStaysOnTopHint);
    const WId id = a->winId();

    stopKeepingAbove(a);
    QVERIFY(a->isVisible());
    QVERIFY(!(a->windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(!(a->windowHandle()->flags() & Qt::WindowStaysOnTopHint));
    keepAbove(a);
    QVERIFY(a->isVisible());
    QVERIFY(a->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(a->winId(), id);
    QCOMPARE(a->windowType(), Qt::Tool);
}

void TestWindowing::minimizedWindowGetsTaskbarEntryUntilRestored()
{
    Minimizer minimizer(nullptr, Minimizer::Mode::Taskbar);
    ToolWindow a;
    a->show();
    QVERIFY(QTest::qWaitForWindowExposed(a));
    keepAbove(a); // as the windows keep themselves: kept through minimizing
    const QPoint place = a->pos();

    minimizer.minimize(a);
    QVERIFY(a->isMinimized());
    QCOMPARE(a->windowType(), Qt::Window); // an ordinary window: the taskbar lists it
    QVERIFY(a->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(a->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(minimizer.minimizedWindows(), QList<QWidget *>{a.get()});
    QVERIFY(!minimizer.trayIcon());

    minimizer.restore(a);
    QVERIFY(!a->isMinimized());
    QVERIFY(a->isVisible());
    QCOMPARE(a->windowType(), Qt::Tool);
    QVERIFY(a->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(a->pos(), place);
    QVERIFY(minimizer.minimizedWindows().isEmpty());
}

void TestWindowing::restoredByOthersLosesTaskbarEntry()
{
    // Restored through the taskbar, or shown again by another window.
    Minimizer minimizer(nullptr, Minimizer::Mode::Taskbar);
    ToolWindow a;
    a->show();
    QVERIFY(QTest::qWaitForWindowExposed(a));
    minimizer.minimize(a);
    QCOMPARE(a->windowType(), Qt::Window);

    a->showNormal();
    QTRY_COMPARE(a->windowType(), Qt::Tool);
    QVERIFY(a->isVisible());
    QVERIFY(!a->isMinimized());
    QVERIFY(minimizer.minimizedWindows().isEmpty());
}

void TestWindowing::trayListsMinimizedWindowsAndRestores()
{
    if (venbrook::test::runningUnderWine())
        QSKIP("Wine's tray leaves a window restored from it minimized to Qt; Windows' does not");
    Minimizer minimizer(nullptr, Minimizer::Mode::Tray);
    ToolWindow a(QStringLiteral("Venbrook - R&D"));
    ToolWindow b(QStringLiteral("Venbrook - Probe"));
    a->show();
    b->show();
    QVERIFY(QTest::qWaitForWindowExposed(a));
    QVERIFY(QTest::qWaitForWindowExposed(b));

    minimizer.minimize(a);
    minimizer.minimize(b);
    QVERIFY(a->isMinimized() && b->isMinimized());
    QCOMPARE(a->windowType(), Qt::Tool); // the tray finds it, no taskbar needed
    QSystemTrayIcon *tray = minimizer.trayIcon();
    QVERIFY(tray);
    QVERIFY(tray->isVisible());
    QCOMPARE(tray->contextMenu(), minimizer.trayMenu());

    // Items name the windows by their title strips, "&" shown as it is.
    QStringList items;
    for (QAction *item : minimizer.trayMenu()->actions())
        items << item->text();
    QCOMPARE(items, (QStringList{"Venbrook - R&&D", "Venbrook - Probe"}));

    minimizer.trayMenu()->actions().at(0)->trigger();
    // Windows tells of the restored window when it has done it.
    QTRY_VERIFY(!a->isMinimized());
    QVERIFY(b->isMinimized());
    QCOMPARE(minimizer.trayMenu()->actions().size(), 1);
    QVERIFY(tray->isVisible());

    minimizer.minimize(a);
    emit tray->activated(QSystemTrayIcon::Trigger); // a click on the icon: all come back
    QTRY_VERIFY(!a->isMinimized());
    QTRY_VERIFY(!b->isMinimized());
    QVERIFY(!tray->isVisible());
}

QTEST_MAIN(TestWindowing)
#include "test_windowing.moc"
