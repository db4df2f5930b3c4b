#include "windowing/keep_above.h"

#include <QWidget>
#include <QWindow>

namespace venbrook {

namespace {

void setKeepAbove(QWidget *window, bool on)
{
    if (!window)
        return;
    const Qt::WindowFlags flags = window->windowFlags().setFlag(Qt::WindowStaysOnTopHint, on);
    if (flags == window->windowFlags())
        return;
    QWindow *handle = window->windowHandle();
    if (handle && window->isVisible()) {
        // QWidget::setWindowFlags would hide a visible window; change the
        // native window's state in place and only record it on the widget.
        window->overrideWindowFlags(flags);
        handle->setFlag(Qt::WindowStaysOnTopHint, on);
    } else {
        window->setWindowFlags(flags);
    }
}

} // namespace

void keepAbove(QWidget *window)
{
    setKeepAbove(window, true);
}

void stopKeepingAbove(QWidget *window)
{
    setKeepAbove(window, false);
}

} // namespace venbrook
