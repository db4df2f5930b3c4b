#pragma once
// What the running program does when asked from outside: by a later start
// (venbrook --planner, a desktop action, a key bound in the desktop's
// settings), or by the command line of the start that became the program.

#include "app/instance_request.h"

namespace venbrook {

class WindowRegistry;

// Carries out request as the menus and windows would, and says what was done
// or why it was not, in one line. Never asks anything and never shows a
// message box: the one who asked may not be looking at the screen.
start::Answer carryOut(WindowRegistry &registry, const start::Request &request);

// The music player's part: PlayPause, Next, Previous and Stop.
start::Answer driveMusicPlayer(WindowRegistry &registry, start::Request::Command command);

} // namespace venbrook
