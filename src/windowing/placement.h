#pragma once
// Where windows go, as plain rules over screen rectangles: the bar's own
// place, a window beside another, the docked player. Everything is in the
// program's device-independent pixels, so one rule serves any number of
// screens of any scale, and the rules can be tried without a screen.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace venbrook::placement {

// The usable area of each screen (without its panels); the primary screen first.
using Screens = QList<QRect>;

// The screen that holds the largest part of r; when none holds any of it, the
// one nearest to it. -1 when there is no screen.
qsizetype screenOf(const Screens &screens, const QRect &r);

// r moved as little as it must to lie whole on its screen (screenOf). A
// window larger than that screen keeps its top-left corner on it.
QRect onScreen(const Screens &screens, const QRect &r);

// size centred on area.
QRect centredOn(const QRect &area, QSize size);

// The bar's place: where it was stored, pulled whole onto the nearest screen;
// centred on the primary screen when nothing is stored.
QRect barPlace(const Screens &screens, std::optional<QPoint> stored, QSize size);

// A window of size next to anchor, whole on anchor's screen: below it where
// there is room, else above it, else to its right, else to its left. It never
// covers anchor or keepClear where the screen has room for that; it covers
// none of others either, while a place clear of them is left next to anchor
// or next to one of them.
QRect beside(const Screens &screens, const QRect &anchor, QSize size,
             const QList<QRect> &others = {}, const QRect &keepClear = {});

// The docked player's place: under the bar, or over it when the player would
// reach past the bottom of the bar's screen and there is room over the bar.
QRect docked(const Screens &screens, const QRect &bar, QSize size);

// A window at r given a new size: it keeps its top, or its bottom where
// growing downwards would make it cover keepClear; then whole on its screen.
QRect resized(const Screens &screens, const QRect &r, QSize size, const QRect &keepClear);

} // namespace venbrook::placement
