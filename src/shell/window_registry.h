#pragma once
// The windows as single instances addressed by name, and their lifetime:
// a reference creates and loads a missing window without showing it; showing
// an existing window neither creates nor loads it; unloading destroys it; the
// program ends when no window exists, hidden ones and the menu holder included,
// and never runs on with none that the user can see or get back.

#include "shell/registered_window.h"
#include "shell/window_id.h"
#include "shell/window_places.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <type_traits>

namespace venbrook {

class Minimizer;

class WindowRegistry : public QObject, private PlacedWindows
{
    Q_OBJECT
public:
    static constexpr int kFirstId = WindowId::MainBar;
    static constexpr int kLastId = WindowId::ApplicationChooser;

    explicit WindowRegistry(QObject *parent = nullptr);
    ~WindowRegistry() override;

    // A reference: the window, created and loaded first if it does not exist.
    template<class T> T *get()
    {
        if (T *existing = find<T>())
            return existing;
        auto *created = new T(*this);
        m_windows[T::kId] = created;
        if constexpr (std::is_base_of_v<RegisteredWindow, T>)
            m_registered[T::kId] = created;
        else
            m_registered[T::kId] = nullptr;
        adopt(T::kId, created);
        created->load();
        emit windowLoaded(T::kId);
        return created;
    }

    // The window if it exists; never creates one.
    template<class T> T *find() const { return static_cast<T *>(m_windows[T::kId].data()); }

    // Shows the window, creating and loading it first if needed.
    template<class T> T *show()
    {
        T *f = get<T>();
        showLoaded(T::kId, f);
        return f;
    }

    // Shows window T where the user sees it, restoring it from the tray or
    // taskbar, and gives it the keyboard.
    template<class T> T *bringUp()
    {
        T *window = find<T>();
        if (!window || !restoreIfMinimized(window))
            window = show<T>();
        window->activateWindow();
        return window;
    }

    template<class T> void hide()
    {
        if (T *f = find<T>())
            f->hide();
    }

    template<class T> void unload() { unload(T::kId); }

    // The home window, which the other windows go back to on "X". Set once at
    // start, so that no window needs to know which one it is.
    template<class T> void setHome()
    {
        m_homeId = T::kId;
        m_makeHome = [](WindowRegistry &registry) -> QWidget * { return registry.get<T>(); };
    }
    // The home window's id; 0 while none is set.
    int homeId() const { return m_homeId; }
    // A reference to the home window: created and loaded, hidden, if it does
    // not exist. Null while none is set.
    QWidget *home() { return m_makeHome ? m_makeHome(*this) : nullptr; }
    // Shows the home window, creating and loading it first if needed.
    QWidget *showHome();

    // Destroys window id if it exists. Safe from inside the window's own
    // handlers: the object goes away once control is back in the event loop.
    // Whether the program ends is decided there too, so a handler may unload
    // the last window and then show another one.
    void unload(int id);

    bool isLoaded(int id) const;
    // Whether the user can see window id or get it back: it exists and is
    // shown, minimized included. A hidden window and the never-shown menu
    // holder are not reachable.
    bool isReachable(int id) const;
    bool anyReachable() const;
    // Whether the main bar's "X" closes window id: the bar itself, the menu
    // holder and the quick-start windows.
    static bool closesWithMainBar(int id);
    // The main bar's "X": unloads the windows that close with it (one that is
    // not open is not created just to be closed, and one that is part of the
    // bar for now, a docked player, goes too), and the hidden ones too when
    // no other window can be seen or got back, so the program ends instead of
    // running with nothing the user could see. Any of them holding unsaved
    // work asks first; a Cancel or a failed save leaves every window as it was.
    void closeMainBar();
    // The desktop session is ending: every window's unsaved work is asked
    // about when mayAsk() allows it (asked once, and only if there is any),
    // and otherwise saved, since nothing may be dropped unasked. False when
    // the user cancelled (or a save failed), which should stop the end.
    bool settleUnsavedForSessionEnd(const std::function<bool()> &mayAsk);
    int loadedCount() const;
    QWidget *window(int id) const;
    // Window id as the registry asks it things; null when it does not exist
    // or is a plain widget (the menu holder).
    RegisteredWindow *registered(int id) const;

    // Where the windows open, and the places the user gave them.
    WindowPlaces &places() { return m_places; }
    // The user has dragged window by its title strip.
    void windowDragged(QWidget *window);

    // "-": minimize a window so that the user can always get it back.
    void minimize(QWidget *window);
    Minimizer *minimizer();
    // Restores window when it is minimized; false when it is not.
    bool restoreIfMinimized(QWidget *window);

    // Shows window, restoring it first if it is minimized.
    static void showWindow(QWidget *window);

signals:
    void windowLoaded(int id);
    void windowUnloaded(int id);
    // No window exists any more once the handler that unloaded the last one
    // has finished: the program should end.
    void lastWindowUnloaded();

private:
    // What the places ask of the windows.
    int barId() const override { return m_homeId; }
    std::optional<Report> report(int id) const override;
    QRect barTitleStripInBar() const override;

    void checkLastUnloaded();
    // A window just created: placed, and kept to its workspaces whenever shown.
    void adopt(int id, QWidget *window);
    // Shows window id, placing it first if it has not been shown since it was loaded.
    void showLoaded(int id, QWidget *window);

    std::array<QPointer<QWidget>, kLastId + 1> m_windows;
    // The same windows as the registry asks them things, while they exist.
    std::array<RegisteredWindow *, kLastId + 1> m_registered{};
    std::array<bool, kLastId + 1> m_shownSinceLoad{};
    WindowPlaces m_places{*this};
    // Unloaded windows whose deletion is still pending.
    QList<QPointer<QWidget>> m_unloading;
    bool m_endCheckQueued = false;
    Minimizer *m_minimizer = nullptr;
    int m_homeId = 0;
    QWidget *(*m_makeHome)(WindowRegistry &) = nullptr;
};

} // namespace venbrook
