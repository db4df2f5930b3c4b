// Where the registry's windows open: the bar where the user left it, across
// the windows that replace it and across runs; feature windows beside the
// bar, never on it, and where the user moved them for the rest of the run.
// Windows with the real ids and sizes stand in for the real ones.

#include "shell/framed_window.h"
#include "shell/window_registry.h"
#include "support/test_support.h"

#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QTest>

using namespace venbrook;
using namespace venbrook::test;

namespace {

template<int Id, int HeightTw, int WidthTw = 4680> class Win : public FramedWindow
{
public:
    static constexpr int kId = Id;
    explicit Win(WindowRegistry &registry)
        : FramedWindow(registry, FrameSpec{.widthTw = WidthTw,
                                           .heightTw = HeightTw,
                                           .title = QStringLiteral("Venbrook"),
                                           .titleWidthTw = WidthTw - 225,
                                           .minimizeName = "Label10",
                                           .closeName = "Label11"})
    {
    }
    void load() override {}

protected:
    void closeRequested() override {}
};

using Bar = Win<WindowId::MainBar, 1185>;
using QuickStartSetup = Win<WindowId::QuickStartSetup, 2235>;
using ProgramBrowser = Win<WindowId::ProgramBrowser, 4035>;
using LoadSkin = Win<WindowId::LoadSkin, 2145>;
using Player = Win<WindowId::MusicPlayer, 3045>;
using MusicSetup = Win<WindowId::MusicSetup, 2415>;
using WebNews = Win<WindowId::WebNews, 3555>;
using Planner = Win<WindowId::Planner, 2940, 4560>;
using AddDate = Win<WindowId::AddDate, 2010, 4575>;

QRect screenArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

QPoint centred(const QWidget *w)
{
    return screenArea().center() - w->rect().center();
}

// What a drag by the title strip leaves behind: the window moved, then the
// button came up.
void dragTo(WindowRegistry &registry, QWidget *w, QPoint to)
{
    w->move(to);
    registry.windowDragged(w);
}

void deletePending()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Windows kept by a test: geometry as a window system on screens of several
// scales may report it, at the scale of a screen the window is not on.
class ReportedWindows : public PlacedWindows
{
public:
    int barId() const override { return WindowId::MainBar; }
    std::optional<Report> report(int id) const override
    {
        const QWidget *w = windows.value(id);
        if (!w)
            return std::nullopt;
        const QRect geometry = misreported.value(id, w->geometry());
        return Report{geometry, w->size(), w->isVisible()};
    }
    QRect barTitleStripInBar() const override { return {8, 8, 297, 17}; }

    QHash<int, QWidget *> windows;
    QHash<int, QRect> misreported;
};

} // namespace

class TestWindowPlaces : public QObject
{
    Q_OBJECT

private slots:
    void barKeepsItsPlaceAcrossWindowsAndRuns();
    void barPlaceIsWrittenAtDragEndAndAtTheEndOnly();
    void dragPastAnEdgeIsPulledBack_data();
    void dragPastAnEdgeIsPulledBack();
    void storedPlaceOffEveryScreenIsPulledBack_data();
    void storedPlaceOffEveryScreenIsPulledBack();
    void featureWindowsOpenBesideTheBarNeverOnIt();
    void movedWindowReopensWhereLeftUnlessTheBarIsThere();
    void replacingWindowsOpenWhereTheWindowTheyReplaceWas();
    void geometryAtAnotherScreensScaleIsNotTrusted();
};

void TestWindowPlaces::barKeepsItsPlaceAcrossWindowsAndRuns()
{
    TempConfig config;
    {
        WindowRegistry registry;
        registry.setHome<Bar>();
        Bar *bar = registry.show<Bar>();
        QCOMPARE(bar->pos(), centred(bar)); // no settings file: centred, as always

        dragTo(registry, bar, QPoint(54, 26));
        // Web News closes the bar, opens where it was, and gives it back there.
        registry.unload<Bar>();
        WebNews *news = registry.show<WebNews>();
        QCOMPARE(news->pos(), QPoint(54, 26));
        registry.unload<WebNews>();
        QCOMPARE(registry.showHome()->pos(), QPoint(54, 26));
        deletePending();
    }
    // The next run.
    WindowRegistry registry;
    registry.setHome<Bar>();
    QCOMPARE(registry.show<Bar>()->pos(), QPoint(54, 26));
}

void TestWindowPlaces::barPlaceIsWrittenAtDragEndAndAtTheEndOnly()
{
    TempConfig config;
    QVERIFY(config.writeSettings("[Option]\r\nSkin=/skins/brook\r\n"));
    WindowRegistry registry;
    registry.setHome<Bar>();
    Bar *bar = registry.show<Bar>();

    // Moves on the way are not written; the end of the drag is, with the rest kept.
    bar->move(100, 100);
    bar->move(130, 120);
    QCOMPARE(config.settingsBytes(), QByteArray("[Option]\r\nSkin=/skins/brook\r\n"));
    registry.windowDragged(bar);
    QCOMPARE(config.settingsBytes(),
             QByteArray("[Option]\r\nSkin=/skins/brook\r\nBARLEFT=130\r\nBARTOP=120\r\n"));

    // A click on the title strip that moves nothing writes nothing.
    QVERIFY(QFile::remove(config.settingsFile()));
    registry.windowDragged(bar);
    QVERIFY(!QFile::exists(config.settingsFile()));

    // Moved other than by a drag (by the window manager): written at the end.
    bar->move(300, 200);
    QVERIFY(registry.places().storeBarPlace());
    QCOMPARE(config.settingsBytes(), QByteArray("[OPTION]\r\nBARLEFT=300\r\nBARTOP=200\r\n"));
}

