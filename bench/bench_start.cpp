// What every start adds before the first window: reading the command line,
// choosing the window system (with a probe of the X display's socket), and
// taking the single-instance lock and listening for later starts.

#include "app/command_line.h"
#include "app/platform.h"
#include "app/single_instance.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace venbrook::start;

static void BM_CommandLine(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(parseCommandLine({QStringLiteral("venbrook")}));
}
BENCHMARK(BM_CommandLine);

static void BM_PlatformChoice(benchmark::State &state)
{
    PlatformEnvironment env = PlatformEnvironment::current();
    env.qpaPlatform.clear(); // as on a desktop, where it is seldom set
    for (auto _ : state)
        benchmark::DoNotOptimize(choosePlatform(
            env, [](const QString &display) { return xDisplayReachable(display); },
            waylandDisplayReachable));
}
BENCHMARK(BM_PlatformChoice);

static void BM_FirstStartLockAndListen(benchmark::State &state)
{
    QTemporaryDir runtime;
    const QString base = instanceBasePath(runtime.path(), runtime.filePath("config/venbrook"));
    for (auto _ : state) {
        SingleInstance instance(base);
        if (instance.claim(0) != SingleInstance::Role::First ||
            (state.range(0) == 1 && !instance.listen()))
            state.SkipWithError("the lock was not free");
    }
}
BENCHMARK(BM_FirstStartLockAndListen)->Arg(0)->Arg(1);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
