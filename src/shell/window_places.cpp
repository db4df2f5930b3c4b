#include "shell/window_places.h"

#include "settings/window_settings.h"
#include "shell/framed_window.h"
#include "shell/window_registry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace venbrook {

namespace {

// How a window finds its first place in a run.
struct Rule
{
    enum Kind {
        Bar,       // the bar: its stored place, else centred
        InPlaceOf, // a window that takes over from other: where other is or was
        Beside,    // next to other, covering nothing that is on screen
        Unplaced,  // never shown
    };
    Kind kind;
    int other = 0;
};

Rule ruleFor(int id, int barId)
{
    if (id == barId)
        return {Rule::Bar};
    switch (id) {
    case WindowId::MenuHolder:
        return {Rule::Unplaced};
    case WindowId::QuickStartSetup:
    case WindowId::LoadSkin:
    case WindowId::WebNews:
        return {Rule::InPlaceOf, barId};
    case WindowId::ProgramBrowser:
    case WindowId::QuickStartNames:
        return {Rule::InPlaceOf, WindowId::QuickStartSetup};
    case WindowId::MusicSetup:
        return {Rule::InPlaceOf, WindowId::MusicPlayer};
    case WindowId::AddDate:
        return {Rule::Beside, WindowId::Planner};
    default:
        return {Rule::Beside, barId};
    }
}

bool validId(int id, int count)
{
    return id > 0 && id < count;
}

} // namespace

WindowPlaces::WindowPlaces(WindowRegistry &registry) : m_registry(registry) {}

placement::Screens WindowPlaces::screens()
{
    placement::Screens out;
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (primary)
        out.append(primary->availableGeometry());
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen != primary)
            out.append(screen->availableGeometry());
    return out;
}

void WindowPlaces::readStoredBarPlace()
{
    if (m_storedBarPlaceRead)
        return;
    m_storedBarPlaceRead = true;
    m_storedBarPlace = readBarPlace();
    if (const int bar = m_registry.homeId(); validId(bar, kSlots))
        m_userPlace[bar] = m_storedBarPlace;
}

std::optional<QRect> WindowPlaces::lastPlace(int id) const
{
    if (const QWidget *w = m_registry.window(id))
        return w->geometry();
    if (validId(id, kSlots))
        return m_lastPlace[id];
    return std::nullopt;
}

QRect WindowPlaces::barTitleStrip() const
{
    const auto *bar = qobject_cast<const FramedWindow *>(m_registry.window(m_registry.homeId()));
    if (!bar || !bar->isVisible())
        return {};
    return QRect(bar->pos() + bar->titleStrip()->pos(), bar->titleStrip()->size());
}

QList<QRect> WindowPlaces::windowsOnScreenExcept(int id, int anchorId) const
{
    QList<QRect> out;
    for (int other = WindowRegistry::kFirstId; other <= WindowRegistry::kLastId; ++other) {
        const QWidget *w = m_registry.window(other);
        if (other != id && other != anchorId && w && w->isVisible())
            out.append(w->geometry());
    }
    return out;
}

void WindowPlaces::place(int id, QWidget *window)
{
    if (!validId(id, kSlots) || !window)
        return;
    const int bar = m_registry.homeId();
    const Rule rule = ruleFor(id, bar);
    if (rule.kind == Rule::Unplaced)
        return;
    readStoredBarPlace();
    const placement::Screens screens = WindowPlaces::screens();
    const QSize size = window->size();

    std::optional<QRect> place;
    if (rule.kind == Rule::Bar) {
        place = placement::barPlace(screens, m_userPlace[id], size);
    } else if (m_userPlace[id]) {
        // Where the user left it, unless the bar has come to lie there since.
        const QRect left = placement::onScreen(screens, QRect(*m_userPlace[id], size));
        const QWidget *barWindow = m_registry.window(bar);
        const bool onBar =
            barWindow && barWindow->isVisible() && left.intersects(barWindow->geometry());
        if (rule.kind == Rule::InPlaceOf || !onBar)
            place = left;
    }
    if (!place) {
        const std::optional<QRect> other = lastPlace(rule.other);
        if (!other)
            place = screens.isEmpty() ? QRect(QPoint(), size)
                                      : placement::centredOn(screens.first(), size);
        else if (rule.kind == Rule::InPlaceOf)
            place = placement::onScreen(screens, QRect(other->topLeft(), size));
        else
            place = placement::beside(screens, *other, size, windowsOnScreenExcept(id, rule.other),
                                      barTitleStrip());
    }
    window->move(place->topLeft());
    m_placedAt[id] = place->topLeft();
}

void WindowPlaces::noteUserPlace(int id, const QWidget *window)
{
    // Once moved, every later place is the user's too, even one that happens
    // to be where the program put it.
    if (m_userPlace[id] || window->pos() != m_placedAt[id])
        m_userPlace[id] = window->pos();
}

void WindowPlaces::unloading(int id, const QWidget *window)
{
    if (!validId(id, kSlots) || !window || !m_placedAt[id])
        return;
    m_lastPlace[id] = window->geometry();
    noteUserPlace(id, window);
}

void WindowPlaces::dragged(int id, const QWidget *window)
{
    if (!validId(id, kSlots) || !window || !m_placedAt[id])
        return;
    noteUserPlace(id, window);
    if (id == m_registry.homeId())
        storeBarPlace();
}

WriteResult WindowPlaces::storeBarPlace()
{
    const int bar = m_registry.homeId();
    if (!validId(bar, kSlots))
        return {};
    if (const QWidget *w = m_registry.window(bar); w && m_placedAt[bar])
        noteUserPlace(bar, w);
    if (!m_userPlace[bar] || m_userPlace[bar] == m_storedBarPlace)
        return {};
    // A place that could not be stored stays in memory: the next drag or the
    // end of the program tries again.
    const WriteResult written = writeBarPlace(*m_userPlace[bar]);
    if (written)
        m_storedBarPlace = m_userPlace[bar];
    return written;
}

QRect WindowPlaces::docked(const QWidget *bar, QSize size) const
{
    return placement::docked(screens(), bar->geometry(), size);
}

QRect WindowPlaces::resized(const QWidget *window, QSize size) const
{
    return placement::resized(screens(), window->geometry(), size, barTitleStrip());
}

} // namespace venbrook
