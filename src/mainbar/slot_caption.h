#pragma once
// What the quick-start menu shows for a slot, from its stored name and command.

#include <QString>

namespace venbrook {

struct SlotMenuItem
{
    QString caption; // as the user should read it ("&" is literal)
    bool enabled;
};

// The slot's name; with no name, the file name of the program its command
// starts; with no command, a disabled item saying where to set one.
SlotMenuItem slotMenuItem(const QString &name, const QString &command);

} // namespace venbrook
