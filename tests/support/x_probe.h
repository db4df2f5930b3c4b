#pragma once
// Asking the X server itself where a window is, for desktop tests: a window's
// own idea of its position can lag behind the window manager's placement.

#include <QProcess>
#include <QRegularExpression>
#include <QWidget>

namespace venbrook::test {

// Where the X server has the window: its top-left corner on the screen, or
// (-1, -1) when xwininfo could not tell.
inline QPoint xPosition(const QWidget *w)
{
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"),
                   {QStringLiteral("-id"), QString::number(w->window()->winId())});
    if (!xwininfo.waitForFinished(5000) || xwininfo.exitCode() != 0)
        return {-1, -1};
    const QString out = QString::fromLocal8Bit(xwininfo.readAllStandardOutput());
    const auto x =
        QRegularExpression(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)")).match(out);
    const auto y =
        QRegularExpression(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)")).match(out);
    if (!x.hasMatch() || !y.hasMatch())
        return {-1, -1};
    return {x.captured(1).toInt(), y.captured(1).toInt()};
}

// Where a person sees a point of a control: the X server's place of its window
// plus the point's place inside the window.
inline QPoint onScreen(const QWidget *control, QPoint inControl)
{
    return xPosition(control) + control->mapTo(control->window(), inControl);
}

} // namespace venbrook::test
