// The main bar and its menus: load, hints, clock, exit, the quick-start
// captions and launching.

#include "mainbar/clock.h"
#include "mainbar/launcher.h"
#include "mainbar/main_bar.h"
#include "mainbar/menu_holder.h"
#include "quickstart/command_words.h"
#include "shell/window_registry.h"
#include "support/clock_check.h"
#include "support/controls.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace venbrook;
using venbrook::test::box;
using venbrook::test::label;
using venbrook::test::TempConfig;
using venbrook::test::writeFile;

namespace {

// A quick-start command that starts the tests' helper program, the same on
// every system, with these arguments.
QByteArray helperCommand(const QStringList &arguments)
{
    // commandLineOf joins the helper's path and the arguments into one command line, quoting any
    // word that has blanks, so the helper gets each argument as a single word.
    return commandLineOf(QStringList{venbrook::test::testHelperPath()} + arguments).toUtf8();
}

} // namespace

namespace {

// Shown over the Quick Start control, and also its accessible description whenever no failure is
// being told.
const QString kQuickStartHint =
    QStringLiteral("Setup Quick Start Menu for easy access to your fav. programs");
// The caption of a slot with no usable command.
const QString kEmptySlot = QStringLiteral("(empty \u2014 set it in Q.S. Setup)");

// Stands in for the feature windows the exit control must or must not touch.
template<int Id> class Other : public FramedWindow
{
public:
    // The registry keeps windows by this id; the tests use 3, 4, 6 and 7 to check which windows
    // the exit control closes.
    static constexpr int kId = Id;
    explicit Other(WindowRegistry &registry)
        : FramedWindow(registry, FrameSpec{.widthTw = 4680,
                                           .heightTw = 2145,
                                           .title = QStringLiteral("Venbrook - Other"),
                                           .titleWidthTw = 4455,
                                           .minimizeName = "Label2",
                                           .closeName = "Label3"})
    {
    }
    // Loading does nothing and a close request is ignored, so these windows change only when the
    // registry unloads them.
    void load() override {}

protected:
    void closeRequested() override {}
};

QString hintOf(const MainBar *bar)
{
    return label(bar, MainBar::kHintLine)->text();
}

QStringList slotCaptions(const MenuHolder *holder)
{
    QStringList out;
    // Captions are read for slots 1 to kSlotCount, in order.
    for (int slot = 1; slot <= kSlotCount; ++slot)
        out << holder->slotCaption(slot);
    return out;
}

// A named control's middle, or a place given as "@x,y", in the bar's coordinates.
QPoint placeOn(const MainBar *bar, const QString &where)
{
    // For "@x,y" the two numbers are read as they are; for example "@-40,40" gives (-40, 40), a
    // point left of the bar.
    if (where.startsWith(u'@')) {
        const QStringList xy = where.mid(1).split(u',');
        return QPoint(xy[0].toInt(), xy[1].toInt());
    }
    // Any other text names a control, and the point is the centre of that control's geometry.
    return label(bar, where.toLatin1().constData())->geometry().center();
}

// Moves the pointer to a named control of the bar, or to a place given as "@x,y"
// in the bar's coordinates, as a person moving the mouse would. Onto the bar, it
// waits until the bar has been told of the move, as the window system tells it
// when it will; off it, until the pointer is there (leaving changes no hint).
// False when that never came.
bool movePointerTo(MainBar *bar, const QString &where)
{
    const QPoint local = placeOn(bar, where);
    // Inside the bar, the helper waits for the bar to be told of the move; outside, the cursor is
    // set directly and the wait (up to 5 s) lasts until it reports that place.
    if (bar->rect().contains(local))
        return venbrook::test::movePointer(bar, local);
    const QPoint global = bar->mapToGlobal(local);
    QCursor::setPos(global);
    return QTest::qWaitFor([global] { return QCursor::pos() == global; }, 5000);
}

MainBar *showBar(WindowRegistry &registry)
{
    MainBar *bar = registry.show<MainBar>();
    // Null when the bar is never exposed; callers check the result.
    if (!QTest::qWaitForWindowExposed(bar))
        return nullptr;
    return bar;
}

} // namespace

