#pragma once
// Asking the X server and the window manager about windows, and driving the
// pointer and keyboard from outside with xdotool, for desktop tests. A window's
// own idea of its position can lag behind the window manager's placement.

#include <QDeadlineTimer>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>

#include <optional>

namespace venbrook::test {

// A probe's output; nothing when the probe could not run or failed, so that a
// failed probe never reads as a window without some state.
inline std::optional<QString> probe(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return std::nullopt;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// What xdotool printed, without the line end; empty when it failed.
inline QString xdotool(const QStringList &args)
{
    return probe(QStringLiteral("xdotool"), args).value_or(QString()).trimmed();
}

// Runs xdotool while this process goes on handling its events, so that
// windows of this process can answer what xdotool makes the X server send.
inline bool xdotoolActs(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForStarted(5000))
        return false;
    QDeadlineTimer deadline(10000);
    while (p.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(10);
    return p.state() == QProcess::NotRunning && p.exitCode() == 0;
}

// Moves the pointer to a point of the screen and clicks there.
inline bool clickAt(QPoint global, int button = 1)
{
    return xdotoolActs({QStringLiteral("mousemove"), QString::number(global.x()),
                        QString::number(global.y()), QStringLiteral("click"),
                        QString::number(button)});
}

inline bool moveTo(QPoint global)
{
    return xdotoolActs(
        {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

// The X ids of the windows of process pid that are on the screen.
inline QStringList visibleWindowsOf(qint64 pid)
{
    return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--pid"), QString::number(pid)})
        .split(u'\n', Qt::SkipEmptyParts);
}

// The screen rectangle of an X window as the window manager placed it; values
// xdotool could not tell read as -99999.
inline QRect xGeometry(const QString &window)
{
    const QString out =
        xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    auto value = [&](const char *key) {
        const auto m = QRegularExpression(QStringLiteral("%1=(-?\\d+)").arg(QLatin1StringView(key)))
                           .match(out);
        return m.hasMatch() ? m.captured(1).toInt() : -99999;
    };
    return QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
}

// The X id of the window that shows w.
inline QString xWindow(const QWidget *w)
{
    return QString::number(w->winId());
}

// One property of an X window as xprop prints it; nothing when xprop failed.
inline std::optional<QString> xProperty(const QString &window, const char *name)
{
    return probe(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QLatin1StringView(name)});
}

// Whether the window manager gives the window a state (_NET_WM_STATE_ABOVE,
// _HIDDEN, ...); nothing when xprop could not tell, so that a failed probe
// never reads as "not in that state".
inline std::optional<bool> hasWmState(const QString &window, const char *state)
{
    const std::optional<QString> states = xProperty(window, "_NET_WM_STATE");
    if (!states || !states->startsWith(QStringLiteral("_NET_WM_STATE")))
        return std::nullopt;
    return states->contains(QLatin1StringView(state));
}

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
