#include "shell/window_registry.h"

#include "windowing/minimizer.h"
#include "windowing/workspaces.h"

#include <cstdio>
#include <optional>

namespace venbrook {

WindowRegistry::WindowRegistry(QObject *parent) : QObject(parent) {}

WindowRegistry::~WindowRegistry()
{
    for (auto &form : m_windows)
        delete form.data();
    for (auto &form : std::as_const(m_unloading))
        delete form.data();
}

void WindowRegistry::adopt(int id, QWidget *window)
{
    m_shownSinceLoad[id] = false;
    m_places.place(id, window);
    keepWorkspace(window);
}

void WindowRegistry::unload(int id)
{
    if (id < kFirstId || id > kLastId)
        return;
    QWidget *w = m_windows[id].data();
    if (!w)
        return;
    m_places.unloading(id);
    m_windows[id] = nullptr;
    m_registered[id] = nullptr;
    if (m_minimizer)
        m_minimizer->forget(w);
    w->hide();
    w->deleteLater();
    m_unloading.removeAll(nullptr);
    m_unloading.append(w);
    emit windowUnloaded(id);
    if (!m_endCheckQueued) {
        m_endCheckQueued = true;
        QMetaObject::invokeMethod(this, &WindowRegistry::checkLastUnloaded, Qt::QueuedConnection);
    }
}

void WindowRegistry::checkLastUnloaded()
{
    m_endCheckQueued = false;
    // A handler often unloads its own window and then shows another one; the
    // program ends only if no window exists once that handler has finished.
    if (loadedCount() == 0)
        emit lastWindowUnloaded();
}

bool WindowRegistry::isLoaded(int id) const
{
    return id >= kFirstId && id <= kLastId && !m_windows[id].isNull();
}

bool WindowRegistry::isReachable(int id) const
{
    const QWidget *w = window(id);
    if (!w)
        return false;
    // A minimized window stays visible to Qt; the minimizer's list is asked
    // too, as it is what the user restores from.
    return w->isVisible() ||
           (m_minimizer && m_minimizer->minimizedWindows().contains(const_cast<QWidget *>(w)));
}

bool WindowRegistry::anyReachable() const
{
    for (int id = kFirstId; id <= kLastId; ++id)
        if (isReachable(id))
            return true;
    return false;
}

bool WindowRegistry::closesWithMainBar(int id)
{
    switch (id) {
    case WindowId::MainBar:
    case WindowId::MenuHolder:
    case WindowId::QuickStartSetup:
    case WindowId::ProgramBrowser:
    case WindowId::QuickStartNames:
    case WindowId::ApplicationChooser:
        return true;
    default:
        return false;
    }
}

void WindowRegistry::closeMainBar()
{
    QList<int> closing;
    bool othersReachable = false;
    for (int id = kFirstId; id <= kLastId; ++id) {
        const RegisteredWindow *form = registered(id);
        if (closesWithMainBar(id) || (form && form->closesWithHome()))
            closing.append(id);
        else if (isReachable(id))
            othersReachable = true;
    }
    // A planner re-created hidden by the add-date window would otherwise keep
    // the program running with nothing on screen.
    if (!othersReachable) {
        for (int id = kFirstId; id <= kLastId; ++id)
            if (!closing.contains(id))
                closing.append(id);
    }
    QWidget *bar = window(WindowId::MainBar);
    for (const int id : std::as_const(closing)) {
        if (RegisteredWindow *form = registered(id); form && !form->mayDropUnsaved(bar))
            return;
    }
    for (const int id : std::as_const(closing))
        unload(id);
}

bool WindowRegistry::settleUnsavedForSessionEnd(const std::function<bool()> &mayAsk)
{
    std::optional<bool> asking;
    for (int id = kFirstId; id <= kLastId; ++id) {
        RegisteredWindow *form = registered(id);
        if (!form || form->unsavedWork().isEmpty())
            continue;
        if (!asking)
            asking = mayAsk();
        if (*asking) {
            if (!form->mayDropUnsaved(window(WindowId::MainBar)))
                return false;
        } else {
            // No one may be asked: keep the work rather than lose it.
            if (const SaveOutcome failed = form->saveWork())
                std::fprintf(
                    stderr, "venbrook: %s\n",
                    qPrintable(saveFailedText(failed->what, failed->path, failed->result)));
        }
    }
    return true;
}

int WindowRegistry::loadedCount() const
{
    int n = 0;
    for (int id = kFirstId; id <= kLastId; ++id)
        n += m_windows[id].isNull() ? 0 : 1;
    return n;
}

RegisteredWindow *WindowRegistry::registered(int id) const
{
    return isLoaded(id) ? m_registered[id] : nullptr;
}

QWidget *WindowRegistry::window(int id) const
{
    return isLoaded(id) ? m_windows[id].data() : nullptr;
}

QWidget *WindowRegistry::showHome()
{
    QWidget *w = home();
    showLoaded(m_homeId, w);
    return w;
}

void WindowRegistry::showLoaded(int id, QWidget *window)
{
    if (window && isLoaded(id) && !m_shownSinceLoad[id]) {
        // Placed again at its first show: one created hidden a while ago (the
        // bar a docked player brought back, the planner an add brought back)
        // opens by where the other windows are now.
        m_places.place(id, window);
        m_shownSinceLoad[id] = true;
    }
    showWindow(window);
}

void WindowRegistry::windowDragged(QWidget *window)
{
    for (int id = kFirstId; id <= kLastId; ++id)
        if (window && m_windows[id] == window)
            m_places.dragged(id, window);
}

std::optional<PlacedWindows::Report> WindowRegistry::report(int id) const
{
    const QWidget *w = window(id);
    if (!w)
        return std::nullopt;
    // Every window is made at a fixed size; one that is not keeps its own.
    const QSize fixed = w->minimumSize();
    return Report{w->geometry(), fixed == w->maximumSize() ? fixed : w->size(), w->isVisible()};
}

QRect WindowRegistry::barTitleStripInBar() const
{
    const RegisteredWindow *bar = registered(m_homeId);
    return bar ? bar->titleStripRect() : QRect();
}

Minimizer *WindowRegistry::minimizer()
{
    if (!m_minimizer)
        m_minimizer = new Minimizer(this);
    return m_minimizer;
}

bool WindowRegistry::restoreIfMinimized(QWidget *window)
{
    if (!minimizer()->minimizedWindows().contains(window))
        return false;
    minimizer()->restore(window);
    return true;
}

void WindowRegistry::minimize(QWidget *window)
{
    minimizer()->minimize(window);
}

void WindowRegistry::showWindow(QWidget *window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
#ifdef Q_OS_WIN
    // Windows shows a tool window without activating it, where X11 window
    // managers give a window just mapped the focus: the window a person has
    // just opened would not take the keys typed next.
    window->activateWindow();
#endif
}

} // namespace venbrook