void TestWindowPlaces::dragPastAnEdgeIsPulledBack_data()
{
    // Which edges the drag went past: -1 the left or top, 1 the right or bottom.
    QTest::addColumn<QPoint>("past");
    QTest::newRow("left") << QPoint(-1, 0);
    QTest::newRow("right") << QPoint(1, 0);
    QTest::newRow("top") << QPoint(0, -1);
    QTest::newRow("bottom") << QPoint(0, 1);
    QTest::newRow("bottom right corner") << QPoint(1, 1);
    QTest::newRow("none: left where it was dropped") << QPoint(0, 0);
}

void TestWindowPlaces::dragPastAnEdgeIsPulledBack()
{
    QFETCH(QPoint, past);
    TempConfig config;
    WindowRegistry registry;
    registry.setHome<Bar>();
    Bar *bar = registry.show<Bar>();
    Planner *planner = registry.show<Planner>();
    const QRect area = screenArea();
    // Flush with the edges named, a third of the window past them when dropped.
    const auto place = [&](const QWidget *w, bool dropped) {
        const QSize over = dropped ? w->size() / 3 : QSize(0, 0);
        QPoint p(area.left() + 30, area.top() + 40);
        if (past.x() != 0)
            p.setX(past.x() < 0 ? area.left() - over.width()
                                : area.right() + 1 - w->width() + over.width());
        if (past.y() != 0)
            p.setY(past.y() < 0 ? area.top() - over.height()
                                : area.bottom() + 1 - w->height() + over.height());
        return p;
    };
    for (QWidget *w : {static_cast<QWidget *>(bar), static_cast<QWidget *>(planner)}) {
        dragTo(registry, w, place(w, true));
        QCOMPARE(w->pos(), place(w, false));
        QVERIFY(area.contains(w->geometry()));
    }
    // The bar's place is stored where it was pulled back to.
    QCOMPARE(config.settingsBytes(), "[OPTION]\r\nBARLEFT=" + QByteArray::number(bar->x()) +
                                         "\r\nBARTOP=" + QByteArray::number(bar->y()) + "\r\n");
}

void TestWindowPlaces::storedPlaceOffEveryScreenIsPulledBack_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QPoint>("expected"); // from the screen's bottom-right corner when negative

    QTest::newRow("on the screen")
        << QByteArray("[OPTION]\r\nBARLEFT=10\r\nBARTOP=20\r\n") << QPoint(10, 20);
    QTest::newRow("right of every screen")
        << QByteArray("[OPTION]\r\nBARLEFT=40000\r\nBARTOP=20\r\n") << QPoint(-1, 20);
    QTest::newRow("above and left of every screen")
        << QByteArray("[OPTION]\r\nBARLEFT=-500\r\nBARTOP=-900\r\n") << QPoint(0, 0);
    QTest::newRow("below every screen")
        << QByteArray("[OPTION]\r\nBARLEFT=5\r\nBARTOP=3000\r\n") << QPoint(5, -1);
}

void TestWindowPlaces::storedPlaceOffEveryScreenIsPulledBack()
{
    QFETCH(QByteArray, settings);
    QFETCH(QPoint, expected);
    TempConfig config;
    QVERIFY(config.writeSettings(settings));
    WindowRegistry registry;
    registry.setHome<Bar>();
    Bar *bar = registry.show<Bar>();
    const QRect area = screenArea();
    const QPoint place(expected.x() < 0 ? area.right() + 1 - bar->width() : expected.x(),
                       expected.y() < 0 ? area.bottom() + 1 - bar->height() : expected.y());
    QCOMPARE(bar->pos(), place);
    QVERIFY(area.contains(bar->geometry()));
}

void TestWindowPlaces::featureWindowsOpenBesideTheBarNeverOnIt()
{
    TempConfig config;
    QVERIFY(config.writeSettings("[OPTION]\r\nBARLEFT=100\r\nBARTOP=250\r\n"));
    WindowRegistry registry;
    registry.setHome<Bar>();
    Bar *bar = registry.show<Bar>();

    // Below the bar, then above it, clear of the bar and of each other.
    Player *player = registry.show<Player>();
    QCOMPARE(player->pos(), QPoint(100, 250 + bar->height()));
    Planner *planner = registry.show<Planner>();
    QCOMPARE(planner->pos(), QPoint(100, 250 - planner->height()));
    // Beside the planner, clear of the bar: nothing is left above the
    // planner, below it is the bar, so to its right.
    AddDate *add = registry.show<AddDate>();
    QCOMPARE(add->pos(), QPoint(100 + planner->width(), planner->y()));
    const QList<QWidget *> all{bar, player, planner, add};
    for (QWidget *a : all) {
        QVERIFY(screenArea().contains(a->geometry()));
        for (QWidget *b : all)
            QVERIFY(a == b || !a->geometry().intersects(b->geometry()));
    }

    // A window created hidden earlier opens by where the bar is when shown.
    registry.unload<Player>();
    registry.unload<Planner>();
    registry.unload<AddDate>();
    Planner *hidden = registry.get<Planner>();
    bar->move(200, 40);
    registry.show<Planner>();
    QCOMPARE(hidden->pos(), QPoint(200, 40 + bar->height()));
}

