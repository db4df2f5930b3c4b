#pragma once
// The two fixed files of the program. Nothing else spells their paths.

#include <QString>

namespace venbrook {

// The per-user configuration folder that holds both files.
QString configFolderPath();

// The settings file: venbrook.ini in the per-user configuration folder.
QString settingsFilePath();

// The plan file: venbrookplan.ini beside the settings file.
QString planFilePath();

} // namespace venbrook
