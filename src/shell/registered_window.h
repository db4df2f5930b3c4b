#pragma once
// What the window registry asks of a window it keeps, beyond its being a
// widget: whether it holds work that must not be dropped unasked, and where
// its title strip is.

#include "shell/messages.h"

#include <QRect>
#include <QString>

class QWidget;

namespace venbrook {

class RegisteredWindow
{
public:
    // What this window holds that its file does not, as the question names it
    // ("the planner's changes"); empty when it holds nothing unsaved.
    virtual QString unsavedWork() const { return {}; }
    // Saves that work as the window's own save control does, telling nothing.
    virtual SaveOutcome saveWork() { return {}; }
    // Before the window drops unsaved work: asks whether to save it, over
    // `over` while this window is hidden. True when the window may go: nothing
    // was unsaved, or it was saved or discarded. A failed save is told, and
    // the window stays, as it does on Cancel.
    virtual bool mayDropUnsaved(QWidget *over = nullptr) = 0;
    // Whether the window is, for now, part of the home window, and so
    // closes with it (a player docked under the bar).
    virtual bool closesWithHome() const { return false; }
    // The title strip, in the window's own coordinates.
    virtual QRect titleStripRect() const = 0;

protected:
    ~RegisteredWindow() = default;
};

} // namespace venbrook