class TestMainBar : public QObject
{
    Q_OBJECT

private slots:
    void loadWithoutSettingsFile();
    void loadReadsNamesAndShowsThemAsTyped();
    void hintLine_data();
    void hintLine();
    void clockShowsTimeAndWaitsForNextChange();
    void clockFormat_data();
    void clockFormat();
    void msecsToNextChange_data();
    void msecsToNextChange();
    void exitClosesOnlyTheBarAndQuickStartWindows();
    void exitWithNothingElseOpenEndsProgram();
    void slotCaption_data();
    void slotCaption();
    void menuHolderCreatedAgainShowsStoredNames();
    void plannerItemClosesMenuHolder();
    void popupsBelongToMenuHolder();
    void launchStartsCommandEachTime();
    void launchFailure_data();
    void launchFailure();
    void commandRunsAsQuoted();
    void failureLineGoesAfterNextStartOrAWhile();
    void programEndingAtOnceIsTold();
    void menuItemClosingBarFromItsPopupIsSafe();
};

void TestMainBar::loadWithoutSettingsFile()
{
    TempConfig config;
    WindowRegistry registry;
    registry.setHome<MainBar>();
    MainBar *bar = showBar(registry);
    QVERIFY(bar);
    // Loading reads settings but does not create the file.
    QVERIFY(!QFile::exists(config.settingsFile()));
    QVERIFY(bar->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(bar->size(), QSize(312, 79));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The bar's centre lies within one pixel of the centre of the available screen area, which
    // leaves room for rounding.
    QVERIFY(qAbs(bar->geometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(bar->geometry().center().y() - screen.center().y()) <= 1);
    // The clock text is printed if the check fails.
    QVERIFY2(test::clockShowsNow(label(bar, MainBar::kClock)->text()),
             qPrintable(label(bar, MainBar::kClock)->text()));
    QCOMPARE(hintOf(bar), FramedWindow::creditLine());
    QCOMPARE(label(bar, MainBar::kQuickStart)->text(), QStringLiteral("Quick Start"));
    QCOMPARE(label(bar, MainBar::kOptions)->text(), QStringLiteral("Options"));
    QVERIFY(box(bar, MainBar::kSkinField)->isHidden());
    QCOMPARE(box(bar, MainBar::kSkinField)->text(), QString());

    // The load set the four captions from the missing keys: each says the
    // slot is empty and cannot be chosen.
    MenuHolder *holder = registry.find<MenuHolder>();
    QVERIFY(holder);
    QVERIFY(!holder->isVisible());
    // Four copies of the empty-slot caption.
    QCOMPARE(slotCaptions(holder), QStringList(4, kEmptySlot));
    for (int slot = 1; slot <= kSlotCount; ++slot)
        QVERIFY(!holder->slotItem(slot)->isEnabled());
}

void TestMainBar::loadReadsNamesAndShowsThemAsTyped()
{
    TempConfig config;
    // The names contain "&" and markup on purpose: QS1N has an "&", QS2N has tags and QS4N has a
    // doubled "&&".
    config.writeSettings("[QS]\r\nQS1=a\r\nQS2=b\r\nQS4=d\r\n"
                         "QS1N=R&D tools\r\nQS2N=<b>Editor</b>\r\nQS4N=&&x\r\n");
    WindowRegistry registry;
    registry.setHome<MainBar>();
    registry.get<MainBar>();
    MenuHolder *holder = registry.find<MenuHolder>();
    // Captions keep the raw names; slot 3 has no command, so it shows the empty-slot caption even
    // though slot 4 has one.
    QCOMPARE(slotCaptions(holder), (QStringList{"R&D tools", "<b>Editor</b>", kEmptySlot, "&&x"}));
    // "&" is no shortcut marker: the item's text escapes it.
    QCOMPARE(holder->slotItem(1)->text(), QStringLiteral("R&&D tools"));
    // Each "&" is doubled: "&&x" becomes "&&&&x", so the menu shows "&&x".
    QCOMPARE(holder->slotItem(4)->text(), QStringLiteral("&&&&x"));
}

void TestMainBar::hintLine_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("path"); // where the pointer goes, in order
    QTest::addColumn<QString>("hint");

    QTest::newRow("title strip")
        << QStringList{FramedWindow::kTitleStrip} << QStringLiteral("Click and hold to move program");
    QTest::newRow("minimize over the strip")
        << QStringList{MainBar::kMinimize} << QStringLiteral("Click to minimize");
    QTest::newRow("exit") << QStringList{MainBar::kClose} << QStringLiteral("Click to exit");
    QTest::newRow("clock")
        << QStringList{MainBar::kClock} << QStringLiteral("Displays the current system time");
    QTest::newRow("options") << QStringList{MainBar::kOptions} << QStringLiteral("Click to see options");
    QTest::newRow("quick start, then onto the hint line keeps it")
        << QStringList{MainBar::kQuickStart, MainBar::kHintLine} << kQuickStartHint;
    // Moving from Quick Start to the point (3, 40), which is no control, brings back the credit
    // line.
    QTest::newRow("quick start, then the background restores the credit line")
        << QStringList{MainBar::kQuickStart, "@3,40"} << FramedWindow::creditLine();
    QTest::newRow("gap between the buttons is background")
        << QStringList{MainBar::kQuickStart, "@76,40"} << FramedWindow::creditLine();
    // The place of the hidden skin field counts as background.
    QTest::newRow("hidden text box's place is background")
        << QStringList{MainBar::kOptions, "@160,40"} << FramedWindow::creditLine();
    // The point (-40, 40) is off the bar, so leaving keeps the Options hint.
    QTest::newRow("leaving the window keeps the last hint")
        << QStringList{MainBar::kOptions, "@-40,40"} << QStringLiteral("Click to see options");
    // clang-format on
}

void TestMainBar::hintLine()
{
    QFETCH(QStringList, path);
    QFETCH(QString, hint);
    TempConfig config;
    WindowRegistry registry;
    registry.setHome<MainBar>();
    MainBar *bar = showBar(registry);
    QVERIFY(bar);
    // Every row starts with the pointer off the bar, so no hint from an earlier row carries over.
    QVERIFY(movePointerTo(bar, QStringLiteral("@-60,-60")));
    QCOMPARE(hintOf(bar), FramedWindow::creditLine());
    // A step that never arrives fails, naming that step.
    for (const QString &step : path)
        QVERIFY2(movePointerTo(bar, step), qPrintable(step));
    QCOMPARE(hintOf(bar), hint);
}

void TestMainBar::clockShowsTimeAndWaitsForNextChange()
{
    TempConfig config;
    WindowRegistry registry;
    registry.setHome<MainBar>();
    // The time is taken before loading, so the first text may match either the load time or now,
    // in case a second passes between them.
    const QTime started = QTime::currentTime();
    MainBar *bar = registry.get<MainBar>();
    ClickLabel *clock = label(bar, MainBar::kClock);
    const QTimer &timer = bar->clockTimer();
    QVERIFY(timer.isActive());
    // The timer fires once and must be started again at each tick.
    QVERIFY(timer.isSingleShot());
    QCOMPARE(timer.objectName(), QStringLiteral("Timer1"));

    // Aimed just past the next whole second, never a fast poll.
    const QTime now = QTime::currentTime();
    QVERIFY2(timer.interval() > 1 && timer.interval() <= 1001,
             qPrintable(QString::number(timer.interval())));
    // This is where in a second the timer fires; for example, now at .400 with 601 ms left gives
    // 1001 % 1000 = 1, just after the whole second; 990 to 50 allows for delay.
    const int landsAtMsec = (now.msec() + timer.remainingTime()) % 1000;
    QVERIFY2(landsAtMsec <= 50 || landsAtMsec >= 990, qPrintable(QString::number(landsAtMsec)));

    const QString first = clock->text();
    QVERIFY(first == clockText(started, QLocale::system()) ||
            first == clockText(QTime::currentTime(), QLocale::system()));
    // Waits up to 2.5 s, long enough for at least one tick.
    QTRY_VERIFY_WITH_TIMEOUT(clock->text() != first, 2500);
    QCOMPARE(clock->text(), clockText(QTime::currentTime(), QLocale::system()));
    // The timer is still active after firing, so it was started again.
    QVERIFY(timer.isActive());
}

void TestMainBar::clockFormat_data()
{
    // clang-format off
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("format");
    QTest::newRow("en_US") << "en_US" << "h:mm:ss AP";
    QTest::newRow("C") << "C" << "HH:mm:ss";
    QTest::newRow("de_DE") << "de_DE" << "HH:mm:ss";
    // clang-format on
}

void TestMainBar::clockFormat()
{
    QFETCH(QString, locale);
    QFETCH(QString, format);
    // The long format without its time zone, which would not fit the clock.
    QCOMPARE(venbrook::clockFormat(QLocale(locale)), format);
    // 13:05:09 in en_US reads as a 12-hour time with PM.
    QCOMPARE(clockText(QTime(13, 5, 9), QLocale(QStringLiteral("en_US"))),
             QStringLiteral("1:05:09 PM"));
}

void TestMainBar::msecsToNextChange_data()
{
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("wait");
    // Each wait reaches 1 ms past the next change: .000 gives 1000+1, .999 gives 1+1, .400 gives
    // 600+1, and 12:00:30.500 with no seconds shown waits 29500+1 until 12:01.
    QTest::newRow("on the second") << QTime(12, 0, 0, 0) << "HH:mm:ss" << 1001;
    QTest::newRow("just before it") << QTime(12, 0, 0, 999) << "HH:mm:ss" << 2;
    QTest::newRow("midway") << QTime(23, 59, 59, 400) << "h:mm:ss AP" << 601;
    QTest::newRow("no seconds shown") << QTime(12, 0, 30, 500) << "HH:mm" << 29501;
}

void TestMainBar::msecsToNextChange()
{
    QFETCH(QTime, now);
    QFETCH(QString, format);
    QFETCH(int, wait);
    QCOMPARE(msecsToNextClockChange(now, format), wait);
}

void TestMainBar::exitClosesOnlyTheBarAndQuickStartWindows()
{
    TempConfig config;
    WindowRegistry registry;
    registry.setHome<MainBar>();
    MainBar *bar = showBar(registry);
    QVERIFY(bar);
    // Windows 3 and 7 are only loaded and 4 and 6 are shown, so whether a window closes cannot
    // depend on whether it is visible.
    registry.get<Other<3>>();
    registry.show<Other<4>>();
    registry.show<Other<6>>();
    registry.get<Other<7>>();
    // The spies are created after setup, so they count only what the exit click does.
    QSignalSpy loaded(&registry, &WindowRegistry::windowLoaded);
    QSignalSpy unloaded(&registry, &WindowRegistry::windowUnloaded);
    QSignalSpy ended(&registry, &WindowRegistry::lastWindowUnloaded);

    QTest::mouseClick(label(bar, MainBar::kClose), Qt::LeftButton);
    QCOMPARE(loaded.count(),
             0); // QuickStartNamesWindow was not open and is not created to be closed
    QStringList order;
    // The first argument of each windowUnloaded signal is the window id.
    for (const auto &args : unloaded)
        order << args.at(0).toString();
    // Windows 3 and 4 close, after 1 and 2, in order of id.
    QCOMPARE(order, (QStringList{"1", "2", "3", "4"}));
    QVERIFY(registry.isLoaded(6));
    QVERIFY(registry.isLoaded(7));
    // A short wait lets a queued lastWindowUnloaded arrive if one was sent; none should, because 6
    // and 7 are still loaded.
    QTest::qWait(10);
    QCOMPARE(ended.count(), 0);
}

void TestMainBar::exitWithNothingElseOpenEndsProgram()
{
    TempConfig config;
    WindowRegistry registry;
    registry.setHome<MainBar>();
    MainBar *bar = showBar(registry);
    QVERIFY(bar);
    QSignalSpy ended(&registry, &WindowRegistry::lastWindowUnloaded);
    QTest::mouseClick(label(bar, MainBar::kClose), Qt::LeftButton);
    QCOMPARE(registry.loadedCount(), 0);
    // Every window is unloaded at once; the end signal is awaited, because it may come later.
    QTRY_COMPARE(ended.count(), 1);
}

void TestMainBar::slotCaption_data()
{
    QTest::addColumn<QByteArray>("keys"); // slot 1's keys in section QS
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("nothing stored") << QByteArray() << kEmptySlot << false;
    QTest::newRow("a name without a command") << QByteArray("QS1N=Editor") << kEmptySlot << false;
    QTest::newRow("a blank command") << QByteArray("QS1=  \r\nQS1N=Editor") << kEmptySlot << false;
    // Empty quotes give an empty program word, which counts as no command.
    QTest::newRow("empty quotes") << QByteArray("QS1=\"\"\r\nQS1N=Editor") << kEmptySlot << false;
    QTest::newRow("a command and a name")
        << QByteArray("QS1=/usr/bin/gedit --new-window\r\nQS1N=Notes") << QStringLiteral("Notes")
        << true;
    // With no name, or only a blank one, the caption is the program's file name.
    QTest::newRow("a command without a name")
        << QByteArray("QS1=/usr/bin/gedit --new-window") << QStringLiteral("gedit") << true;
    QTest::newRow("a blank name") << QByteArray("QS1=/usr/bin/gedit\r\nQS1N=   ")
                                  << QStringLiteral("gedit") << true;
    // The quotes keep the blanks, so the caption is "run me".
    QTest::newRow("a quoted program with blanks")
        << QByteArray("QS1=\"/opt/my tools/run me\" -x") << QStringLiteral("run me") << true;
    QTest::newRow("a program on the search path")
        << QByteArray("QS1=xterm -e top") << QStringLiteral("xterm") << true;
}

void TestMainBar::slotCaption()
{
    QFETCH(QByteArray, keys);
    QFETCH(QString, caption);
    QFETCH(bool, enabled);
    TempConfig config;
    // With no keys, the file holds just the section header and a blank line.
    config.writeSettings("[QS]\r\n" + keys + "\r\n");
    // The bytes are kept so it can be proved that Refresh writes nothing.
    const QByteArray stored = config.settingsBytes();
    WindowRegistry registry;
    registry.setHome<MainBar>();
    registry.get<MainBar>();
    MenuHolder *holder = registry.find<MenuHolder>();
    QCOMPARE(holder->slotCaption(1), caption);
    QCOMPARE(holder->slotItem(1)->isEnabled(), enabled);
    // "Refresh Menu" gives the same; nothing stored is touched.
    holder->quickStartMenu()->findChild<QAction *>(MenuHolder::kRefreshItem)->trigger();
    QCOMPARE(holder->slotCaption(1), caption);
    QCOMPARE(holder->slotItem(1)->isEnabled(), enabled);
    QCOMPARE(config.settingsBytes(), stored);
}

void TestMainBar::menuHolderCreatedAgainShowsStoredNames()
{
    TempConfig config;
    config.writeSettings("[QS]\r\nQS1=a\r\nQS3=c\r\nQS1N=One\r\nQS3N=Three\r\n");
    WindowRegistry registry;
    registry.setHome<MainBar>();
    registry.get<MainBar>();
    // A newly loaded holder reads the stored names as it loads.
    registry.unload<MenuHolder>();
    MenuHolder *holder = registry.get<MenuHolder>();
    QCOMPARE(slotCaptions(holder), (QStringList{"One", kEmptySlot, "Three", kEmptySlot}));

    // Names saved meanwhile show at the next refresh.
    QAction *refresh = holder->quickStartMenu()->findChild<QAction *>(MenuHolder::kRefreshItem);
    QCOMPARE(refresh->text(), QStringLiteral("Refresh Menu"));
    // QS3 and QS1N are gone now, so slot 1 falls back to its command "a".
    config.writeSettings("[QS]\r\nQS1=a\r\nQS2=b\r\nQS2N=Two\r\n");
    refresh->trigger();
    QCOMPARE(slotCaptions(holder), (QStringList{"a", "Two", kEmptySlot, kEmptySlot}));
}

void TestMainBar::plannerItemClosesMenuHolder()
{
    TempConfig config;
    config.writeSettings("[QS]\r\nQS1=a\r\nQS1N=One\r\n");
    WindowRegistry registry;
    registry.setHome<MainBar>();
    showBar(registry);
    QPointer<MenuHolder> holder = registry.find<MenuHolder>();
    holder->optionMenu()->findChild<QAction *>(MenuHolder::kPlannerItem)->trigger();
    // Only the holder is unloaded; the bar stays loaded.
    QVERIFY(!registry.isLoaded(MenuHolder::kId));
    QVERIFY(registry.isLoaded(MainBar::kId));
    QTRY_VERIFY(holder.isNull());
    // The next quick-start popup creates a holder that shows the stored names at once.
    QCOMPARE(slotCaptions(registry.get<MenuHolder>()),
             (QStringList{"One", kEmptySlot, kEmptySlot, kEmptySlot}));
}

void TestMainBar::popupsBelongToMenuHolder()
{
    TempConfig config;
    WindowRegistry registry;
    registry.setHome<MainBar>();
    MainBar *bar = showBar(registry);
    QVERIFY(bar);
    registry.unload<MenuHolder>();
    // The old holder is deleted at once, so the click below has to create a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // "Quick Start" refers to the menu holder, creating it again.
    QTest::mouseClick(label(bar, MainBar::kQuickStart), Qt::LeftButton);
    MenuHolder *holder = registry.find<MenuHolder>();
    QVERIFY(holder);
    QTRY_VERIFY(holder->quickStartMenu()->isVisible());
    QStringList items;
    for (QAction *a : holder->quickStartMenu()->actions())
        items << a->text();
    // Setup comes first, then the four slots, then Refresh: six items in all.
    QCOMPARE(items, (QStringList{"Q.S. Setup", kEmptySlot, kEmptySlot, kEmptySlot, kEmptySlot,
                                 "Refresh Menu"}));
    // The popup is closed before Options opens its own.
    holder->quickStartMenu()->close();

    QTest::mouseClick(label(bar, MainBar::kOptions), Qt::LeftButton);
    QTRY_VERIFY(holder->optionMenu()->isVisible());
    items.clear();
    for (QAction *a : holder->optionMenu()->actions())
        items << a->text();
    QCOMPARE(items, (QStringList{"Load Skin", "Music Player", "Planner", "Web News",
                                 "Planner Reminders"}));
    holder->optionMenu()->close();
}

void TestMainBar::launchStartsCommandEachTime()
{
    TempConfig config;
    QTemporaryDir work;
    // A file name with blanks, which the quoted command must keep whole.
    const QString made = work.filePath("made by slot 2");
    // Quotes keep the spaced argument whole.
    config.writeSettings("[QS]\r\nQS2=" + helperCommand({"append", made, "made"}) + "\r\n");
    WindowRegistry registry;
    registry.setHome<MainBar>();
    MainBar *bar = showBar(registry);
    MenuHolder *holder = registry.find<MenuHolder>();
    holder->slotItem(2)->trigger();
    QTRY_VERIFY(QFile::exists(made));
    // A successful start changes no hint.
    QCOMPARE(hintOf(bar), FramedWindow::creditLine());

    // Read again at each choice: a command saved meanwhile is the one started.
    const QString second = work.filePath("second");
    config.writeSettings("[QS]\r\nQS2=" + helperCommand({"append", second, "run"}) + "\r\n");
    holder->slotItem(2)->trigger();
    holder->slotItem(2)->trigger();
    // The two choices each append one "run" line.
    QTRY_COMPARE(test::readFile(second), QByteArray("run\nrun\n"));
}

void TestMainBar::launchFailure_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("message"); // empty: nothing is told
    // In these rows nothing can run and nothing is told, so the Quick Start hint stays.
    QTest::newRow("missing key") << QByteArray() << QString();
    QTest::newRow("blank command") << QByteArray("QS1=   ") << QString();
    QTest::newRow("empty quotes") << QByteArray("QS1=\"\"") << QString();
    QTest::newRow("no such program")
        << QByteArray("QS1=/no/such/venbrook-program --flag")
        << QStringLiteral("Could not start: /no/such/venbrook-program --flag");
    QTest::newRow("not a program")
        << QByteArray("QS1=NOT_EXECUTABLE") << QStringLiteral("Could not start: NOT_EXECUTABLE");
}

