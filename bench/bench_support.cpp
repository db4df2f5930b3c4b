#include "bench_support.h"

#include "settings/ini.h"
#include "settings/paths.h"
#include "settings/setting_keys.h"

#include <QApplication>
#include <QEvent>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace venbrook::bench {

namespace {

void dropRaiseWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg && text.startsWith(QLatin1String("This plugin does not support")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void quietOffscreenWarnings()
{
    qInstallMessageHandler(dropRaiseWarnings);
}

void storeMusicFolder(const QString &folder)
{
    Dos322::WriteToINI(keys::sectionOption, keys::musicDir, folder, settingsFilePath());
}

int runBenchmarks(int argc, char **argv)
{
    quietOffscreenWarnings();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace venbrook::bench
