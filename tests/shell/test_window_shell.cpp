// The window shell: lifetime in the registry, the shared frame, dragging by
// the title strip, and "-" minimizing through the registry.

#include "shell/framed_window.h"
#include "shell/window_registry.h"
#include "support/test_support.h"
#include "windowing/keep_above.h"
#include "windowing/minimizer.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWindow>

using namespace venbrook;

namespace {

// A window with the shared frame and one text box; counts its loads.
template<int Id> class Probe : public FramedWindow
{
public:
    // Registry id of this probe type; WinA and WinB get 8 and 9, and tests pass it to isLoaded.
    static constexpr int kId = Id;
    // Counts calls to load(). Each template instantiation has its own counter, so WinA and WinB
    // count separately; init() zeroes both before every test.
    static inline int loads = 0;

    // Sizes are in twips at 15 per pixel: 4680 x 2145 becomes the 312 x 143 window, and a title
    // width of 4455 becomes the 297-pixel strip checked in frameIsSharedAndCentred.
    explicit Probe(WindowRegistry &registry,
                   const QString &title = QStringLiteral("Venbrook - Probe"))
        : FramedWindow(registry, FrameSpec{.widthTw = 4680,
                                           .heightTw = 2145,
                                           .title = title,
                                           .titleWidthTw = 4455,
                                           .minimizeName = "Label2",
                                           .closeName = "Label3"})
    {
        // Tests write into this box to see whether its text survives hiding, or is gone after an
        // unload.
        box = addTextBox("Text2", QString(), 120, 480, 2000, 285);
        // The close label's click runs closeRequested, which unloads this same window while its
        // click signal is still being delivered.
        connect(closeLabel(), &ClickLabel::clicked, this, [this] { closeRequested(); });
    }
    // The count shows the registry calls load once per object it creates, not once per show.
    void load() override
    {
        ++loads;
        keepAbove(this);
    }

    QLineEdit *box;

protected:
    // "X": unload this window from inside its own click handler.
    void closeRequested() override { registry().unload<Probe>(); }
};

using WinA = Probe<8>;
using WinB = Probe<9>;

// Unloading only schedules deletion, so tests deliver the pending DeferredDelete events here to
// see the window actually destroyed.
void deletePending()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Local centre of w, so a click lands inside the label rather than on its edge.
QPoint centreOf(const QWidget *w)
{
    return w->rect().center();
}

} // namespace

class TestWindowShell : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void referenceCreatesHiddenAndLoadsOnce();
    void unloadDestroysAndNextReferenceLoadsAgain();
    void programEndsOnlyWhenNoWindowExists();
    void unloadAndShowInOneHandlerKeepsProgram();
    void closingFromOwnClickHandlerIsSafe();
    void frameIsSharedAndCentred();
    void cornerLabelsTakeClicksOverTitleStrip();
    void labelsShowTextAsPlainTextAndOnlyButtonsTakeFocus();
    void anyButtonOnTitleStripDrags_data();
    void anyButtonOnTitleStripDrags();
    void minimizeButtonAndUnloadOfMinimizedWindow();
};

// The load counters are static and outlive each test, so they start again from zero here.
void TestWindowShell::init()
{
    WinA::loads = 0;
    WinB::loads = 0;
}

void TestWindowShell::referenceCreatesHiddenAndLoadsOnce()
{
    WindowRegistry registry;
    QSignalSpy loaded(&registry, &WindowRegistry::windowLoaded);
    QVERIFY(!registry.find<WinA>());
    QVERIFY(!registry.isLoaded(WinA::kId));

    // The first reference creates and loads the window but leaves it hidden; later get, find and
    // show calls return that same object without loading it again.
    WinA *a = registry.get<WinA>();
    QVERIFY(a);
    QVERIFY(!a->isVisible());
    QCOMPARE(WinA::loads, 1);
    QCOMPARE(registry.get<WinA>(), a);
    QCOMPARE(registry.find<WinA>(), a);

    QCOMPARE(registry.show<WinA>(), a);
    QVERIFY(a->isVisible());
    QCOMPARE(WinA::loads, 1);

    // Hiding keeps the window and what its controls hold.
    a->box->setText(QStringLiteral("kept"));
    registry.hide<WinA>();
    QVERIFY(!a->isVisible());
    QVERIFY(registry.isLoaded(WinA::kId));
    QCOMPARE(registry.show<WinA>(), a);
    QCOMPARE(a->box->text(), QStringLiteral("kept"));
    QCOMPARE(WinA::loads, 1);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(registry.loadedCount(), 1);
}