void TestMainBar::launchFailure()
{
    QFETCH(QByteArray, command);
    QFETCH(QString, message);
#ifdef Q_OS_WIN
    if (command.contains("NOT_EXECUTABLE"))
        QSKIP("Windows opens a file that is no program as Explorer opens it");
#endif
    TempConfig config;
    QTemporaryDir work;
    const QString plainFile = work.filePath("notes.txt");
    writeFile(plainFile, "#!/bin/sh\n");
    // Without the execute bit the file cannot run, even though it begins with a script line.
    QFile::setPermissions(plainFile, QFile::ReadOwner | QFile::WriteOwner);
    command.replace("NOT_EXECUTABLE", plainFile.toUtf8());
    message.replace(QStringLiteral("NOT_EXECUTABLE"), plainFile);
    config.writeSettings("[QS]\r\n" + command + "\r\n");

    WindowRegistry registry;

    registry.setHome<MainBar>();
    MainBar *bar = showBar(registry);
    QVERIFY(bar);
    // The pointer goes off the bar and then onto Quick Start, so its hint is showing before the
    // slot is chosen.
    QVERIFY(movePointerTo(bar, QStringLiteral("@-60,-60")));
    QVERIFY(movePointerTo(bar, MainBar::kQuickStart));
    registry.find<MenuHolder>()->slotItem(1)->trigger();
    if (message.isEmpty()) {
        QCOMPARE(hintOf(bar), kQuickStartHint);
        return;
    }
    QCOMPARE(hintOf(bar), message);
    // A move event without movement, as when the popup closes, leaves it.
    emit label(bar, MainBar::kQuickStart)->mouseMoved();
    QCOMPARE(hintOf(bar), message);
    // The mouse moving over the bar again brings back the usual hints.
    QVERIFY(movePointerTo(bar, MainBar::kOptions));
    QCOMPARE(hintOf(bar), QStringLiteral("Click to see options"));
}