void TestWindowPlaces::movedWindowReopensWhereLeftUnlessTheBarIsThere()
{
    TempConfig config;
    WindowRegistry registry;
    registry.setHome<Bar>();
    Bar *bar = registry.show<Bar>();
    Planner *planner = registry.show<Planner>();
    const QPoint opened = planner->pos();

    // Moved (by a drag or by the window manager), closed, opened again.
    planner->move(20, 30);
    registry.unload<Planner>();
    QCOMPARE(registry.show<Planner>()->pos(), QPoint(20, 30));
    registry.unload<Planner>();
    // Not moved this time: still where the user left it.
    QCOMPARE(registry.show<Planner>()->pos(), QPoint(20, 30));
    registry.unload<Planner>();

    // The bar has come to lie there: the planner opens beside the bar instead.
    bar->move(10, 60);
    planner = registry.show<Planner>();
    QVERIFY(!planner->geometry().intersects(bar->geometry()));
    QCOMPARE(planner->pos(), QPoint(10, 60 + bar->height()));
    QVERIFY(opened != planner->pos());
}

void TestWindowPlaces::replacingWindowsOpenWhereTheWindowTheyReplaceWas()
{
    TempConfig config;
    WindowRegistry registry;
    registry.setHome<Bar>();
    Bar *bar = registry.show<Bar>();
    bar->move(100, 80);

    // Load Skin opens while the bar is still up, then closes it.
    QCOMPARE(registry.show<LoadSkin>()->pos(), QPoint(100, 80));
    registry.unload<Bar>();
    registry.unload<LoadSkin>();
    bar = static_cast<Bar *>(registry.showHome());
    QCOMPARE(bar->pos(), QPoint(100, 80));

    // Q.S. Setup closes the bar first; its browser takes the setup's place.
    registry.unload<Bar>();
    QuickStartSetup *setup = registry.show<QuickStartSetup>();
    QCOMPARE(setup->pos(), QPoint(100, 80));
    setup->move(150, 90);
    setup->hide();
    QCOMPARE(registry.show<ProgramBrowser>()->pos(), QPoint(150, 90));

    // The music setup opens where the player was, after the player closed.
    registry.showHome();
    Player *player = registry.show<Player>();
    player->move(400, 300);
    registry.unload<Player>();
    QCOMPARE(registry.show<MusicSetup>()->pos(), QPoint(400, 300));

    // A tall window where the bar was at the bottom of the screen: whole on the screen.
    registry.unload<QuickStartSetup>();
    registry.unload<ProgramBrowser>();
    bar = registry.find<Bar>();
    bar->move(100, screenArea().bottom() + 1 - bar->height());
    registry.unload<Bar>();
    WebNews *news = registry.show<WebNews>();
    QCOMPARE(news->pos(), QPoint(100, screenArea().bottom() + 1 - news->height()));
}

void TestWindowPlaces::geometryAtAnotherScreensScaleIsNotTrusted()
{
    TempConfig config;
    config.writeSettings("[OPTION]\r\nBARLEFT=100\r\nBARTOP=100\r\n");
    ReportedWindows owner;
    WindowPlaces places(owner);
    QWidget bar(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    bar.setFixedSize(312, 79);
    owner.windows[WindowId::MainBar] = &bar;
    places.place(WindowId::MainBar, &bar);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QCOMPARE(bar.pos(), QPoint(100, 100));
    QCOMPARE(*places.whereIs(WindowId::MainBar), QRect(100, 100, 312, 79)); // at its own scale

    // Reported at twice the scale, as if counted on another screen: twice
    // as far from the origin and twice as large.
    owner.misreported[WindowId::MainBar] = QRect(200, 200, 624, 158);
    QCOMPARE(*places.whereIs(WindowId::MainBar), QRect(100, 100, 312, 79));

    QWidget planner(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    planner.setFixedSize(304, 196);
    owner.windows[WindowId::Planner] = &planner;
    places.place(WindowId::Planner, &planner);
    const QRect placed(planner.pos(), planner.size());
    QVERIFY2(
        !placed.intersects(QRect(100, 100, 312, 79)),
        qPrintable(
            QStringLiteral("the planner at %1,%2 covers the bar").arg(placed.x()).arg(placed.y())));
    QCOMPARE(placed.topLeft(), QPoint(100, 179)); // right below the bar, where there is room
}

QTEST_MAIN(TestWindowPlaces)
#include "test_window_places.moc"
