#pragma once
// Keeping a window above all others.

class QWidget;

namespace venbrook {

// Puts window into the always-on-top band, without hiding, moving or re-creating it.
void keepAbove(QWidget *window);

// Takes window out of that band.
void stopKeepingAbove(QWidget *window);

} // namespace venbrook
