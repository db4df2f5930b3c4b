#pragma once
// Which window system the program runs on. On a Wayland session a native
// window can neither stay above others nor place or move itself, which the
// bar, the docking and the dragging need; such sessions also run XWayland, so
// an X display is preferred whenever one is reachable and the user has not
// named a platform.

#include <QString>

#include <functional>

namespace venbrook::start {

struct PlatformEnvironment
{
    QString qpaPlatform;    // QT_QPA_PLATFORM
    QString display;        // DISPLAY
    QString waylandDisplay; // WAYLAND_DISPLAY
    QString sessionType;    // XDG_SESSION_TYPE

    static PlatformEnvironment current();
};

struct PlatformChoice
{
    QString platform; // the platform to ask Qt for; empty: Qt's own choice
    QString notice;   // one line to print, or empty
};

PlatformChoice choosePlatform(const PlatformEnvironment &env,
                              const std::function<bool(const QString &)> &xDisplayReachable);

// Whether an X server accepts connections on display (as DISPLAY spells it),
// without speaking X: a connect to its local socket in socketFolder (also
// tried as a Linux abstract socket of the same name). A display on another
// host is taken as reachable; the toolkit says so if it is not.
bool xDisplayReachable(const QString &display,
                       const QString &socketFolder = QStringLiteral("/tmp/.X11-unix"));

} // namespace venbrook::start
