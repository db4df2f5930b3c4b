#pragma once
// The folder options of the settings file by meaning: the skin folder, the
// music folder and how the player goes through it. Windows ask for these;
// none spells their section or key.

#include "settings/text_file.h"

#include <QString>

namespace venbrook {

// The skin folder the windows wear: the stored one, the empty text (plain)
// included; with no skin key, or no settings file to read, the default skin.
QString readSkinFolder();
// Stores folder as the skin folder. On failure the settings file stays as it
// was and the result says why.
WriteResult writeSkinFolder(const QString &folder);

// The stored music folder, or the empty text when none is stored or the
// settings file cannot be read.
QString readMusicFolder();
// Stores folder as the music folder, as writeSkinFolder.
WriteResult writeMusicFolder(const QString &folder);

// Whether the music player starts the list again after its last file; off
// when nothing is stored.
bool readMusicRepeat();
WriteResult writeMusicRepeat(bool repeat);

} // namespace venbrook
