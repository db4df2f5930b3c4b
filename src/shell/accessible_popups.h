#pragma once
// Open popup menus as a screen reader can find them. Qt lists no popup among
// the program's windows, so a reader takes an open menu for a stale object:
// it neither names it nor says that its items are in a menu.

namespace venbrook {

// Makes the program's accessible root list its open popup menus among its
// windows. Call before the application object is made, which is when a
// screen reader's bridge first asks for that root.
void listPopupMenusForScreenReaders();

} // namespace venbrook
