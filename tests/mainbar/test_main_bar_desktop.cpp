// On a real desktop: a quick-start command that cannot start is told on the
// hint line, and the message outlives the closing of the popup menu.

#include "mainbar/main_bar_window.h"
#include "mainbar/menu_holder.h"
#include "shell/window_registry.h"
#include "support/test_support.h"

#include <QMenu>
#include <QProcess>
#include <QTest>

using namespace venbrook;

namespace {

// Runs xdotool while this process goes on handling its events.
bool xdotool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForStarted(5000))
        return false;
    QDeadlineTimer deadline(10000);
    while (p.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(10);
    return p.state() == QProcess::NotRunning && p.exitCode() == 0;
}

bool clickAt(QPoint global)
{
    return xdotool(
        {"mousemove", QString::number(global.x()), QString::number(global.y()), "click", "1"});
}

bool moveTo(QPoint global)
{
    return xdotool({"mousemove", QString::number(global.x()), QString::number(global.y())});
}

QPoint centreOf(const QWidget *w)
{
    return w->mapToGlobal(w->rect().center());
}

} // namespace

class TestMainBarDesktop : public QObject
{
    Q_OBJECT

private slots:
    void launchFailureOutlivesThePopup();
};

void TestMainBarDesktop::launchFailureOutlivesThePopup()
{
    test::TempConfig config;
    config.writeSettings("[QS]\r\nQS1N=Broken\r\nQS1=/no/such/venbrook-tool\r\n");
    WindowRegistry registry;
    Form1 *bar = registry.show<Form1>();
    QVERIFY(QTest::qWaitForWindowExposed(bar));
    auto *quickStart = bar->findChild<ClickLabel *>("Label4");
    auto *options = bar->findChild<ClickLabel *>("Label5");
    auto *hint = bar->findChild<ClickLabel *>("Label3");

    // Just after mapping, the window manager may still be placing the bar, so a
    // click can land where it was; a person would simply click again.
    QMenu *menu = registry.find<Form2>()->quickStartMenu();
    for (int attempt = 0; attempt < 3 && !menu->isVisible(); ++attempt) {
        QVERIFY(clickAt(centreOf(quickStart)));
        (void)QTest::qWaitFor([menu] { return menu->isVisible(); }, 3000);
    }
    QVERIFY(menu->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    const QRect item = menu->actionGeometry(registry.find<Form2>()->slotItem(1));
    QVERIFY(clickAt(menu->mapToGlobal(item.center())));
    QTRY_VERIFY(!menu->isVisible());
    const QString message = QStringLiteral("Could not start: /no/such/venbrook-tool");
    QTRY_COMPARE(hint->text(), message);

    // Whatever the closing popup makes the window system send, the message stays
    // while the pointer rests.
    QTest::qWait(300);
    QCOMPARE(hint->text(), message);

    // Until the mouse moves over the bar again.
    QVERIFY(moveTo(centreOf(options)));
    QTRY_COMPARE(hint->text(), QStringLiteral("Click to see options"));
}

QTEST_MAIN(TestMainBarDesktop)
#include "test_main_bar_desktop.moc"
