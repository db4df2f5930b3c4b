// The planner on a long plan file: opening it (load to shown), saving it, and
// deleting the first entry, which renumbers every entry after it.

#include "planner/add_date_window.h"
#include "planner/planner_list.h"
#include "planner/planner_window.h"
#include "settings/list_file.h"
#include "settings/paths.h"
#include "shell/window_registry.h"

#include "bench_support.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace venbrook;

namespace {

constexpr int kLines = 30000;

// A plan file of kLines lines in a private configuration folder.
class PlanFixture
{
public:
    PlanFixture()
    {
        qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
        QStringList lines;
        while (lines.size() < kLines)
            planner::addEntry(lines, QStringLiteral("12/24/26"),
                              QStringLiteral("Name, number %1").arg(lines.size()),
                              QStringLiteral("A description of the day, with a comma"));
        writeListFile(planFilePath(), lines);
    }

private:
    QTemporaryDir m_dir;
};

void BM_PlannerOpen30000(benchmark::State &state)
{
    PlanFixture plan;
    WindowRegistry registry;
    for (auto _ : state) {
        PlannerWindow *planner = registry.show<PlannerWindow>();
        // Layout and first paint happen once the event loop runs.
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(planner->list()->count());
        state.PauseTiming();
        registry.unload<PlannerWindow>();
        bench::settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlannerOpen30000)->Unit(benchmark::kMillisecond);

void BM_PlannerSave30000(benchmark::State &state)
{
    PlanFixture plan;
    WindowRegistry registry;
    PlannerWindow *planner = registry.show<PlannerWindow>();
    bench::settle();
    for (auto _ : state)
        planner->save();
}
BENCHMARK(BM_PlannerSave30000)->Unit(benchmark::kMillisecond);

void BM_PlannerDeleteFirst30000(benchmark::State &state)
{
    PlanFixture plan;
    WindowRegistry registry;
    PlannerWindow *planner = registry.show<PlannerWindow>();
    bench::settle();
    for (auto _ : state) {
        planner->deleteEntry(); // the delete box's "0": every later entry moves up
        QCoreApplication::processEvents();
        state.PauseTiming();
        planner->openAddDate();
        registry.find<AddDateWindow>()->add();
        bench::settle();
        state.ResumeTiming();
    }
    if (planner->list()->count() != kLines)
        state.SkipWithError("the list did not keep its length");
}
BENCHMARK(BM_PlannerDeleteFirst30000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return venbrook::bench::runBenchmarks(argc, argv);
}
