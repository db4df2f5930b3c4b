#include "mainbar/main_bar.h"

#include "mainbar/clock.h"
#include "mainbar/menu_holder.h"
#include "mainbar/reminders.h"
#include "shell/window_registry.h"
#include "windowing/keep_above.h"
#include "windowing/workspaces.h"

#include <QAccessible>
#include <QCursor>
#include <QMenu>
#include <QShortcut>

namespace venbrook {

namespace {
// How long a menu opened from the keys is alone a screen reader's focus,
// before its first item is chosen: long enough for the reader to say it.
constexpr std::chrono::milliseconds kMenuHeardAlone{150};

// Chooses menu's first item that can be chosen, unless one is chosen already.
void chooseFirstItem(QMenu *menu)
{
    if (menu->activeAction())
        return;
    for (QAction *item : menu->actions()) {
        if (item->isVisible() && item->isEnabled() && !item->isSeparator()) {
            menu->setActiveAction(item);
            return;
        }
    }
}

// A key pressed in a menu before its first item is chosen: the item is
// chosen first, so that Return starts it and Down goes on to the second.
class FirstItemOnKey : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            if (auto *menu = qobject_cast<QMenu *>(watched))
                chooseFirstItem(menu);
        return QObject::eventFilter(watched, event);
    }
};

const QString kQuickStartHint =
    QStringLiteral("Setup Quick Start Menu for easy access to your fav. programs");
} // namespace

MainBar::MainBar(WindowRegistry &registry)
    : FramedWindow(registry, FrameSpec{.widthTw = kWidthTw,
                                       .heightTw = kHeightTw,
                                       .title = QStringLiteral("Venbrook"),
                                       .titleWidthTw = kTitleWidthTw,
                                       .minimizeName = kMinimize,
                                       .closeName = kClose})
{
    setObjectName(QStringLiteral("Form1"));
    // The hub stays in sight whichever workspace the user switches to.
    setOnEveryWorkspace(this, true);
    m_quickStart = addButtonLabel(kQuickStart, QStringLiteral("Quick Start"), kQuickStartTw.x,
                                  kQuickStartTw.y, kQuickStartTw.width, kQuickStartTw.height);
    m_options = addButtonLabel(kOptions, QStringLiteral("Options"), kOptionsTw.x, kOptionsTw.y,
                               kOptionsTw.width, kOptionsTw.height);
    m_clock = addFaceLabel(kClock, QStringLiteral("time"), 3600, 480, 975, 255);
    addHintLine(kHintLine, 120, 840, 4455, 255);
    m_skinField = addScratchField(kSkinField, 2280, 480, 375, 285);

    setHint(titleStrip(), QStringLiteral("Click and hold to move program"));
    setHint(minimizeLabel(), QStringLiteral("Click to minimize"));
    setHint(closeLabel(), QStringLiteral("Click to exit"));
    setHint(m_clock, QStringLiteral("Displays the current system time"));
    setHint(m_quickStart, kQuickStartHint);
    setHint(m_options, QStringLiteral("Click to see options"));

    connect(m_quickStart, &ClickLabel::clicked, this, &MainBar::popUpQuickStart);
    connect(m_options, &ClickLabel::clicked, this, &MainBar::popUpOptions);
    // The usual menu keys: Alt and a menu's initial, F10 for the first menu.
    const auto menuKey = [this](QKeyCombination keys, ClickLabel *button) {
        auto *shortcut = new QShortcut(QKeySequence(keys), this);
        connect(shortcut, &QShortcut::activated, button, [button] {
            button->setFocus(Qt::ShortcutFocusReason);
            button->press();
        });
    };
    menuKey(Qt::ALT | Qt::Key_Q, m_quickStart);
    menuKey(Qt::Key_F10, m_quickStart);
    menuKey(Qt::ALT | Qt::Key_O, m_options);
    m_quickStart->setShortcutText(QStringLiteral("Alt+Q"));
    m_options->setShortcutText(QStringLiteral("Alt+O"));
    connect(closeLabel(), &ClickLabel::clicked, this, &MainBar::closeWindow);

    m_timer.setObjectName(QLatin1StringView(kClockTimer));
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &MainBar::showTime);
    // A child, so that a test can find it and need not wait as long.
    m_failureTimer.setParent(this);
    m_failureTimer.setObjectName(QLatin1StringView(kFailureTimer));
    m_failureTimer.setSingleShot(true);
    m_failureTimer.setInterval(kFailureShown);
    connect(&m_failureTimer, &QTimer::timeout, this, &MainBar::clearFailure);
}

