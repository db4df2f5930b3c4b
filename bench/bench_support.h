#pragma once
// What the benchmark programs share: an offscreen application that runs the
// registered benchmarks, and the small steps around timing windows.

#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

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

// How late the event loop turns at worst, while it runs: a 5 ms timer notes
// how far past its time each of its turns came.
class StallProbe
{
public:
    StallProbe();
    void start();
    void stop() { m_timer.stop(); }
    // The longest delay past the timer's time, in ms, since start().
    double longestMs() const { return m_longestMs; }

private:
    static constexpr int kIntervalMs = 5;
    QTimer m_timer;
    QElapsedTimer m_sinceTurn;
    double m_longestMs = 0;
};

// Makes the application (offscreen unless a platform is named) and runs every
// registered benchmark; returns the program's exit code.
int runBenchmarks(int argc, char **argv);

} // namespace venbrook::bench