void TestWindowShell::unloadDestroysAndNextReferenceLoadsAgain()
{
    WindowRegistry registry;
    // A QPointer turns null when the window is deleted, so the test can watch the deferred
    // deletion without a dangling pointer.
    QPointer<WinA> a = registry.show<WinA>();
    a->box->setText(QStringLiteral("gone"));
    registry.unload<WinA>();
    QVERIFY(!registry.isLoaded(WinA::kId));
    QVERIFY(!registry.find<WinA>());
    QVERIFY(a && !a->isVisible()); // hidden at once, deleted by the event loop
    deletePending();
    QVERIFY(a.isNull());

    // A new reference builds a new object: the load count reaches 2 and the box is empty, so
    // nothing of the unloaded instance carries over.
    WinA *again = registry.get<WinA>();
    QCOMPARE(WinA::loads, 2);
    QCOMPARE(again->box->text(), QString());

    // Unloading what does not exist changes nothing.
    QSignalSpy unloaded(&registry, &WindowRegistry::windowUnloaded);
    registry.unload<WinB>();
    // Ids 0 and one past kLastId name no window; unloading them, like unloading a WinB never
    // referenced, must emit no windowUnloaded.
    registry.unload(0);
    registry.unload(WindowRegistry::kLastId + 1);
    QCOMPARE(unloaded.count(), 0);
    QVERIFY(!registry.isLoaded(WinB::kId));
}

