#include "windowing/workspaces.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QVariant>
#include <QWidget>

#if defined(VENBROOK_HAVE_XCB) && QT_CONFIG(xcb)
#define VENBROOK_X11_WORKSPACES 1
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#endif

namespace venbrook {

namespace {

constexpr const char *kEveryWorkspace = "venbrookEveryWorkspace";
constexpr const char *kWasEveryWorkspace = "venbrookWasEveryWorkspace";

#ifdef VENBROOK_X11_WORKSPACES

// What the window manager reads: a desktop number, or this for every desktop.
constexpr quint32 kAllDesktops = 0xFFFFFFFF;

struct FreeReply
{
    void operator()(void *reply) const { std::free(reply); }
};
template<class T> using Reply = std::unique_ptr<T, FreeReply>;

class X11Window
{
public:
    // The X window of w; nothing when the program does not run on X11.
    static std::optional<X11Window> of(QWidget *w)
    {
        if (QGuiApplication::platformName() != QLatin1StringView("xcb"))
            return std::nullopt;
        const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t *c = x11 ? x11->connection() : nullptr;
        if (!c)
            return std::nullopt;
        const auto window = xcb_window_t(w->winId());
        // All of the program's windows are on one X screen: its root is asked once.
        static xcb_window_t root = XCB_WINDOW_NONE;
        if (root == XCB_WINDOW_NONE) {
            const Reply<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
            if (!tree)
                return std::nullopt;
            root = tree->root;
        }
        return X11Window(c, window, root);
    }

    // Before the window is mapped the window manager reads these properties.
    // The state is only looked at for a window that was ever on every
    // workspace: reading it costs a round trip to the X server.
    void setBeforeMap(bool every, bool everBeenEvery) const
    {
        const xcb_atom_t sticky = atom("_NET_WM_STATE_STICKY");
        const xcb_atom_t state = atom("_NET_WM_STATE");
        if (const std::optional<quint32> desktop = every ? kAllDesktops : currentDesktop()) {
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, atom("_NET_WM_DESKTOP"),
                                XCB_ATOM_CARDINAL, 32, 1, &*desktop);
        }
        if (!every && !everBeenEvery) {
            xcb_flush(m_c);
            return;
        }
        // Qt adds its own states to what the property holds when it maps the window.
        QList<xcb_atom_t> states;
        const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, m_window, state, XCB_ATOM_ATOM, 0, 1024), nullptr));
        if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
            const auto *values =
                static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
            states =
                QList<xcb_atom_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
        }
        states.removeAll(sticky);
        if (every)
            states.append(sticky);
        if (states.isEmpty())
            xcb_delete_property(m_c, m_window, state);
        else
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, state, XCB_ATOM_ATOM, 32,
                                quint32(states.size()), states.constData());
        xcb_flush(m_c);
    }

    // A mapped window belongs to the window manager, which is asked instead.
    void askWindowManager(bool every) const
    {
        if (const std::optional<quint32> desktop = every ? kAllDesktops : currentDesktop())
            send(atom("_NET_WM_DESKTOP"), {*desktop, 1});
        send(atom("_NET_WM_STATE"), {every ? 1u : 0u, atom("_NET_WM_STATE_STICKY"), 0, 1});
        xcb_flush(m_c);
    }

private:
    X11Window(xcb_connection_t *c, xcb_window_t window, xcb_window_t root)
        : m_c(c), m_window(window), m_root(root)
    {
    }

    // Asked of the server once per name: each asking is a round trip.
    xcb_atom_t atom(const char *name) const
    {
        static QHash<QByteArray, xcb_atom_t> known;
        const QByteArray key(name);
        if (const auto found = known.constFind(key); found != known.constEnd())
            return *found;
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, uint16_t(key.size()), name), nullptr));
        if (!reply)
            return XCB_ATOM_NONE;
        known.insert(key, reply->atom);
        return reply->atom;
    }

    // The workspace the user is on; nothing without a window manager that has workspaces.
    std::optional<quint32> currentDesktop() const
    {
        const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_c,
            xcb_get_property(m_c, 0, m_root, atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL, 0, 1),
            nullptr));
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4)
            return std::nullopt;
        return *static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    }

    void send(xcb_atom_t type, std::initializer_list<quint32> data) const
    {
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = m_window;
        event.type = type;
        std::copy(data.begin(), data.end(), event.data.data32);
        xcb_send_event(m_c, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&event));
    }

    xcb_connection_t *m_c;
    xcb_window_t m_window;
    xcb_window_t m_root;
};

#endif

// Sets a shown window's workspaces just before it is mapped: the window
// manager forgets them each time a window is hidden.
class Keeper : public QObject
{
public:
    static Keeper *instance()
    {
        static Keeper keeper;
        return &keeper;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A spontaneous show comes from the window system, once it is mapped.
        if (event->type() == QEvent::Show && !event->spontaneous() && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->isWindow())
                beforeMap(w);
        }
        return false;
    }

private:
    static void beforeMap([[maybe_unused]] QWidget *w)
    {
#ifdef VENBROOK_X11_WORKSPACES
        if (const std::optional<X11Window> x = X11Window::of(w))
            x->setBeforeMap(isOnEveryWorkspace(w), w->property(kWasEveryWorkspace).toBool());
#endif
    }
};

} // namespace

void keepWorkspace(QWidget *window)
{
    if (window)
        window->installEventFilter(Keeper::instance());
}

void setOnEveryWorkspace(QWidget *window, bool every)
{
    if (!window)
        return;
    const bool was = isOnEveryWorkspace(window);
    window->setProperty(kEveryWorkspace, every);
    if (every)
        window->setProperty(kWasEveryWorkspace, true);
    keepWorkspace(window);
#ifdef VENBROOK_X11_WORKSPACES
    if (was != every && window->isVisible()) {
        if (const std::optional<X11Window> x = X11Window::of(window))
            x->askWindowManager(every);
    }
#else
    Q_UNUSED(was);
#endif
}

bool isOnEveryWorkspace(const QWidget *window)
{
    return window && window->property(kEveryWorkspace).toBool();
}

} // namespace venbrook
