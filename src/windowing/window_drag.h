#pragma once
// Moving a window with the mouse.

#include <QPointF>

#include <functional>

class QWidget;

namespace venbrook {

// Moves window with the pointer from now until the mouse button is released.
// grabPoint is where the press happened, in window coordinates; that point
// stays under the pointer for the whole move. ended runs once the button is up
// (not when another drag replaces this one).
void dragWindow(QWidget *window, QPointF grabPoint, std::function<void()> ended = {});

} // namespace venbrook
