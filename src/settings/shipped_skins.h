#pragma once
// The skins that ship with the program, found from where the program itself
// is: installed under any prefix (/usr, /usr/local, ...) or run from its
// build folder.

#include <QString>

namespace venbrook {

// The folder holding the shipped skins, one subfolder each; empty when there
// is none beside the program.
QString shippedSkinsFolder();

// The skin windows wear while the settings file names none: the shipped
// "brook", or empty (plain windows) when it is not there.
QString defaultSkinFolder();

// Whether folder is a skin: it holds at least the main bar's bitmap.
bool isSkinFolder(const QString &folder);

// The folder of fonts that ship beside the program (Windows has no DejaVu
// Sans Condensed of its own); empty when there is none, as on Linux, where
// the system's font package brings it.
QString shippedFontsFolder();

// What to ask before folder is worn as the skin when it would leave the
// bar plain, without its picture; empty for a skin.
QString plainSkinQuestion(const QString &folder);

// Tests stand in a folder for the program's own; empty gives it back.
void setProgramFolderForTesting(const QString &folder);

} // namespace venbrook
