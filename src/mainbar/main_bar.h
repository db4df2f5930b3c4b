#pragma once
// The main bar: the program's hub, with the clock, the hint line and the two menu buttons.

#include "shell/framed_window.h"
#include "shell/twips.h"
#include "shell/window_id.h"

#include <QPointer>
#include <QTimer>

#include <chrono>

class QMenu;

namespace venbrook {

class Reminders;

class MainBar : public FramedWindow
{
    Q_OBJECT
public:
    static constexpr int kId = WindowId::MainBar;

    // Its controls' names, for building them and for finding them.
    static constexpr const char *kQuickStart = "Label4";
    static constexpr const char *kOptions = "Label5";
    static constexpr const char *kClock = "Label2";
    static constexpr const char *kHintLine = "Label3";
    static constexpr const char *kSkinField = "Text1";
    static constexpr const char *kMinimize = "Label10";
    static constexpr const char *kClose = "Label11";
    static constexpr const char *kClockTimer = "Timer1";
    static constexpr const char *kFailureTimer = "FailureTimer";

    // The bar's design in twips: its size and the controls a person clicks.
    static constexpr int kWidthTw = 4680;
    static constexpr int kTitleWidthTw = 4455;
    static constexpr TwRect kMinimizeTw = minimizeCornerTw(kTitleWidthTw);
    static constexpr TwRect kCloseTw = closeCornerTw(kTitleWidthTw);
    static constexpr int kHeightTw = 1185;
    static constexpr TwRect kQuickStartTw{120, 480, 975, 255};
    static constexpr TwRect kOptionsTw{1200, 480, 975, 255};

    explicit MainBar(WindowRegistry &registry);

    void load() override;

    // A later start of the program asked for the bar: shows it where the
    // user sees it, restoring it if minimized and loading it anew if closed.
    static MainBar *bringForward(WindowRegistry &registry);

    // How long a failure stays on the hint line when nothing else replaces it.
    static constexpr std::chrono::milliseconds kFailureShown{20000};

    // Shows "Could not start: " and the command on the hint line.
    void reportLaunchFailure(const QString &command);
    // Shows a reminder the desktop could not show, as a launch failure is shown.
    void showReminder(const QString &text);
    // Shows failure on the hint line, and gives it to a screen reader with
    // "Quick Start", until the mouse next moves over the bar, a program
    // starts, or kFailureShown has passed.
    void reportFailure(const QString &failure);
    // A quick-start program started: a failure shown is old news.
    void launchStarted();

    void popUpQuickStart();
    void popUpOptions();
    // Closes the bar and the windows that go with it; the program ends when
    // nothing the user can reach is left.
    void closeWindow();
    // Shows the time now, and aims the clock timer at its next change. The
    // same tick lets planner reminders fall due.
    void showTime();
    // The clock timer: single-shot, aimed at the next moment the shown time changes.
    const QTimer &clockTimer() const { return m_timer; }

protected:
    void closeRequested() override { closeWindow(); }
    // The bar is the program: Escape, pressed to put something away, never ends it.
    bool closesOnEscape() const override { return false; }

private:
    void scheduleClock();
    void clearFailure();
    // Pops a menu up at the pointer for a click, under its button for a key.
    static void popUp(QMenu *menu, const ClickLabel *button);

    ClickLabel *m_quickStart;
    ClickLabel *m_options;
    ClickLabel *m_clock;
    QLineEdit *m_skinField;
    QTimer m_timer;
    QString m_clockFormat;
    QPointer<Reminders> m_reminders;
    QTimer m_failureTimer;
    QString m_failure; // the failure on the hint line, while it is there
};

} // namespace venbrook
