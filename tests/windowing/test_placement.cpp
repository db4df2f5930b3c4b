// Where windows go, as plain rules over screen rectangles: one screen, two
// side by side, two of different scale, places that lie on no screen any
// more, and a bar at each edge.

#include "windowing/placement.h"

#include <QTest>

#include <algorithm>

using namespace venbrook::placement;

namespace {

// One 1280 x 1024 screen; two of them side by side; the same two with the
// right one at scale 2, which Qt gives as half its size at its own origin.
const Screens kOne{QRect(0, 0, 1280, 1024)};
const Screens kSideBySide{QRect(0, 0, 1280, 1024), QRect(1280, 0, 1280, 1024)};
const Screens kMixedScale{QRect(0, 0, 1280, 1024), QRect(1280, 0, 640, 512)};

// The windows' sizes in pixels.
const QSize kBar(312, 79);
const QSize kPlayer(312, 203);
const QSize kCompactPlayer(312, 76);
const QSize kPlanner(304, 196);
const QSize kAddDate(305, 134);
// The bar's title strip, relative to the bar.
const QRect kStrip(8, 8, 297, 17);

QRect stripOf(const QRect &bar)
{
    return kStrip.translated(bar.topLeft());
}

} // namespace

Q_DECLARE_METATYPE(std::optional<QPoint>)

class TestPlacement : public QObject
{
    Q_OBJECT

private slots:
    void barPlace_data();
    void barPlace();
    void besideTheBar_data();
    void besideTheBar();
    void besideAnotherWindow();
    void docked_data();
    void docked();
    void resized_data();
    void resized();
};

void TestPlacement::barPlace_data()
{
    QTest::addColumn<Screens>("screens");
    QTest::addColumn<std::optional<QPoint>>("stored");
    QTest::addColumn<QPoint>("expected");

    // Nothing stored: centred on the primary screen, as the bar always was.
    QTest::newRow("nothing stored") << kOne << std::optional<QPoint>() << QPoint(484, 472);
    QTest::newRow("nothing stored, two screens")
        << kSideBySide << std::optional<QPoint>() << QPoint(484, 472);
    QTest::newRow("stored") << kOne << std::optional(QPoint(54, 26)) << QPoint(54, 26);
    QTest::newRow("stored in a corner")
        << kOne << std::optional(QPoint(968, 945)) << QPoint(968, 945);
    QTest::newRow("on the second screen")
        << kSideBySide << std::optional(QPoint(2000, 500)) << QPoint(2000, 500);
    // Partly off the screen it is on: pulled back whole, moved no further.
    QTest::newRow("past the bottom")
        << kOne << std::optional(QPoint(100, 1000)) << QPoint(100, 945);
    QTest::newRow("past the top left") << kOne << std::optional(QPoint(-40, -3)) << QPoint(0, 0);
    // Across two screens: onto the one that holds most of it.
    QTest::newRow("mostly on the right screen")
        << kSideBySide << std::optional(QPoint(1200, 100)) << QPoint(1280, 100);
    QTest::newRow("mostly on the left screen")
        << kSideBySide << std::optional(QPoint(1100, 100)) << QPoint(968, 100);
    // On no screen at all: onto the nearest one, whole.
    QTest::newRow("second monitor unplugged")
        << kOne << std::optional(QPoint(1500, 200)) << QPoint(968, 200);
    QTest::newRow("smaller resolution")
        << Screens{QRect(0, 0, 800, 600)} << std::optional(QPoint(1000, 700)) << QPoint(488, 521);
    QTest::newRow("far off every screen")
        << kSideBySide << std::optional(QPoint(-90000, 90000)) << QPoint(0, 945);
    // The scale-2 screen is 640 x 512 here; below it is nearer the left one.
    QTest::newRow("on the scale-2 screen")
        << kMixedScale << std::optional(QPoint(1500, 300)) << QPoint(1500, 300);
    QTest::newRow("past the scale-2 screen's right edge")
        << kMixedScale << std::optional(QPoint(1680, 100)) << QPoint(1608, 100);
    QTest::newRow("below the scale-2 screen, nearest the left")
        << kMixedScale << std::optional(QPoint(1300, 600)) << QPoint(968, 600);
    QTest::newRow("below the scale-2 screen, nearest it")
        << kMixedScale << std::optional(QPoint(1700, 530)) << QPoint(1608, 433);
}

