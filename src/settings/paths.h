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

#ifdef Q_OS_WIN
// This user's roaming application data folder, or this machine's local one,
// as the system names it rather than the environment, which anyone can change
// for a child; empty when the system cannot say.
enum class AppDataFolder { Roaming, Local };
QString appDataFolder(AppDataFolder which);
#endif

} // namespace venbrook
