#pragma once
// The four quick-start slots as stored in the settings file: a command line and
// a menu name each.

#include "settings/text_file.h"

#include <QString>

#include <array>
#include <functional>

namespace venbrook {

// How many quick-start slots there are; the menu, both setup windows and the
// settings file all hold this many, numbered from 1.
inline constexpr int kSlotCount = 4;

enum class SlotField { Command, Name };

using SlotValues = std::array<QString, kSlotCount>;

// The stored value of one slot (1 to 4); a missing file or key gives the empty text.
QString readSlot(SlotField field, int slot);

// The stored values of slots 1 to 4; a missing file or key gives the empty text.
SlotValues readSlots(SlotField field);

// Writes all four keys of field, in slot order, changed or not, in one
// replacement of the settings file: all four are stored or none is. A command
// longer than a read returns is refused (TooLong, the reason naming its slot),
// and so is one with a quote it never closes (Refused, the reason saying so).
WriteResult writeSlots(SlotField field, const SlotValues &values);


// The folder the program browser starts in for a slot whose command is
// command: the folder of the program it starts (found on PATH through
// findProgram when it is named alone), when that folder exists; otherwise
// the system's folder of programs (/usr/bin; Program Files on Windows).
QString browserStartFolder(const QString &command,
                           const std::function<QString(const QString &name)> &findProgram);

// The system's folder of programs.
QString systemProgramsFolder();

// What the program browser delivers for a picked file: the folder, the native
// separator and the name, joined as they are (a root folder gives two
// separators in a row, no selection gives a trailing separator). A path with
// blanks, quotes or backslashes is quoted, so the launcher reads it as one program.
QString programCommandLine(const QString &folder, const QString &fileName);

} // namespace venbrook
