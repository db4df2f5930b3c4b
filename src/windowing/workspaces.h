#pragma once
// Which workspaces (virtual desktops) a window shows on. The bar and a docked
// player are on every one, so switching workspaces never hides them; every
// other window stays on the workspace where it was shown. On X11 this is the
// window's _NET_WM_DESKTOP and _NET_WM_STATE_STICKY; elsewhere only the
// choice is kept.

class QWidget;

namespace venbrook {

// Puts window on every workspace or on the current one only, now if it is on
// screen and again each time it is shown.
void setOnEveryWorkspace(QWidget *window, bool every);
bool isOnEveryWorkspace(const QWidget *window);

// Makes window keep to its choice each time it is shown, however it is shown
// (the window manager forgets a window's workspace when it is hidden).
void keepWorkspace(QWidget *window);

} // namespace venbrook