void TestMainBar::commandRunsAsQuoted()
{
#ifdef Q_OS_WIN
    QSKIP("It runs sh, with the quoting of a Linux shell; Windows' own rules are "
          "test_command_words'");
#endif
    TempConfig config;
    QTemporaryDir work;
    const QString out = work.filePath("words");
    // Single quotes hold a blank as double quotes do; what the shell gets as
    // its arguments is what the person wrote between the quotes.
    config.writeSettings("[QS]\r\nQS1=sh -c 'printf \"%s|\" \"$@\" > \"$0\"' '" + out.toUtf8() +
                         "' 'Hello there' \"a 'b'\" c\\ d\r\n");
    WindowRegistry registry;
    registry.setHome<MainBar>();
    MainBar *bar = showBar(registry);
    QVERIFY(bar);
    registry.find<MenuHolder>()->slotItem(1)->trigger();
    QTRY_COMPARE(test::readFile(out), QByteArray("Hello there|a 'b'|c d|"));
    QCOMPARE(hintOf(bar), FramedWindow::creditLine());
}

void TestMainBar::failureLineGoesAfterNextStartOrAWhile()
{
    TempConfig config;
    QTemporaryDir work;
    // Slot 1 names a program that is not on the path; slot 2 runs the helper, which writes "ran".
    config.writeSettings("[QS]\r\nQS1=nosuchprog-venbrook --flag\r\nQS2=" +
                         helperCommand({"append", work.filePath("ran"), "ran"}) + "\r\n");
    WindowRegistry registry;
    registry.setHome<MainBar>();
    MainBar *bar = showBar(registry);
    QVERIFY(bar);
    MenuHolder *holder = registry.find<MenuHolder>();
    ClickLabel *quickStart = label(bar, MainBar::kQuickStart);
    const QString failure = QStringLiteral("Could not start: nosuchprog-venbrook --flag");

    // From the keyboard, with no mouse move to put it away: the next
    // program that starts does.
    holder->slotItem(1)->trigger();
    QCOMPARE(hintOf(bar), failure);
    // The failure also replaces Quick Start's accessible description, not only the visible line.
    QCOMPARE(quickStart->accessibleDescription(), failure);
    holder->slotItem(2)->trigger();
    QCOMPARE(hintOf(bar), FramedWindow::creditLine());
    // Once the next program starts, the description goes back to the Quick Start hint.
    QCOMPARE(quickStart->accessibleDescription(), kQuickStartHint);

    // Left alone, it goes after a while.
    auto *timer = bar->findChild<QTimer *>(QStringLiteral("FailureTimer"));
    QVERIFY(timer);
    // Long enough to read a long command at leisure.
    QVERIFY(timer->interval() >= 10000);
    // The interval is cut to 50 ms before the next failure, so the wait for it to clear stays
    // short.
    timer->setInterval(50);
    holder->slotItem(1)->trigger();
    QCOMPARE(hintOf(bar), failure);
    QTRY_COMPARE(hintOf(bar), FramedWindow::creditLine());
    QCOMPARE(quickStart->accessibleDescription(), kQuickStartHint);
}