void TestPlacement::barPlace()
{
    QFETCH(Screens, screens);
    QFETCH(std::optional<QPoint>, stored);
    QFETCH(QPoint, expected);
    const QRect place = venbrook::placement::barPlace(screens, stored, kBar);
    QCOMPARE(place, QRect(expected, kBar));
    // Whole on one screen, always.
    QVERIFY(std::any_of(screens.begin(), screens.end(),
                        [&](const QRect &s) { return s.contains(place); }));
}

void TestPlacement::besideTheBar_data()
{
    QTest::addColumn<Screens>("screens");
    QTest::addColumn<QRect>("bar");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<QRect>>("others");
    QTest::addColumn<QPoint>("expected");

    const QRect centred(QPoint(484, 472), kBar);
    QTest::newRow("below the bar")
        << kOne << centred << kPlayer << QList<QRect>() << QPoint(484, 551);
    QTest::newRow("bar at the top edge")
        << kOne << QRect(QPoint(484, 0), kBar) << kPlanner << QList<QRect>() << QPoint(484, 79);
    QTest::newRow("bar at the bottom edge: above")
        << kOne << QRect(QPoint(484, 945), kBar) << kPlayer << QList<QRect>() << QPoint(484, 742);
    QTest::newRow("bar at the left edge")
        << kOne << QRect(QPoint(0, 300), kBar) << kPlanner << QList<QRect>() << QPoint(0, 379);
    QTest::newRow("bar at the right edge, a wider window")
        << kOne << QRect(QPoint(968, 300), kBar) << QSize(400, 100) << QList<QRect>()
        << QPoint(880, 379);
    QTest::newRow("bar in the bottom right corner")
        << kOne << QRect(QPoint(968, 945), kBar) << kPlanner << QList<QRect>() << QPoint(968, 749);
    // A screen without room above or below: to the side.
    QTest::newRow("no room above or below")
        << Screens{QRect(0, 0, 800, 400)} << QRect(QPoint(0, 150), kBar) << kPlayer
        << QList<QRect>() << QPoint(312, 150);
    QTest::newRow("no room above, below or right")
        << Screens{QRect(0, 0, 700, 400)} << QRect(QPoint(388, 150), kBar) << kPlayer
        << QList<QRect>() << QPoint(76, 150);
    // The player is below the bar already: the planner goes above.
    QTest::newRow("clear of the player")
        << kOne << centred << kPlanner << QList<QRect>{QRect(QPoint(484, 551), kPlayer)}
        << QPoint(484, 276);
    QTest::newRow("clear of the player, bar at the top")
        << kOne << QRect(QPoint(484, 0), kBar) << kPlanner
        << QList<QRect>{QRect(QPoint(484, 79), kPlayer)} << QPoint(796, 0);
    // Nothing clear of the others is left: beside the bar all the same.
    QTest::newRow("others everywhere")
        << kOne << centred << kPlanner
        << QList<QRect>{QRect(0, 0, 1280, 470), QRect(0, 553, 1280, 471), QRect(0, 0, 480, 1024),
                        QRect(800, 0, 480, 1024)}
        << QPoint(484, 551);
    // Several screens: on the bar's screen, never the primary's.
    QTest::newRow("bar on the second screen") << kSideBySide << QRect(QPoint(1764, 472), kBar)
                                              << kPlayer << QList<QRect>() << QPoint(1764, 551);
    QTest::newRow("bar across two screens") << kSideBySide << QRect(QPoint(1200, 472), kBar)
                                            << kPlayer << QList<QRect>() << QPoint(1280, 551);
    QTest::newRow("bar low on the scale-2 screen")
        << kMixedScale << QRect(QPoint(1380, 400), kBar) << kPlayer << QList<QRect>()
        << QPoint(1380, 197);
}

void TestPlacement::besideTheBar()
{
    QFETCH(Screens, screens);
    QFETCH(QRect, bar);
    QFETCH(QSize, size);
    QFETCH(QList<QRect>, others);
    QFETCH(QPoint, expected);
    const QRect place = beside(screens, bar, size, others, stripOf(bar));
    QCOMPARE(place.topLeft(), expected);
    QCOMPARE(place.size(), size);
    QVERIFY(!place.intersects(bar));
    QVERIFY(screens[screenOf(screens, bar)].contains(place));
}

