#pragma once
// Form1, the main bar: the program's hub, with the clock, the hint line and the two menu buttons.

#include "shell/form.h"
#include "shell/twips.h"
#include "shell/window_id.h"

#include <QTimer>

class QMenu;

namespace venbrook {

class Form1 : public Form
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

    // The bar's design in twips: its size and the controls a person clicks.
    static constexpr int kWidthTw = 4680;
    static constexpr int kHeightTw = 1185;
    static constexpr TwRect kQuickStartTw{120, 480, 975, 255};
    static constexpr TwRect kOptionsTw{1200, 480, 975, 255};
    static constexpr TwRect kMinimizeTw{4080, 120, 255, 255};
    static constexpr TwRect kCloseTw{4320, 150, 255, 255};

    explicit Form1(WindowRegistry &registry);

    void formLoad() override;

    // A later start of the program asked for the bar: shows it where the
    // user sees it, restoring it if minimized and loading it anew if closed.
    static Form1 *bringForward(WindowRegistry &registry);

    // Shows a launch failure on the hint line until the mouse next moves over the bar.
    void reportLaunchFailure(const QString &command);

    void Label4_Click();  // pop up the quick-start menu
    void Label5_Click();  // pop up the options menu
    void Label11_Click(); // exit
    void Timer1_Timer();  // the clock
    // Timer1: single-shot, aimed at the next moment the shown time changes.
    const QTimer &clockTimer() const { return m_timer; }

protected:
    void closeRequested() override { Label11_Click(); }

private:
    void scheduleClock();
    // Pops a menu up at the pointer for a click, under its button for a key.
    static void popUp(QMenu *menu, const ClickLabel *button);

    ClickLabel *m_quickStart;
    ClickLabel *m_options;
    ClickLabel *m_clock;
    QLineEdit *m_skinField;
    QTimer m_timer;
    QString m_clockFormat;
};

} // namespace venbrook
