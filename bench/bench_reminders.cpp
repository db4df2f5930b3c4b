// Planner reminders on a plan file of 30,000 lines (6,000 entries, five a day
// over three years and more, five of them today): building the schedule, as
// at the start and after each change to the file on disk, and what reminders
// add to each tick of the bar's clock.

#include "mainbar/main_bar.h"
#include "mainbar/reminders.h"
#include "planner/planner_list.h"
#include "planner/reminder_rules.h"
#include "settings/list_file.h"
#include "settings/paths.h"
#include "shell/window_registry.h"

#include "bench_support.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace venbrook;

namespace {

constexpr int kLines = 30000;
constexpr int kPerDay = 5;
const QDate kToday(2026, 12, 24);
// Before today's first entry: nothing falls due, the next one is looked for.
const QDateTime kNow(kToday, QTime(7, 0));

QStringList planLines()
{
    QStringList lines;
    const QDate first = kToday.addDays(-(kLines / 5 / kPerDay) / 2);
    for (int i = 0; lines.size() < kLines; ++i) {
        const QDateTime due(first.addDays(i / kPerDay), QTime(8 + 2 * (i % kPerDay), 30));
        planner::addEntry(lines, due.toString(QStringLiteral("MM/dd/yy HH:mm")),
                          QStringLiteral("Entry %1").arg(i),
                          QStringLiteral("A description of the day, with a comma"));
    }
    return lines;
}

// The plan file in a private configuration folder.
class PlanFixture
{
public:
    PlanFixture()
    {
        qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
        writeListFile(planFilePath(), planLines());
    }

private:
    QTemporaryDir m_dir;
};

void BM_ScheduleFrom30000(benchmark::State &state)
{
    const QStringList lines = planLines();
    for (auto _ : state)
        benchmark::DoNotOptimize(planner::scheduleFrom(lines).size());
}
BENCHMARK(BM_ScheduleFrom30000)->Unit(benchmark::kMillisecond);

void BM_ReadAndSchedule30000(benchmark::State &state)
{
    PlanFixture plan;
    for (auto _ : state)
        benchmark::DoNotOptimize(planner::scheduleFrom(readListFile(planFilePath())).size());
}
BENCHMARK(BM_ReadAndSchedule30000)->Unit(benchmark::kMillisecond);

void BM_DueAndNextToday30000(benchmark::State &state)
{
    const planner::Schedule schedule = planner::scheduleFrom(planLines());
    const QTime start(9, 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(planner::dueAt(schedule, kNow, start, {}).size());
        benchmark::DoNotOptimize(planner::nextToday(schedule, kNow, start).has_value());
    }
}
BENCHMARK(BM_DueAndNextToday30000)->Unit(benchmark::kMicrosecond);

// One tick of the bar's clock, without reminders (0) and with them (1).
void BM_BarTick30000(benchmark::State &state)
{
    PlanFixture plan;
    WindowRegistry registry;
    registry.setHome<MainBar>();
    if (state.range(0) == 1)
        new Reminders(registry, [] { return kNow; });
    MainBar *bar = registry.show<MainBar>();
    bench::settle();
    for (auto _ : state)
        bar->showTime();
    if (state.range(0) == 1 && bar->hintLine()->text() == FramedWindow::creditLine())
        state.SkipWithError("the bar does not show today's next entry");
}
BENCHMARK(BM_BarTick30000)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    bench::quietOffscreenWarnings();
    return venbrook::bench::runBenchmarks(argc, argv);
}
