#pragma once
// Where each window opens, and what the program remembers of where the user
// put it: the main bar's place across runs (in the settings file), every
// other window's for the rest of the run. The rules themselves are the plain
// functions of placement.h; this applies them to the windows its owner keeps.

#include "settings/text_file.h"
#include "shell/window_id.h"
#include "windowing/placement.h"

#include <QRect>

#include <array>
#include <optional>

class QWidget;

namespace venbrook {

// What the places need to know of the open windows, asked of whoever keeps them.
class PlacedWindows
{
public:
    struct Report
    {
        QRect geometry;   // as the window system last reported it
        QSize designSize; // the fixed size the window was made at
        bool shown = false;
    };

    // The bar's id; 0 while there is no bar.
    virtual int barId() const = 0;
    // Window id while it exists, shown or not.
    virtual std::optional<Report> report(int id) const = 0;
    // The bar's title strip, in the bar's own coordinates.
    virtual QRect barTitleStripInBar() const = 0;

protected:
    ~PlacedWindows() = default;
};

class WindowPlaces
{
public:
    explicit WindowPlaces(const PlacedWindows &windows);

    // Puts window id where it opens. The owner calls this when the window
    // is created and again when it is first shown, since the bar may have
    // moved in between.
    void place(int id, QWidget *window);
    // Moves window id to at, for a window that moves itself (the docked player).
    void moveTo(int id, QWidget *window, QPoint at);
    // Window id is about to be unloaded: its place is kept for the rest of
    // the run, and noted as the user's when it is not where it was put.
    void unloading(int id);
    // The user dragged window id by its title strip: one left partly off its
    // screen is pulled back whole onto the screen that holds most of it, by
    // the rule that places it at start. The bar's new place is stored at once.
    void dragged(int id, QWidget *window);
    // Writes the bar's place to the settings file when the user moved it
    // since it was read or last written; nothing to write counts as success.
    WriteResult storeBarPlace();

    // Where a docked player of size goes next to the bar.
    QRect docked(QSize size) const;
    // Where window id goes when its size changes to size: it keeps its top,
    // unless growing down would cover the bar's title strip.
    QRect resized(int id, QSize size) const;

    // Where window id is on the desktop while it exists, at its design size.
    std::optional<QRect> whereIs(int id) const;

    // The screens' usable areas, the primary screen first.
    static placement::Screens screens();

private:
    static constexpr int kSlots = WindowId::ApplicationChooser + 1;

    // The last place of window id: where it is while it exists, else where it was.
    std::optional<QRect> lastPlace(int id) const;
    // The bar's title strip on the desktop while the bar is on screen.
    QRect barTitleStrip() const;
    QList<QRect> windowsOnScreenExcept(int id, int anchorId) const;
    void noteUserPlace(int id);
    void readStoredBarPlace();

    const PlacedWindows &m_windows;
    // Where the user left each window; the bar's comes from the settings file.
    std::array<std::optional<QPoint>, kSlots> m_userPlace;
    // Where this program last put each window.
    std::array<std::optional<QPoint>, kSlots> m_placedAt;
    // Where each window was last seen in a report at its own scale: the place
    // to trust while the window system reports one at another screen's scale.
    mutable std::array<std::optional<QPoint>, kSlots> m_lastSeen;
    // Each window's place and size when it was last unloaded.
    std::array<std::optional<QRect>, kSlots> m_lastPlace;
    std::optional<QPoint> m_storedBarPlace;
    bool m_storedBarPlaceRead = false;
};

} // namespace venbrook