void TestPlacement::besideAnotherWindow()
{
    // The add-date window beside the planner, which is above the bar: below
    // the planner lies the bar, so it goes above the planner.
    const QRect bar(QPoint(484, 472), kBar);
    const QRect planner(QPoint(484, 276), kPlanner);
    QCOMPARE(beside(kOne, planner, kAddDate, {bar}, stripOf(bar)),
             QRect(QPoint(484, 142), kAddDate));

    // With no room next to the bar at all, the window may lie on the bar's
    // lower part but keeps its title strip clear.
    const Screens small{QRect(0, 0, 320, 400)};
    const QRect low(QPoint(0, 150), kBar);
    const QRect place = beside(small, low, QSize(312, 200), {}, stripOf(low));
    QCOMPARE(place, QRect(0, 200, 312, 200));
    QVERIFY(!place.intersects(stripOf(low)));

    // Without any screen the window simply goes below.
    QCOMPARE(beside({}, bar, kPlayer), QRect(QPoint(484, 551), kPlayer));
}

void TestPlacement::docked_data()
{
    QTest::addColumn<Screens>("screens");
    QTest::addColumn<QPoint>("bar");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("expected");

    QTest::newRow("under the bar") << kOne << QPoint(484, 472) << kPlayer << QPoint(484, 551);
    QTest::newRow("compact, near the bottom")
        << kOne << QPoint(484, 860) << kCompactPlayer << QPoint(484, 939);
    QTest::newRow("at the bottom edge: over the bar")
        << kOne << QPoint(484, 945) << kPlayer << QPoint(484, 742);
    QTest::newRow("on the second screen")
        << kSideBySide << QPoint(1500, 945) << kCompactPlayer << QPoint(1500, 869);
    QTest::newRow("low on the scale-2 screen")
        << kMixedScale << QPoint(1300, 400) << kPlayer << QPoint(1300, 197);
    // Room neither below nor above: it stays under the bar.
    QTest::newRow("no room either way")
        << Screens{QRect(0, 0, 800, 300)} << QPoint(0, 150) << kPlayer << QPoint(0, 229);
}

void TestPlacement::docked()
{
    QFETCH(Screens, screens);
    QFETCH(QPoint, bar);
    QFETCH(QSize, size);
    QFETCH(QPoint, expected);
    QCOMPARE(venbrook::placement::docked(screens, QRect(bar, kBar), size), QRect(expected, size));
}

void TestPlacement::resized_data()
{
    QTest::addColumn<QRect>("before");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("keepClear");
    QTest::addColumn<QPoint>("expected");

    const QRect bar(QPoint(484, 472), kBar);
    // A compact player just above the bar extends upwards, over nothing.
    QTest::newRow("above the bar, extended")
        << QRect(QPoint(484, 396), kCompactPlayer) << kPlayer << stripOf(bar) << QPoint(484, 269);
    QTest::newRow("below the bar, extended")
        << QRect(QPoint(484, 551), kCompactPlayer) << kPlayer << stripOf(bar) << QPoint(484, 551);
    QTest::newRow("shrunk") << QRect(QPoint(484, 269), kPlayer) << kCompactPlayer << stripOf(bar)
                            << QPoint(484, 269);
    QTest::newRow("far from the bar")
        << QRect(QPoint(20, 20), kCompactPlayer) << kPlayer << stripOf(bar) << QPoint(20, 20);
    // At the bottom of the screen: pulled up whole.
    QTest::newRow("at the bottom edge")
        << QRect(QPoint(100, 948), kCompactPlayer) << kPlayer << QRect() << QPoint(100, 821);
}

void TestPlacement::resized()
{
    QFETCH(QRect, before);
    QFETCH(QSize, size);
    QFETCH(QRect, keepClear);
    QFETCH(QPoint, expected);
    QCOMPARE(venbrook::placement::resized(kOne, before, size, keepClear), QRect(expected, size));
}

QTEST_APPLESS_MAIN(TestPlacement)
#include "test_placement.moc"
