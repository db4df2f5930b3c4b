// On a real desktop the window manager is told which planner window floats
// above the others: the planner, then the add-date window while it is open,
// then the planner again after an add.

#include "planner/add_date_window.h"
#include "planner/planner_window.h"
#include "shell/window_registry.h"
#include "support/catch_up.h"
#include "support/test_support.h"

#include <QListWidget>
#include <QProcess>
#include <QTest>

#include <optional>

using namespace venbrook;

namespace {

// The window's _NET_WM_STATE as the window manager keeps it; nothing when
// xprop could not tell, so that a failed probe never reads as "not above".
std::optional<QString> wmState(const QWidget *w)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w->winId()),
                                          QStringLiteral("_NET_WM_STATE")});
    if (!xprop.waitForFinished(5000) || xprop.exitStatus() != QProcess::NormalExit ||
        xprop.exitCode() != 0)
        return std::nullopt;
    const QString out = QString::fromLocal8Bit(xprop.readAllStandardOutput());
    if (!out.startsWith(QStringLiteral("_NET_WM_STATE")))
        return std::nullopt;
    return out;
}

// Whether the window manager keeps the window above the others; nothing when
// the probe failed.
std::optional<bool> above(const QWidget *w)
{
    const std::optional<QString> state = wmState(w);
    if (!state)
        return std::nullopt;
    return state->contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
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
    QTRY_VERIFY(above(planner) == true);

    click(label(planner, "Label2"));
    Form11 *adder = registry.find<Form11>();
    QVERIFY(adder);
    QVERIFY(QTest::qWaitForWindowExposed(adder));
    QTRY_VERIFY(above(adder) == true);
    QTRY_VERIFY(above(planner) == false);
    QVERIFY(planner->isVisible());

    click(label(adder, "Label5"));
    QTRY_VERIFY(above(planner) == true);
    QCOMPARE(planner->list()->count(), 5);

    // Closing the add-date window with "X" leaves the planner down among the others.
    click(label(planner, "Label2"));
    adder = registry.find<Form11>();
    QVERIFY(QTest::qWaitForWindowExposed(adder));
    QTRY_VERIFY(above(planner) == false);
    click(label(adder, "Label11"));
    // The add-date window is gone from the screen, and every request sent so far
    // has been handled, before "still not above" is read.
    QTRY_VERIFY(!registry.find<Form11>() || !registry.find<Form11>()->isVisible());
    QVERIFY(test::catchUp());
    QCOMPARE(above(planner), std::optional<bool>(false));
    QVERIFY(planner->isVisible());
}

QTEST_MAIN(TestPlannerDesktop)
#include "test_planner_desktop.moc"