void TestMainBar::programEndingAtOnceIsTold()
{
    TempConfig config;
    config.writeSettings("[QS]\r\nQS1=" + helperCommand({"exit", "1"}) + "\r\n");
    WindowRegistry registry;
    registry.setHome<MainBar>();
    MainBar *bar = showBar(registry);
    QVERIFY(bar);
    registry.find<MenuHolder>()->slotItem(1)->trigger();
    // It did start, so nothing is told at first.
    QCOMPARE(hintOf(bar), FramedWindow::creditLine());
    // The message gives the helper's file name, not its full path, then how it ended.
    const QString told = QFileInfo(venbrook::test::testHelperPath()).fileName() +
                         QStringLiteral(" ended at once (exit status 1)");
    // Allows up to 10 s for the helper to end and for that to be told.
    QTRY_COMPARE_WITH_TIMEOUT(hintOf(bar), told, 10000);
    QCOMPARE(label(bar, MainBar::kQuickStart)->accessibleDescription(), told);
}

void TestMainBar::menuItemClosingBarFromItsPopupIsSafe()
{
    // "Load Skin" runs from the bar's own popup and closes the bar.
    TempConfig config;
    WindowRegistry registry;
    registry.setHome<MainBar>();
    QPointer<MainBar> bar = showBar(registry);
    QVERIFY(bar);
    QTest::mouseClick(label(bar, MainBar::kOptions), Qt::LeftButton);
    QMenu *options = registry.find<MenuHolder>()->optionMenu();
    QTRY_VERIFY(options->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(options));
    QAction *loadSkin = options->findChild<QAction *>(MenuHolder::kLoadSkinItem);
    // The click lands on the item inside the open popup, so the action runs while the popup is
    // still handling the click, and that action closes the bar.
    QTest::mouseClick(options, Qt::LeftButton, {}, options->actionGeometry(loadSkin).center());
    // The bar is deleted afterwards, without a crash.
    QTRY_VERIFY(bar.isNull());
    // After the bar is gone, window 6 is loaded and shown.
    QVERIFY(registry.isLoaded(6));
    QVERIFY(registry.window(6)->isVisible());
}

QTEST_MAIN(TestMainBar)
#include "test_main_bar.moc"
