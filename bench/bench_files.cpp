// Settings reads and plan-file loads and saves: every window reads the settings
// file afresh while it loads, and the planner loads and saves its whole list.

#include "settings/ini.h"
#include "settings/list_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString makeSettings(const QTemporaryDir &dir, int keys)
{
    const QString path = dir.filePath(QStringLiteral("venbrook.ini"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("[OPTION]\r\nSKIN=/home/me/skins\r\nMUSICDIR=/home/me/music\r\n[QS]\r\n");
    for (int i = 0; i < keys - 2; ++i)
        f.write(QStringLiteral("KEY%1=value number %1 of the bench\r\n").arg(i).toUtf8());
    f.write("QS4N=last\r\n");
    return path;
}

void BM_GetFromINI(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = makeSettings(dir, static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Dos322::GetFromINI(QStringLiteral("QS"), QStringLiteral("QS4N"), path));
}
BENCHMARK(BM_GetFromINI)->Arg(20)->Arg(5000)->Unit(benchmark::kMicrosecond);

QStringList planLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(QStringLiteral("plan line %1, with a comma").arg(i));
    return lines;
}

void BM_LoadPlan30000(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.ini"));
    Dos322::WriteListFile(path, planLines(30000));
    for (auto _ : state)
        benchmark::DoNotOptimize(Dos322::ReadListFile(path));
}
BENCHMARK(BM_LoadPlan30000)->Unit(benchmark::kMillisecond);

void BM_SavePlan30000(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.ini"));
    const QStringList lines = planLines(30000);
    for (auto _ : state)
        benchmark::DoNotOptimize(Dos322::WriteListFile(path, lines));
}
BENCHMARK(BM_SavePlan30000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