void MainBar::load()
{
    keepAbove(this);
    // A holder created now reads the names in its own load; one that exists
    // reads them again.
    if (MenuHolder *holder = registry().find<MenuHolder>())
        holder->refreshSlotCaptions();
    else
        registry().get<MenuHolder>();
    applySkin(m_skinField, QStringLiteral("/main.bmp"));
    m_clockFormat = clockFormat(QLocale::system());
    // The hint line rests on today's next planner entry, as the plan file
    // and the clock change it.
    m_reminders = Reminders::of(registry());
    if (m_reminders)
        connect(m_reminders, &Reminders::nextEntryChanged, this, &MainBar::setRestingHint);
    showTime();
}

void MainBar::showTime()
{
    const QString text = QLocale::system().toString(QTime::currentTime(), m_clockFormat);
    if (m_clock->text() != text)
        m_clock->setText(text);
    scheduleClock();
    if (m_reminders) {
        m_reminders->tick();
        setRestingHint(m_reminders->nextEntryText());
    }
}

void MainBar::scheduleClock()
{
    m_timer.start(msecsToNextClockChange(QTime::currentTime(), m_clockFormat));
}

void MainBar::reportLaunchFailure(const QString &command)
{
    reportFailure(QStringLiteral("Could not start: ") + command);
}

void MainBar::reportFailure(const QString &failure)
{
    holdHint(failure);
    m_failure = failure;
    m_failureTimer.start();
    // Heard when the focus comes back to the button from the closing menu.
    m_quickStart->setAccessibleDescription(failure);
}

void MainBar::showReminder(const QString &text)
{
    holdHint(text);
}

void MainBar::launchStarted()
{
    clearFailure();
}

void MainBar::clearFailure()
{
    m_failureTimer.stop();
    if (m_failure.isEmpty())
        return;
    // Only the failure goes: a hint the mouse has put there since stays.
    if (hintLine()->text() == m_failure)
        restHint();
    m_failure.clear();
    m_quickStart->setAccessibleDescription(kQuickStartHint);
}

// The menus pop up without a nested event loop: an item that closes the main
// bar then runs after this handler has returned, so the bar is never deleted
// under it. Nothing is done after the popup either way.
void MainBar::popUpQuickStart()
{
    // A launch failure is old news to a screen reader; the eye may still read it.
    m_quickStart->setAccessibleDescription(kQuickStartHint);
    popUp(registry().get<MenuHolder>()->quickStartMenu(), m_quickStart);
}

void MainBar::popUpOptions()
{
    popUp(registry().get<MenuHolder>()->optionMenu(), m_options);
}

void MainBar::popUp(QMenu *menu, const ClickLabel *button)
{
    if (!button->pressedByKeys()) {
        menu->popup(QCursor::pos());
        return;
    }
    // As a menu bar's menu: under its button, with the first item chosen so
    // that a screen reader says where the user is. A reader first hears the
    // menu ("Options popup menu") once it is up: showing it makes the window
    // system tell the bar active again, which a reader told later would read
    // over the menu. The item follows a moment after, as a reader merges
    // focus changes that come together into the last one. A key pressed
    // meanwhile finds the first item chosen, as it would without the wait.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    auto *keys = new FirstItemOnKey(menu);
    menu->installEventFilter(keys);
    connect(menu, &QMenu::aboutToHide, keys, &QObject::deleteLater);
    QTimer::singleShot(0, menu, [menu] {
        if (!menu->isVisible() || menu->activeAction())
            return;
        QAccessibleEvent heard(menu, QAccessible::Focus);
        QAccessible::updateAccessibility(&heard);
    });
    QTimer::singleShot(kMenuHeardAlone, menu, [menu] {
        if (menu->isVisible())
            chooseFirstItem(menu);
    });
}

void MainBar::closeWindow()
{
    registry().closeMainBar();
}

MainBar *MainBar::bringForward(WindowRegistry &registry)
{
    return registry.bringUp<MainBar>();
}

} // namespace venbrook
