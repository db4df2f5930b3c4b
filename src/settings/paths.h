#pragma once
// The two fixed files of the program. Nothing else spells their paths.

#include <QDateTime>
#include <QString>

namespace venbrook {

// The per-user configuration folder that holds both files.
QString configFolderPath();

// The settings file: venbrook.ini in the per-user configuration folder.
QString settingsFilePath();

// The plan file: venbrookplan.ini beside the settings file.
QString planFilePath();

// Where the planner's entries go when they cannot replace a plan file that
// another program changed and no one can be asked: a copy beside it named for
// when, venbrookplan-2026-12-24-093000.ini.
QString planCopyFilePath(const QDateTime &when);

} // namespace venbrook
