// On a real desktop the window manager is told which planner window floats
// above the others: the planner, then the add-date window while it is open,
// then the planner again after an add.

#include "planner/add_date_window.h"
#include "planner/planner_window.h"
#include "shell/window_registry.h"
#include "support/catch_up.h"
#include "support/controls.h"
#include "support/test_support.h"
#include "support/x_probe.h"

#include <QListWidget>
#include <QTest>

#include <optional>

using namespace venbrook;
using venbrook::test::click;
using venbrook::test::label;

namespace {

// Whether the window manager keeps the window above the others; nothing when
// the probe failed.
std::optional<bool> above(const QWidget *w)
{
    return test::hasWmState(test::xWindow(w), "_NET_WM_STATE_ABOVE");
}

} // namespace

class TestPlannerDesktop : public QObject
{
    Q_OBJECT

private slots:
    void plannerFloatsExceptWhileAddingDate();
};

void TestPlannerDesktop::plannerFloatsExceptWhileAddingDate()
{
    test::TempConfig config;
    WindowRegistry registry;

    PlannerWindow *planner = registry.show<PlannerWindow>();
    QVERIFY(QTest::qWaitForWindowExposed(planner));
    QTRY_VERIFY(above(planner) == true);

    click(label(planner, PlannerWindow::kAdd));
    AddDateWindow *adder = registry.find<AddDateWindow>();
    QVERIFY(adder);
    QVERIFY(QTest::qWaitForWindowExposed(adder));
    QTRY_VERIFY(above(adder) == true);
    QTRY_VERIFY(above(planner) == false);
    QVERIFY(planner->isVisible());

    click(label(adder, AddDateWindow::kAdd));
    QTRY_VERIFY(above(planner) == true);
    QCOMPARE(planner->list()->count(), 5);

    // Closing the add-date window with "X" leaves the planner down among the others.
    click(label(planner, PlannerWindow::kAdd));
    adder = registry.find<AddDateWindow>();
    QVERIFY(QTest::qWaitForWindowExposed(adder));
    QTRY_VERIFY(above(planner) == false);
    click(label(adder, AddDateWindow::kClose));
    // The add-date window is gone from the screen, and every request sent so far
    // has been handled, before "still not above" is read.
    QTRY_VERIFY(!registry.find<AddDateWindow>() || !registry.find<AddDateWindow>()->isVisible());
    QVERIFY(test::catchUp());
    QCOMPARE(above(planner), std::optional<bool>(false));
    QVERIFY(planner->isVisible());
}

QTEST_MAIN(TestPlannerDesktop)
#include "test_planner_desktop.moc"
