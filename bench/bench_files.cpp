// Settings reads and plan-file loads and saves: every window reads the settings
// file afresh while it loads, and the planner loads and saves its whole list.

#include "settings/ini.h"
#include "settings/list_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace venbrook;

namespace {

// Writes CRLF-ended settings with two [OPTION] keys, then keys minus two filler keys under [QS],
// then QS4N, so the key the bench reads comes last.
QString makeSettings(const QTemporaryDir &dir, int keys)
{
    const QString path = dir.filePath(QStringLiteral("venbrook.ini"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("[OPTION]\r\nSKIN=/home/me/skins\r\nMUSICDIR=/home/me/music\r\n[QS]\r\n");
    for (int i = 0; i < keys - 2; ++i)
        f.write(QStringLiteral("KEY%1=value number %1 of the bench\r\n").arg(i).toUtf8());
    // With keys = 5000, 4998 filler lines sit before this one, so a read that scans the file
    // passes them all first.
    f.write("QS4N=last\r\n");
    return path;
}

void BM_ReadIniValue(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = makeSettings(dir, static_cast<int>(state.range(0)));
    // The file is made once, outside the loop, and each iteration reads it from disk afresh, as a
    // window does while it loads.
    for (auto _ : state)
        benchmark::DoNotOptimize(readIniValue(QStringLiteral("QS"), QStringLiteral("QS4N"), path));
}
BENCHMARK(BM_ReadIniValue)->Arg(20)->Arg(5000)->Unit(benchmark::kMicrosecond);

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
    // The plan is written once before timing, so only the load is measured.
    writeListFile(path, planLines(30000));
    for (auto _ : state)
        benchmark::DoNotOptimize(readListFile(path));
}
BENCHMARK(BM_LoadPlan30000)->Unit(benchmark::kMillisecond);

void BM_SavePlan30000(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.ini"));
    const QStringList lines = planLines(30000);
    // Each iteration rewrites the same path with the whole 30,000-line list.
    for (auto _ : state)
        benchmark::DoNotOptimize(writeListFile(path, lines));
}
BENCHMARK(BM_SavePlan30000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
