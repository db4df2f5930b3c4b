// On a real desktop: a quick-start command that cannot start is told on the
// hint line, and the message outlives the closing of the popup menu.

#include "mainbar/main_bar.h"
#include "mainbar/menu_holder.h"
#include "shell/window_registry.h"
#include "support/catch_up.h"
#include "support/controls.h"
#include "support/test_support.h"
#include "support/x_probe.h"

#include <QMenu>
#include <QTest>

using namespace venbrook;
using namespace venbrook::test;

namespace {

// Where a person sees the control's centre. Not mapToGlobal(): just after the
// bar is mapped, openbox still places its frame and Qt's idea of the bar's
// position reads (0, 0) for a moment, while the X server already shows it centred.
QPoint centreOf(const QWidget *w)
{
    return test::onScreen(w, w->rect().center());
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
#ifdef Q_OS_WIN
    QSKIP("It clicks through xdotool on an X display, which a Windows program has not");
#endif
    test::TempConfig config;
    config.writeSettings("[QS]\r\nQS1N=Broken\r\nQS1=/no/such/venbrook-tool\r\n");
    WindowRegistry registry;
    registry.setHome<MainBar>();
    MainBar *bar = registry.show<MainBar>();
    QVERIFY(QTest::qWaitForWindowExposed(bar));
    ClickLabel *quickStart = label(bar, MainBar::kQuickStart);
    ClickLabel *options = label(bar, MainBar::kOptions);
    ClickLabel *hint = label(bar, MainBar::kHintLine);

    // One click where the bar is shown opens the menu.
    QMenu *menu = registry.find<MenuHolder>()->quickStartMenu();
    QVERIFY(clickAt(centreOf(quickStart)));
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    const QRect item = menu->actionGeometry(registry.find<MenuHolder>()->slotItem(1));
    QVERIFY(clickAt(test::onScreen(menu, item.center())));
    QTRY_VERIFY(!menu->isVisible());
    const QString message = QStringLiteral("Could not start: /no/such/venbrook-tool");
    QTRY_COMPARE(hint->text(), message);

    // Whatever the closing popup makes the window system send, the message stays
    // while the pointer rests: once the X server has handled every request and
    // the program every event that came back, the message is still there.
    QVERIFY(test::catchUp());
    QCOMPARE(hint->text(), message);

    // Until the mouse moves over the bar again.
    QVERIFY(moveTo(centreOf(options)));
    QTRY_COMPARE(hint->text(), QStringLiteral("Click to see options"));
}

QTEST_MAIN(TestMainBarDesktop)
#include "test_main_bar_desktop.moc"
