#pragma once
// Finding a window's controls by name and clicking them as a user would.
// Pass the name constants the window classes declare (PlannerWindow::kAdd, not
// "Label2"), so a test finds the very control the window built.

#include "shell/click_label.h"

#include <QLineEdit>
#include <QTest>
#include <QWidget>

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

} // namespace venbrook::test
