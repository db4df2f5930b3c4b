// On a real desktop the window manager is told which planner window floats
// above the others: the planner, then the add-date window while it is open,
// then the planner again after an add.

#include "planner/add_date_window.h"
#include "planner/planner_window.h"
#include "shell/window_registry.h"
#include "support/test_support.h"

#include <QListWidget>
#include <QProcess>
#include <QTest>

using namespace venbrook;

namespace {

// The window's _NET_WM_STATE as the window manager keeps it.
QString wmState(const QWidget *w)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w->winId()),
                                          QStringLiteral("_NET_WM_STATE")});
    if (!xprop.waitForFinished(5000))
        return {};
    return QString::fromLocal8Bit(xprop.readAllStandardOutput());
}

bool above(const QWidget *w)
{
    return wmState(w).contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
}

void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

ClickLabel *label(const QWidget *window, const char *name)
{
    return window->findChild<ClickLabel *>(QLatin1StringView(name));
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

    Form10 *planner = registry.show<Form10>();
    QVERIFY(QTest::qWaitForWindowExposed(planner));
    QTRY_VERIFY(above(planner));

    click(label(planner, "Label2"));
    Form11 *adder = registry.find<Form11>();
    QVERIFY(adder);
    QVERIFY(QTest::qWaitForWindowExposed(adder));
    QTRY_VERIFY(above(adder));
    QTRY_VERIFY(!above(planner));
    QVERIFY(planner->isVisible());

    click(label(adder, "Label5"));
    QTRY_VERIFY(above(planner));
    QCOMPARE(planner->list()->count(), 5);

    // Closing the add-date window with "X" leaves the planner down among the others.
    click(label(planner, "Label2"));
    adder = registry.find<Form11>();
    QVERIFY(QTest::qWaitForWindowExposed(adder));
    QTRY_VERIFY(!above(planner));
    click(label(adder, "Label11"));
    QTest::qWait(200);
    QVERIFY(!above(planner));
    QVERIFY(planner->isVisible());
}

QTEST_MAIN(TestPlannerDesktop)
#include "test_planner_desktop.moc"
