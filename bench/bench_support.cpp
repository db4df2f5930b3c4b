/*
 * Implements the helpers the benchmark programs share: memory figures read from /proc/self/status,
 * a peak reset through /proc/self/clear_refs, process CPU time, event settling and the offscreen
 * setup. offscreenWithFreshSettings must run before the QApplication is made, because it sets
 * QT_QPA_PLATFORM and XDG_CONFIG_HOME. runBenchmarks does the same platform step itself and then
 * builds the application. StallProbe's timer measures how late each turn comes against its own
 * interval.
 */
#include "bench_support.h"

#include "settings/ini.h"
#include "settings/paths.h"
#include "settings/setting_keys.h"

#include <QApplication>
#include <QEvent>
#include <QFile>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace venbrook::bench {

namespace {

void dropRaiseWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    // Only this one warning is dropped; every other message goes to stderr as plain text.
    if (type == QtWarningMsg && text.startsWith(QLatin1String("This plugin does not support")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// A "VmRSS:" or "VmHWM:" line of /proc/self/status, in MiB.
double statusMiB(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    // A missing file or field gives 0, so differences between two readings are 0 too.
    return 0;
}

// Offscreen unless the caller names a platform (a desktop run under Xvfb).
void useOffscreenUnlessNamed()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace

double residentMiB()
{
    return statusMiB("VmRSS:");
}

double peakResidentMiB()
{
    return statusMiB("VmHWM:");
}

void resetPeakMemory()
{
    // Linux: "5" sets the peak back to the memory resident now.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void settle()
{
    QCoreApplication::processEvents();
    // Objects handed to deleteLater are destroyed here through the explicitly sent DeferredDelete
    // events.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void quietOffscreenWarnings()
{
    qInstallMessageHandler(dropRaiseWarnings);
}

void storeMusicFolder(const QString &folder)
{
    writeIniValue(keys::sectionOption, keys::musicDir, folder, settingsFilePath());
}

std::unique_ptr<QTemporaryDir> offscreenWithFreshSettings()
{
    quietOffscreenWarnings();
    useOffscreenUnlessNamed();
    auto config = std::make_unique<QTemporaryDir>();
    // The folder is removed when the returned pointer dies, so the caller keeps it while settings
    // are used.
    qputenv("XDG_CONFIG_HOME", config->path().toLocal8Bit());
    return config;
}

StallProbe::StallProbe()
{
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // A turn 12 ms after the last records 7 ms of delay; restarting m_sinceTurn measures each
        // turn on its own.
        m_longestMs = std::max(m_longestMs, double(m_sinceTurn.nsecsElapsed()) / 1e6 - kIntervalMs);
        m_sinceTurn.start();
    });
}

void StallProbe::start()
{
    m_longestMs = 0;
    m_sinceTurn.start();
    m_timer.start(kIntervalMs);
}

int runBenchmarks(int argc, char **argv)
{
    quietOffscreenWarnings();
    useOffscreenUnlessNamed();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace venbrook::bench
