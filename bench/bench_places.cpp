// What placing a window adds to opening it: reading the bar's stored place,
// the placement rule itself, and (on X11, under tests/desktop/with-desktop.sh)
// setting a window's workspaces each time it is shown.

#include "bench_support.h"
#include "settings/window_settings.h"
#include "shell/window_places.h"
#include "windowing/placement.h"
#include "windowing/workspaces.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

using namespace venbrook;

static void BM_ReadBarPlace(benchmark::State &state)
{
    // A settings file as a user has it: four programs, their names, the
    // folders and the bar's place.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QDir(config.path()).mkpath(QStringLiteral("venbrook"));
    QFile file(config.filePath(QStringLiteral("venbrook/venbrook.ini")));
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("the settings file could not be written");
        return;
    }
    QByteArray text = "[QS]\r\n";
    for (int slot = 1; slot <= 4; ++slot)
        text += "QS" + QByteArray::number(slot) + "=/usr/bin/program" + QByteArray::number(slot) +
                " --an-option\r\nQS" + QByteArray::number(slot) + "N=Program " +
                QByteArray::number(slot) + "\r\n";
    text += "[OPTION]\r\nSKIN=/home/me/skins/brook\r\nMUSICDIR=/home/me/Music\r\n"
            "BARLEFT=864\r\nBARTOP=172\r\n";
    file.write(text);
    file.close();
    for (auto _ : state)
        benchmark::DoNotOptimize(readBarPlace());
}
BENCHMARK(BM_ReadBarPlace);

static void BM_PlaceBesideTheBar(benchmark::State &state)
{
    // The planner beside the bar on the screens there are, with the player
    // docked below the bar and the add-date window open.
    const QRect bar(864, 172, 312, 79);
    const QList<QRect> others{QRect(864, 251, 312, 203), QRect(864, 650, 305, 134)};
    for (auto _ : state) {
        const placement::Screens screens = WindowPlaces::screens();
        benchmark::DoNotOptimize(
            placement::beside(screens, bar, QSize(304, 196), others, QRect(872, 180, 297, 17)));
    }
}
BENCHMARK(BM_PlaceBesideTheBar);

// Showing and hiding a window: as Qt does it (0); put on every workspace
// before each show, as the bar (1); kept to the current workspace, as a
// feature window (2).
static void BM_ShowAndHide(benchmark::State &state)
{
    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    window.resize(312, 79);
    if (state.range(0) == 1)
        setOnEveryWorkspace(&window, true);
    if (state.range(0) == 2)
        keepWorkspace(&window);
    for (auto _ : state) {
        window.show();
        window.hide();
    }
    bench::settle();
}
BENCHMARK(BM_ShowAndHide)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return bench::runBenchmarks(argc, argv);
}
