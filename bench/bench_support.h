#pragma once
// What the benchmark programs share: an offscreen application that runs the
// registered benchmarks, and the small steps around timing windows.

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace venbrook::bench {

// Runs posted events and deferred deletes, so an unloaded window is gone.
void settle();

// Keeps the offscreen platform's warning about every raise() out of the figures.
void quietOffscreenWarnings();

// Before the application is made: offscreen unless a platform is named, and
// the settings in a fresh folder that lasts as long as what is returned.
[[nodiscard]] std::unique_ptr<QTemporaryDir> offscreenWithFreshSettings();

// Stores folder as the music folder in the settings file that XDG_CONFIG_HOME names.
void storeMusicFolder(const QString &folder);

// Resident memory of this process now, and its peak since the last
// resetPeakMemory() (or the start), in MiB (Linux; 0 elsewhere).
double residentMiB();
double peakResidentMiB();
void resetPeakMemory();

// CPU time this process has used, in seconds.
double cpuSeconds();

// Makes the application (offscreen unless a platform is named) and runs every
// registered benchmark; returns the program's exit code.
int runBenchmarks(int argc, char **argv);

} // namespace venbrook::bench
