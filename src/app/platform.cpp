/*
 * Chooses the Qt platform plugin on Unix and probes whether an X server or a Wayland compositor
 * takes connections. choosePlatform receives its probes as functions, and main passes the ones
 * defined here. Its order: a platform named in QT_QPA_PLATFORM stands; a reachable X display comes
 * next; a reachable Wayland display after that, with a notice; otherwise an error naming why each
 * failed. Each probe only connects to a local socket and closes it.
 */
#include "app/platform.h"

#include <QRegularExpression>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#endif

namespace venbrook::start {

PlatformEnvironment PlatformEnvironment::current()
{
    // qEnvironmentVariable gives an empty string for an unset variable, which choosePlatform
    // treats as not set.
    return {qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("DISPLAY"),
            qEnvironmentVariable("WAYLAND_DISPLAY"), qEnvironmentVariable("XDG_SESSION_TYPE"),
            qEnvironmentVariable("XDG_RUNTIME_DIR")};
}

PlatformChoice
choosePlatform(const PlatformEnvironment &env,
               const std::function<bool(const QString &)> &xDisplayReachable,
               const std::function<bool(const QString &, const QString &)> &waylandDisplayReachable)
{
#if !defined(Q_OS_UNIX) || defined(Q_OS_DARWIN)
    // Windows and macOS have one window system whatever the environment says;
    // Wine, for one, sets DISPLAY for its own use.
    Q_UNUSED(env);
    Q_UNUSED(xDisplayReachable);
    Q_UNUSED(waylandDisplayReachable);
    return {};
#else
    // All three fields stay empty, so Qt reads QT_QPA_PLATFORM itself.
    if (!env.qpaPlatform.isEmpty())
        return {};
    // X is tried first, so a Wayland session that also has a reachable X display runs on xcb.
    if (!env.display.isEmpty() && xDisplayReachable(env.display))
        return {QStringLiteral("xcb"), {}, {}};
    const bool waylandSession =
        !env.waylandDisplay.isEmpty() ||
        env.sessionType.compare(QStringLiteral("wayland"), Qt::CaseInsensitive) == 0;
    // With only XDG_SESSION_TYPE saying wayland, the probe gets an empty name and tries wayland-0.
    if (waylandSession && waylandDisplayReachable(env.waylandDisplay, env.runtimeFolder))
        return {QStringLiteral("wayland"),
                QStringLiteral("venbrook: no X display, so Venbrook runs as a Wayland client, "
                               "where keeping windows above and docking are not available."),
                {}};
    const QString x = env.display.isEmpty()
                          ? QStringLiteral("DISPLAY is not set")
                          : QStringLiteral("no X server answers on DISPLAY=%1").arg(env.display);
    const QString wayland =
        env.waylandDisplay.isEmpty()
            ? (waylandSession ? QStringLiteral("no Wayland compositor answers on wayland-0 "
                                               "(WAYLAND_DISPLAY is not set)")
                              : QStringLiteral("WAYLAND_DISPLAY is not set"))
            : QStringLiteral("no Wayland compositor answers on WAYLAND_DISPLAY=%1")
                  .arg(env.waylandDisplay);
    // With DISPLAY and WAYLAND_DISPLAY both unset on an X11 session the error reads "...: DISPLAY
    // is not set, and WAYLAND_DISPLAY is not set."
    return {{},
            {},
            QStringLiteral("venbrook: no display to open windows on: %1, and %2.").arg(x, wayland)};
#endif
}

#ifdef Q_OS_UNIX
namespace {

bool connects(const QByteArray &path, bool abstract)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A Linux abstract socket's name begins with a zero byte, which the zero-initialised address
    // already holds. The size check keeps room for that byte and for a terminator.
    const size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path + offset, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // The length covers the family, the offset and the name exactly, because an abstract name is
    // matched by its length, not up to a terminator.
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size());
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), length) == 0;
    ::close(fd);
    return ok;
}

} // namespace
#endif

bool xDisplayReachable(const QString &display, const QString &socketFolder)
{
    // [host]:number[.screen]
    static const QRegularExpression form(QStringLiteral("^(.*):(\\d+)(\\.\\d+)?$"));
    const QRegularExpressionMatch m = form.match(display);
    if (!m.hasMatch())
        return false;
    const QString host = m.captured(1);
    // A remote host, as in "localhost:10.0", is taken as reachable without a probe; only "" or
    // "unix" are local. ":0" becomes the socket "/tmp/.X11-unix/X0".
    if (!host.isEmpty() && host != QStringLiteral("unix"))
        return true;
#ifdef Q_OS_UNIX
    const QByteArray path = (socketFolder + QStringLiteral("/X") + m.captured(2)).toLocal8Bit();
#ifdef Q_OS_LINUX
    // On Linux the abstract socket of the same name is tried before the file.
    if (connects(path, true))
        return true;
#endif
    return connects(path, false);
#else
    Q_UNUSED(socketFolder);
    return true;
#endif
}

bool waylandDisplayReachable(const QString &display, const QString &runtimeFolder)
{
    // As libwayland finds it: a name in the runtime folder, wayland-0 by default.
    const QString name = display.isEmpty() ? QStringLiteral("wayland-0") : display;
    QString path = name;
    // A name starting with "/" is used as the path itself. A relative name with no runtime folder
    // cannot be found, so it is unreachable. Unset WAYLAND_DISPLAY with
    // XDG_RUNTIME_DIR=/run/user/1000 probes /run/user/1000/wayland-0.
    if (!name.startsWith(u'/')) {
        if (runtimeFolder.isEmpty())
            return false;
        path = runtimeFolder + u'/' + name;
    }
#ifdef Q_OS_UNIX
    return connects(path.toLocal8Bit(), false);
#else
    Q_UNUSED(path);
    // Without Unix sockets no probe is made, so the display counts as reachable.
    return true;
#endif
}

} // namespace venbrook::start
