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
    QString runtimeFolder;  // XDG_RUNTIME_DIR, where Wayland's socket lies

    static PlatformEnvironment current();
};

struct PlatformChoice
{
    QString platform; // the platform to ask Qt for; empty: Qt's own choice
    QString notice;   // one line to print, or empty
    // No window system can be reached: one line saying so, to print before
    // ending with 1 (the toolkit would abort). Empty otherwise.
    QString error;
};

// xDisplayReachable is asked about DISPLAY, waylandDisplayReachable about
// WAYLAND_DISPLAY (wayland-0 when unset) in the runtime folder; neither is
// asked when QT_QPA_PLATFORM names a platform, which is always honoured.
PlatformChoice
choosePlatform(const PlatformEnvironment &env,
               const std::function<bool(const QString &)> &xDisplayReachable,
               const std::function<bool(const QString &display, const QString &runtimeFolder)>
                   &waylandDisplayReachable);

// Whether an X server accepts connections on display (as DISPLAY spells it),
// without speaking X: a connect to its local socket in socketFolder (also
// tried as a Linux abstract socket of the same name). A display on another
// host is taken as reachable; the toolkit says so if it is not.
bool xDisplayReachable(const QString &display,
                       const QString &socketFolder = QStringLiteral("/tmp/.X11-unix"));

// Whether a Wayland compositor accepts connections on display (as
// WAYLAND_DISPLAY spells it: a socket's name in runtimeFolder, or its full path).
bool waylandDisplayReachable(const QString &display, const QString &runtimeFolder);

} // namespace venbrook::start
