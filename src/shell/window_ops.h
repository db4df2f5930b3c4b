#pragma once
// Keeping a window above all others, and moving it with the mouse.

#include <QPointF>

#include <functional>

class QWidget;

namespace Dos322 {

// Puts window into the always-on-top band, without hiding, moving or re-creating it.
void SetOnTop(QWidget *window);

// Takes window out of that band.
void SetNotOnTop(QWidget *window);

// Moves window with the pointer from now until the mouse button is released.
// grabPoint is where the press happened, in window coordinates; that point
// stays under the pointer for the whole move. ended runs once the button is up
// (not when another drag replaces this one).
void DragForm(QWidget *window, QPointF grabPoint, std::function<void()> ended = {});

} // namespace Dos322
