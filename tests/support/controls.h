#pragma once
// Finding a window's controls by name, clicking them and pointing at them as a user would.
// Pass the name constants the window classes declare (PlannerWindow::kAdd, not
// "Label2"), so a test finds the very control the window built.

#include "shell/click_label.h"

#include <QCursor>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace venbrook::test {

// The label called name in window, or null when it has none.
inline ClickLabel *label(const QWidget *window, const char *name)
{
    return window->findChild<ClickLabel *>(QLatin1StringView(name));
}

// The text box called name in window, or null when it has none.
inline QLineEdit *box(const QWidget *window, const char *name)
{
    return window->findChild<QLineEdit *>(QLatin1StringView(name));
}

// A left click in the middle of w.
inline void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Clicks the label called name in window. A window without that label fails
// the running test there and gives false, so callers can stop early.
inline bool clickLabel(const QWidget *window, const char *name)
{
    ClickLabel *l = label(window, name);
    if (!QTest::qVerify(l != nullptr, "label(window, name)", name, __FILE__, __LINE__))
        return false;
    click(l);
    return true;
}

// Moves the pointer to local in w, as a person's mouse does: through the
// window system, which tells the window about it when it will (offscreen at
// once, on Windows with its next messages, under Wine after a trip through
// X). Waits until w's window has been told, so that what is checked next
// sees the move handled; false when it never was.
//
// A mouse comes to a place by way of the pixels before it, and so does this
// pointer, by one pixel next to it first: Windows tells a window of a move
// that comes from outside the program's windows as the pointer entering it
// only, not as a move (as X does a window that appears under the pointer).
inline bool movePointer(QWidget *w, QPoint local)
{
    // Whether the window has been told that the pointer is at a place: by a
    // move there or, for the step before, by the pointer entering there.
    class Told : public QObject
    {
    public:
        QPoint at;
        bool enteringCounts = false;
        bool told = false;

    protected:
        bool eventFilter(QObject *, QEvent *event) override
        {
            const bool move = event->type() == QEvent::MouseMove;
            if ((move || (enteringCounts && event->type() == QEvent::Enter)) &&
                static_cast<QSinglePointEvent *>(event)->globalPosition().toPoint() == at)
                told = true;
            return false;
        }
    };
    QWindow *window = w->window()->windowHandle();
    if (!window)
        return false;
    const QPoint global = w->mapToGlobal(local);
    const QPoint before = global + QPoint(local.x() > 0 ? -1 : 1, 0);
    Told watch;
    window->installEventFilter(&watch);
    const auto moveTo = [&watch](QPoint at, bool enteringCounts) {
        watch.at = at;
        watch.enteringCounts = enteringCounts;
        watch.told = false;
        QCursor::setPos(at);
        return QTest::qWaitFor([&watch] { return watch.told; }, 5000);
    };
    const bool told = (QCursor::pos() == before || moveTo(before, true)) && moveTo(global, false);
    window->removeEventFilter(&watch);
    return told;
}

// The same, to the middle of w.
inline bool movePointer(QWidget *w)
{
    return movePointer(w, w->rect().center());
}

} // namespace venbrook::test
