#pragma once
// Where each window opens, and what the program remembers of where the user
// put it: the main bar's place across runs (in the settings file), every
// other window's for the rest of the run. The rules themselves are the plain
// functions of placement.h; this applies them to the registry's windows.

#include "settings/text_file.h"
#include "shell/window_id.h"
#include "windowing/placement.h"

#include <QRect>

#include <array>
#include <optional>

class QWidget;

namespace venbrook {

class WindowRegistry;

class WindowPlaces
{
public:
    explicit WindowPlaces(WindowRegistry &registry);

    // Puts window id where it opens. The registry calls this when the window
    // is created and again when it is first shown, since the bar may have
    // moved in between.
    void place(int id, QWidget *window);
    // Window id is about to be unloaded: its place is kept for the rest of
    // the run, and noted as the user's when it is not where it was put.
    void unloading(int id, const QWidget *window);
    // The user dragged window id by its title strip. The bar's new place is
    // stored at once.
    void dragged(int id, const QWidget *window);
    // Writes the bar's place to the settings file when the user moved it
    // since it was read or last written; nothing to write counts as success.
    WriteResult storeBarPlace();

    // Where the docked player of size goes next to bar.
    QRect docked(const QWidget *bar, QSize size) const;
    // Where window goes when its size changes to size: it keeps its top,
    // unless growing down would cover the bar's title strip.
    QRect resized(const QWidget *window, QSize size) const;

    // The screens' usable areas, the primary screen first.
    static placement::Screens screens();

private:
    static constexpr int kSlots = WindowId::AddDate + 1;

    // The last place of window id: where it is while it exists, else where it was.
    std::optional<QRect> lastPlace(int id) const;
    // The bar's title strip on the desktop while the bar is on screen.
    QRect barTitleStrip() const;
    QList<QRect> windowsOnScreenExcept(int id, int anchorId) const;
    void noteUserPlace(int id, const QWidget *window);
    void readStoredBarPlace();

    WindowRegistry &m_registry;
    // Where the user left each window; the bar's comes from the settings file.
    std::array<std::optional<QPoint>, kSlots> m_userPlace;
    // Where this program last put each window.
    std::array<std::optional<QPoint>, kSlots> m_placedAt;
    // Each window's place and size when it was last unloaded.
    std::array<std::optional<QRect>, kSlots> m_lastPlace;
    std::optional<QPoint> m_storedBarPlace;
    bool m_storedBarPlaceRead = false;
};

} // namespace venbrook
