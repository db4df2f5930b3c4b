#include "shell/window_places.h"

#include "settings/window_settings.h"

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
    case WindowId::ApplicationChooser:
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

WindowPlaces::WindowPlaces(const PlacedWindows &windows) : m_windows(windows) {}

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
    if (const int bar = m_windows.barId(); validId(bar, kSlots))
        m_userPlace[bar] = m_storedBarPlace;
}

std::optional<QRect> WindowPlaces::whereIs(int id) const
{
    const std::optional<PlacedWindows::Report> report = m_windows.report(id);
    if (!report)
        return std::nullopt;
    const bool ownScale = report->geometry.size() == report->designSize;
    // On screens of different scales the window system can report a
    // window's first geometry at the scale of a screen it is not on: its
    // size then differs from the one it was made at, and so does its place.
    if (validId(id, kSlots)) {
        if (ownScale)
            m_lastSeen[id] = report->geometry.topLeft();
        else if (m_lastSeen[id])
            return QRect(*m_lastSeen[id], report->designSize);
    }
    return QRect(report->geometry.topLeft(), report->designSize);
}

std::optional<QRect> WindowPlaces::lastPlace(int id) const
{
    if (const std::optional<QRect> now = whereIs(id))
        return now;
    if (validId(id, kSlots))
        return m_lastPlace[id];
    return std::nullopt;
}

QList<QRect> WindowPlaces::windowsOnScreenExcept(int id, int anchorId) const
{
    QList<QRect> out;
    for (int other = 1; other < kSlots; ++other) {
        if (other == id || other == anchorId)
            continue;
        const std::optional<PlacedWindows::Report> report = m_windows.report(other);
        if (report && report->shown)
            out.append(*whereIs(other));
    }
    return out;
}

void WindowPlaces::place(int id, QWidget *window)
{
    if (!validId(id, kSlots) || !window)
        return;
    const int bar = m_windows.barId();
    const Rule rule = ruleFor(id, bar);
    if (rule.kind == Rule::Unplaced)
        return;
    readStoredBarPlace();
    const placement::Screens screens = WindowPlaces::screens();
    const std::optional<PlacedWindows::Report> report = m_windows.report(id);
    const QSize size = report ? report->designSize : window->size();

    std::optional<QRect> place;
    if (rule.kind == Rule::Bar) {
        place = placement::barPlace(screens, m_userPlace[id], size);
    } else if (m_userPlace[id]) {
        // Where the user left it, unless the bar has come to lie there since.
        const QRect left = placement::onScreen(screens, QRect(*m_userPlace[id], size));
        const std::optional<PlacedWindows::Report> barReport = m_windows.report(bar);
        const bool onBar = barReport && barReport->shown && left.intersects(*whereIs(bar));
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
    moveTo(id, window, place->topLeft());
    m_placedAt[id] = place->topLeft();
}

void WindowPlaces::moveTo(int id, QWidget *window, QPoint at)
{
    window->move(at);
    if (validId(id, kSlots))
        m_lastSeen[id] = at;
}

QRect WindowPlaces::barTitleStrip() const
{
    const int bar = m_windows.barId();
    const std::optional<PlacedWindows::Report> report = m_windows.report(bar);
    if (!report || !report->shown)
        return {};
    return m_windows.barTitleStripInBar().translated(whereIs(bar)->topLeft());
}

void WindowPlaces::noteUserPlace(int id)
{
    const std::optional<QRect> now = whereIs(id);
    if (!now)
        return;
    // Once moved, every later place is the user's too, even one that happens
    // to be where the program put it.
    if (m_userPlace[id] || now->topLeft() != m_placedAt[id])
        m_userPlace[id] = now->topLeft();
}

void WindowPlaces::unloading(int id)
{
    if (!validId(id, kSlots) || !m_placedAt[id])
        return;
    m_lastPlace[id] = whereIs(id);
    noteUserPlace(id);
    m_lastSeen[id].reset();
}

void WindowPlaces::dragged(int id, QWidget *window)
{
    if (!validId(id, kSlots) || !m_placedAt[id])
        return;
    if (const std::optional<QRect> dropped = whereIs(id)) {
        const QRect whole = placement::onScreen(screens(), *dropped);
        if (whole != *dropped)
            moveTo(id, window, whole.topLeft());
    }
    noteUserPlace(id);
    if (id == m_windows.barId())
        storeBarPlace();
}

WriteResult WindowPlaces::storeBarPlace()
{
    const int bar = m_windows.barId();
    if (!validId(bar, kSlots))
        return {};
    if (m_windows.report(bar) && m_placedAt[bar])
        noteUserPlace(bar);
    if (!m_userPlace[bar] || m_userPlace[bar] == m_storedBarPlace)
        return {};
    // A place that could not be stored stays in memory: the next drag or the
    // end of the program tries again.
    const WriteResult written = writeBarPlace(*m_userPlace[bar]);
    if (written)
        m_storedBarPlace = m_userPlace[bar];
    return written;
}

QRect WindowPlaces::docked(QSize size) const
{
    const std::optional<QRect> bar = whereIs(m_windows.barId());
    return bar ? placement::docked(screens(), *bar, size) : QRect();
}

QRect WindowPlaces::resized(int id, QSize size) const
{
    const std::optional<QRect> now = whereIs(id);
    return now ? placement::resized(screens(), *now, size, barTitleStrip()) : QRect();
}

} // namespace venbrook
