// On a real desktop, a docked music player moves with the main bar while the
// user drags the bar by its title strip, and comes back under the bar when the
// user drags the player itself away.

#include "mainbar/main_bar.h"
#include "music/music_player_window.h"
#include "music_test_helpers.h"
#include "shell/window_registry.h"
#include "support/catch_up.h"
#include "support/x_probe.h"

#include <QProcess>
#include <QSet>

using namespace venbrook;
using namespace venbrook::test;

namespace {

QPoint under(const QWidget *bar)
{
    return xPosition(bar) + QPoint(0, bar->height());
}

// Presses at grab, moves the pointer by travel in steps, releases: as a person
// drags. Runs while the test's event loop goes on.
bool startDrag(QProcess &xdotool, QPoint grab, QPoint travel)
{
    QStringList args{QStringLiteral("mousemove"), QString::number(grab.x()),
                     QString::number(grab.y()),   QStringLiteral("sleep"),
                     QStringLiteral("0.2"),       QStringLiteral("mousedown"),
                     QStringLiteral("1")};
    for (int step = 1; step <= 6; ++step) {
        const QPoint at = grab + travel * step / 6;
        args << QStringLiteral("sleep") << QStringLiteral("0.15") << QStringLiteral("mousemove")
             << QString::number(at.x()) << QString::number(at.y());
    }
    args << QStringLiteral("sleep") << QStringLiteral("0.3") << QStringLiteral("mouseup")
         << QStringLiteral("1");
    xdotool.start(QStringLiteral("xdotool"), args);
    return xdotool.waitForStarted();
}

// Where the X server has the bar and the player, sampled while the drag runs.
// A sample is kept only when the player did not move while the bar was read.
struct DragSample
{
    QPoint bar, player;
};

QList<DragSample> sampleWhileRunning(QProcess &xdotool, const QWidget *bar, const QWidget *player)
{
    QList<DragSample> samples;
    while (xdotool.state() != QProcess::NotRunning) {
        const QPoint before = xPosition(player);
        const QPoint barAt = xPosition(bar);
        if (xPosition(player) == before)
            samples.append({barAt, before});
        QTest::qWait(10); // lets the program follow the pointer between samples
    }
    return samples;
}

QPoint grabPoint(const FramedWindow *window)
{
    const ClickLabel *strip = window->titleStrip();
    return onScreen(strip, QPoint(40, strip->height() / 2));
}

} // namespace

class TestMusicDesktop : public QObject
{
    Q_OBJECT

private slots:
    void dockedPlayerFollowsADraggedBar();
    void dockedPlayerDraggedAwayReturnsUnderTheBar();
};

void TestMusicDesktop::dockedPlayerFollowsADraggedBar()
{
    MusicSetup setup;
    WindowRegistry registry;
    registry.setHome<MainBar>();
    MainBar *bar = registry.show<MainBar>();
    QVERIFY(QTest::qWaitForWindowExposed(bar));
    MusicPlayerWindow *player = registry.show<MusicPlayerWindow>();
    QVERIFY(QTest::qWaitForWindowExposed(player));

    clickLabel(player, MusicPlayerWindow::kMini);   // compact
    clickLabel(player, MusicPlayerWindow::kAttach); // attach
    QVERIFY(player->isDocked());
    QTRY_COMPARE(xPosition(player), under(bar));

    // Press on the bar's title strip, drag in steps, release: as a person would.
    // The player is under the bar at the places the bar passes, not only at the end.
    const QPoint start = xPosition(bar);
    const QPoint travel(-150, 120);
    QProcess xdotool;
    QVERIFY(startDrag(xdotool, grabPoint(bar), travel));
    const QList<DragSample> samples = sampleWhileRunning(xdotool, bar, player);
    QCOMPARE(xdotool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(xdotool.exitCode(), 0);
    QSet<QPoint> followedAt; // bar places on the way, with the player docked under them
    for (const DragSample &s : samples) {
        if (s.bar != start && s.bar != start + travel &&
            s.player == s.bar + QPoint(0, bar->height()))
            followedAt.insert(s.bar);
    }
    QVERIFY2(followedAt.size() >= 2,
             qPrintable(QStringLiteral("the player was under the bar at %1 places on the way, "
                                       "in %2 samples")
                            .arg(followedAt.size())
                            .arg(samples.size())));
    QTRY_COMPARE(xPosition(bar), start + travel);
    QTRY_COMPARE(xPosition(player), under(bar));
    QCOMPARE(player->pos(), bar->pos() + QPoint(0, bar->height()));

    // Undocked, the player stays where it is when the bar moves on.
    clickLabel(player, MusicPlayerWindow::kAttach);
    const QPoint left = xPosition(player);
    bar->move(bar->pos() + QPoint(60, 60));
    QTRY_COMPARE(xPosition(bar), start + travel + QPoint(60, 60));
    QTRY_COMPARE(bar->pos(), start + travel + QPoint(60, 60)); // the program saw the move
    QVERIFY(catchUp());
    QCOMPARE(xPosition(player), left);
}

void TestMusicDesktop::dockedPlayerDraggedAwayReturnsUnderTheBar()
{
    MusicSetup setup;
    WindowRegistry registry;
    registry.setHome<MainBar>();
    MainBar *bar = registry.show<MainBar>();
    QVERIFY(QTest::qWaitForWindowExposed(bar));
    MusicPlayerWindow *player = registry.show<MusicPlayerWindow>();
    QVERIFY(QTest::qWaitForWindowExposed(player));
    clickLabel(player, MusicPlayerWindow::kAttach); // attach
    QVERIFY(player->isDocked());
    QTRY_COMPARE(xPosition(player), under(bar));
    const QPoint docked = xPosition(player);

    // The player follows its own drag while the button is down ...
    const QPoint travel(160, 140);
    QProcess xdotool;
    QVERIFY(startDrag(xdotool, grabPoint(player), travel));
    const QList<DragSample> samples = sampleWhileRunning(xdotool, bar, player);
    QCOMPARE(xdotool.exitCode(), 0);
    bool draggedAway = false;
    for (const DragSample &s : samples)
        draggedAway = draggedAway || s.player == docked + travel;
    QVERIFY2(draggedAway, "the player did not follow its own drag");

    // ... and is back under the bar once it is up, still docked.
    QTRY_COMPARE(xPosition(player), under(bar));
    QCOMPARE(player->pos(), bar->pos() + QPoint(0, bar->height()));
    QVERIFY(player->isDocked());
    QVERIFY(!label(player, MusicPlayerWindow::kMinimize)->isEnabled());
}

QTEST_MAIN(TestMusicDesktop)
#include "test_music_desktop.moc"