void TestWindowShell::programEndsOnlyWhenNoWindowExists()
{
    WindowRegistry registry;
    QSignalSpy ended(&registry, &WindowRegistry::lastWindowUnloaded);
    registry.show<WinA>();
    registry.get<WinB>(); // loaded, never shown: still a window
    registry.unload<WinA>();
    // Lets any deferred emission run before asserting that the program was not ended, since WinB
    // is still loaded.
    QCoreApplication::processEvents();
    QCOMPARE(ended.count(), 0);

    registry.unload<WinB>();
    // The emission may be deferred, hence QTRY; the following processEvents checks that it is not
    // emitted a second time.
    QTRY_COMPARE(ended.count(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(ended.count(), 1);
}

void TestWindowShell::unloadAndShowInOneHandlerKeepsProgram()
{
    // "X" of a feature window: unload it, then show its return window.
    WindowRegistry registry;
    QSignalSpy ended(&registry, &WindowRegistry::lastWindowUnloaded);
    registry.show<WinA>();
    registry.unload<WinA>();
    registry.show<WinB>();
    // Waiting lets any deferred last-window check run; WinB was loaded before the event loop
    // turned, so the count must stay zero.
    QTest::qWait(20);
    QCOMPARE(ended.count(), 0);
    QVERIFY(registry.isLoaded(WinB::kId));
}

void TestWindowShell::closingFromOwnClickHandlerIsSafe()
{
    WindowRegistry registry;
    QSignalSpy ended(&registry, &WindowRegistry::lastWindowUnloaded);
    QPointer<WinA> a = registry.show<WinA>();
    QVERIFY(QTest::qWaitForWindowExposed(a));
    // The click unloads the window inside its own handler: the registry marks it unloaded at once,
    // while deletion and lastWindowUnloaded wait for the event loop, which the QTRY macros let
    // run.
    QTest::mouseClick(a->closeLabel(), Qt::LeftButton, {}, centreOf(a->closeLabel()));
    QVERIFY(!registry.isLoaded(WinA::kId));
    QTRY_VERIFY(a.isNull());
    QTRY_COMPARE(ended.count(), 1);
}

void TestWindowShell::frameIsSharedAndCentred()
{
    WindowRegistry registry;
    WinA *a = registry.show<WinA>();
    QVERIFY(QTest::qWaitForWindowExposed(a));
    QCOMPARE(a->windowType(), Qt::Tool); // no taskbar button
    QVERIFY(a->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(a->windowTitle(), QStringLiteral("Venbrook - Probe")); // as its title strip
    QCOMPARE(a->size(), QSize(312, 143));                           // 4680 x 2145 twips
    QCOMPARE(a->minimumSize(), a->maximumSize());
    // The centre is compared within one pixel, since when the free space is odd, half of it cannot
    // be exact.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(qAbs(a->geometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(a->geometry().center().y() - screen.center().y()) <= 1);

    QCOMPARE(a->titleStrip()->objectName(), QStringLiteral("Label1"));
    QCOMPARE(a->titleStrip()->text(), QStringLiteral("Venbrook - Probe"));
    // The strip's 297-pixel width is the 4455-twip titleWidthTw divided by 15.
    QCOMPARE(a->titleStrip()->geometry(), QRect(8, 8, 297, 17));
    QCOMPARE(a->minimizeLabel()->objectName(), QStringLiteral("Label2"));
    QCOMPARE(a->minimizeLabel()->text(), QStringLiteral("-"));
    QCOMPARE(a->closeLabel()->objectName(), QStringLiteral("Label3"));
    QCOMPARE(a->closeLabel()->text(), QStringLiteral("X"));

    // A hidden window shown again keeps its place; one the user moved opens
    // where they left it, even after it was unloaded.
    a->move(a->pos() + QPoint(40, 30));
    const QPoint moved = a->pos();
    registry.hide<WinA>();
    registry.show<WinA>();
    QCOMPARE(a->pos(), moved);
    registry.unload<WinA>();
    WinA *fresh = registry.show<WinA>();
    QCOMPARE(fresh->pos(), moved);
}

void TestWindowShell::cornerLabelsTakeClicksOverTitleStrip()
{
    WindowRegistry registry;
    WinA *a = registry.show<WinA>();
    QVERIFY(QTest::qWaitForWindowExposed(a));
    // Each corner label's centre lies inside the title strip's rectangle, yet childAt returns the
    // corner, so the corners are stacked above the strip.
    for (ClickLabel *corner : {a->minimizeLabel(), a->closeLabel()}) {
        const QPoint at = corner->geometry().center();
        QVERIFY(a->titleStrip()->geometry().contains(at));
        QCOMPARE(a->childAt(at), corner);
    }
    QSignalSpy stripPressed(a->titleStrip(), &ClickLabel::mouseDown);
    QSignalSpy minimizeClicked(a->minimizeLabel(), &ClickLabel::clicked);
    // Sending the click to the window handle lets the window's own hit test pick the widget, as
    // with a real pointer; the minimize label gets the click and the strip sees no press.
    QTest::mouseClick(a->windowHandle(), Qt::LeftButton, {},
                      a->minimizeLabel()->geometry().center());
    QCOMPARE(minimizeClicked.count(), 1);
    QCOMPARE(stripPressed.count(), 0);
}

void TestWindowShell::labelsShowTextAsPlainTextAndOnlyButtonsTakeFocus()
{
    WindowRegistry registry;
    WinA *a = registry.show<WinA>();
    // Covers every ClickLabel in the window, the three frame labels included; plain text shows
    // characters such as angle brackets literally.
    for (ClickLabel *label : a->findChildren<ClickLabel *>())
        QCOMPARE(label->textFormat(), Qt::PlainText);
    // "-" and "X" are reached with Tab (a click gives them no focus); the title strip never.
    QCOMPARE(a->titleStrip()->focusPolicy(), Qt::NoFocus);
    QCOMPARE(a->minimizeLabel()->focusPolicy(), Qt::TabFocus);
    QCOMPARE(a->closeLabel()->focusPolicy(), Qt::TabFocus);
    // Face labels paint the system's window-background colour; corner labels let the window show.
    QVERIFY(a->titleStrip()->autoFillBackground());
    // Compared against the application palette's Base and Text roles.
    QCOMPARE(a->titleStrip()->palette().color(QPalette::Window),
             QApplication::palette().color(QPalette::Base));
    QCOMPARE(a->titleStrip()->palette().color(QPalette::WindowText),
             QApplication::palette().color(QPalette::Text));
    QVERIFY(!a->closeLabel()->autoFillBackground());
}

void TestWindowShell::anyButtonOnTitleStripDrags_data()
{
    // One row per mouse button, so dragging is checked for right and middle as well as left.
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left") << Qt::LeftButton;
    QTest::newRow("right") << Qt::RightButton;
    QTest::newRow("middle") << Qt::MiddleButton;
}

void TestWindowShell::anyButtonOnTitleStripDrags()
{
    QFETCH(Qt::MouseButton, button);
    WindowRegistry registry;
    WinA *a = registry.show<WinA>();
    QVERIFY(QTest::qWaitForWindowExposed(a));
    ClickLabel *strip = a->titleStrip();
    const QPoint start = a->pos();
    // Grab point in strip-local coordinates, away from the corner labels.
    const QPoint grab(30, 6);

    QTest::mousePress(strip, button, {}, grab);
    QTest::mouseMove(strip, grab + QPoint(37, 21));
    // The window follows the pointer's offset from the press point exactly.
    QCOMPARE(a->pos(), start + QPoint(37, 21));
    // Pointer positions are read in screen terms, so the next step goes on from there.
    QTest::mouseMove(strip, grab + QPoint(-50, 5));
    // The second move is local to a strip that has already moved by (37, 21), so the window ends
    // at start + (-13, 26) from the press, not at start + (-50, 5).
    QCOMPARE(a->pos(), start + QPoint(37 - 50, 21 + 5));
    QTest::mouseRelease(strip, button, {}, grab);
    const QPoint dropped = a->pos();

    // Released: moving on no longer moves the window.
    QCursor::setPos(a->mapToGlobal(grab + QPoint(60, 2)));
    QCoreApplication::processEvents();
    QCOMPARE(a->pos(), dropped);
}

void TestWindowShell::minimizeButtonAndUnloadOfMinimizedWindow()
{
    WindowRegistry registry;
    // In tray mode, minimizing puts the window in the minimizer's list and shows a tray icon.
    registry.minimizer()->setMode(Minimizer::Mode::Tray);
    QSignalSpy ended(&registry, &WindowRegistry::lastWindowUnloaded);
    WinA *a = registry.show<WinA>();
    QVERIFY(QTest::qWaitForWindowExposed(a));
    QTest::mouseClick(a->minimizeLabel(), Qt::LeftButton, {}, centreOf(a->minimizeLabel()));
    QVERIFY(a->isMinimized());
    // The list holds exactly this window, and only once.
    QCOMPARE(registry.minimizer()->minimizedWindows(), QList<QWidget *>{a});
    QVERIFY(registry.minimizer()->trayIcon()->isVisible());

    // The tray icon is no window: unloading the last window still ends the program.
    registry.unload<WinA>();
    // Unloading removes the window from the list; it was the only minimized window, so the tray
    // icon is hidden too.
    QVERIFY(registry.minimizer()->minimizedWindows().isEmpty());
    QVERIFY(!registry.minimizer()->trayIcon()->isVisible());
    QTRY_COMPARE(ended.count(), 1);
}

// Builds the application object and runs every private slot as a test, calling init() before each
// one.
QTEST_MAIN(TestWindowShell)
#include "test_window_shell.moc"
