// On a real desktop, a docked music player moves with the main bar while the
// user drags the bar by its title strip.

#include "mainbar/main_bar_window.h"
#include "music/music_player_window.h"
#include "music_test_helpers.h"
#include "shell/window_registry.h"

#include <QProcess>
#include <QRegularExpression>

using namespace venbrook;
using namespace venbrook::test;

namespace {

// Where the X server has the window: its top-left corner on the screen.
QPoint xPosition(const QWidget *w)
{
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"),
                   {QStringLiteral("-id"), QString::number(w->winId())});
    if (!xwininfo.waitForFinished(5000))
        return {-1, -1};
    const QString out = QString::fromLocal8Bit(xwininfo.readAllStandardOutput());
    const auto x =
        QRegularExpression(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)")).match(out);
    const auto y =
        QRegularExpression(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)")).match(out);
    if (!x.hasMatch() || !y.hasMatch())
        return {-1, -1};
    return {x.captured(1).toInt(), y.captured(1).toInt()};
}

QPoint under(const QWidget *bar)
{
    return xPosition(bar) + QPoint(0, bar->height());
}

} // namespace

class TestMusicDesktop : public QObject
{
    Q_OBJECT

private slots:
    void dockedPlayerFollowsADraggedBar();
};

void TestMusicDesktop::dockedPlayerFollowsADraggedBar()
{
    MusicSetup setup;
    WindowRegistry registry;
    Form1 *bar = registry.show<Form1>();
    QVERIFY(QTest::qWaitForWindowExposed(bar));
    Form7 *player = registry.show<Form7>();
    QVERIFY(QTest::qWaitForWindowExposed(player));

    clickLabel(player, "Label6"); // compact
    clickLabel(player, "Label9"); // attach
    QVERIFY(player->isDocked());
    QTRY_COMPARE(xPosition(player), under(bar));

    // Press on the bar's title strip, drag in steps, release: as a person would.
    const QPoint start = xPosition(bar);
    const QPoint grab = bar->titleStrip()->mapToGlobal(QPoint(40, bar->titleStrip()->height() / 2));
    const QPoint travel(-150, 120);
    QStringList args{QStringLiteral("mousemove"), QString::number(grab.x()),
                     QString::number(grab.y()),   QStringLiteral("sleep"),
                     QStringLiteral("0.2"),       QStringLiteral("mousedown"),
                     QStringLiteral("1")};
    for (int step = 1; step <= 6; ++step) {
        const QPoint at = grab + travel * step / 6;
        args << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mousemove")
             << QString::number(at.x()) << QString::number(at.y());
    }
    args << QStringLiteral("sleep") << QStringLiteral("0.2") << QStringLiteral("mouseup")
         << QStringLiteral("1");
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), args);
    QVERIFY(xdotool.waitForStarted());
    // The event loop keeps running, so the bar and the player move during the drag.
    QTRY_VERIFY_WITH_TIMEOUT(xdotool.state() == QProcess::NotRunning, 10000);
    QCOMPARE(xdotool.exitCode(), 0);

    QTRY_COMPARE(xPosition(bar), start + travel);
    QTRY_COMPARE(xPosition(player), under(bar));
    QCOMPARE(player->pos(), bar->pos() + QPoint(0, bar->height()));

    // Undocked, the player stays where it is when the bar moves on.
    clickLabel(player, "Label9");
    const QPoint left = xPosition(player);
    bar->move(bar->pos() + QPoint(60, 60));
    QTRY_COMPARE(xPosition(bar), start + travel + QPoint(60, 60));
    QTest::qWait(100);
    QCOMPARE(xPosition(player), left);
}

QTEST_MAIN(TestMusicDesktop)
#include "test_music_desktop.moc"
