// The music folder setup window's count, or the music player's list, on a
// large, busy folder: 100,000 .mp3 files in the folder and one file created
// or removed every 50 ms. Prints the CPU the process used and the longest the
// event loop (and so every window and the clock) was held up; asserts nothing.
// Usage: bench_music_setup [seconds=6] [files=100000] [setup|player]

#include "lists/file_list.h"
#include "lists/folder_list.h"
#include "music/music_player_window.h"
#include "music/music_setup_window.h"
#include "settings/folder_settings.h"
#include "shell/window_registry.h"

#include "bench_support.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace venbrook;

namespace {

void touch(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

// Turns the event loop for ms, sleeping while nothing is due.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Turns the event loop until done() holds or ms have passed.
template<typename Done> bool runUntil(Done done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        runFor(10);
    return done();
}

} // namespace

int main(int argc, char **argv)
{
    const auto config = bench::offscreenWithFreshSettings();
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 6;
    const int files = argc > 2 ? QByteArray(argv[2]).toInt() : 100000;

    QTemporaryDir music;
    for (int i = 0; i < files; ++i)
        touch(music.filePath(QStringLiteral("song %1.mp3").arg(i, 6, 10, QLatin1Char('0'))));

    const bool player = argc > 3 && QByteArray(argv[3]) == "player";
    WindowRegistry registry;
    // What the window shows of the folder: the setup window's count, or the
    // number of rows in the player's list.
    std::function<QString()> shown;
    QElapsedTimer opened;
    if (player) {
        writeMusicFolder(music.path());
        opened.start();
        MusicPlayerWindow *form = registry.show<MusicPlayerWindow>();
        auto *list = form->findChild<FileList *>(QLatin1StringView(MusicPlayerWindow::kFiles));
        shown = [list] { return QString::number(list->count()); };
    } else {
        MusicSetupWindow *setup = registry.show<MusicSetupWindow>();
        auto *count = setup->findChild<QLabel *>(QLatin1StringView(MusicSetupWindow::kCount));
        shown = [count] { return count->text(); };
        opened.start();
        setup->findChild<FolderList *>(QLatin1StringView(MusicSetupWindow::kFolders))
            ->setPath(music.path());
    }
    const double openMs = double(opened.nsecsElapsed()) / 1e6;
    if (!runUntil([&] { return shown() == QString::number(files); }, 10000)) {
        std::printf("the window never showed %d (it shows %s)\n", files, qPrintable(shown()));
        return 1;
    }
    bench::settle();

    // One file comes and goes every 50 ms; a 5 ms probe measures how late the
    // event loop turns.
    const QString churn = music.filePath(QStringLiteral("churn.mp3"));
    QTimer churner;
    churner.setTimerType(Qt::PreciseTimer);
    QObject::connect(&churner, &QTimer::timeout, [&] {
        if (QFile::exists(churn))
            QFile::remove(churn);
        else
            touch(churn);
    });
    bench::StallProbe probe;

    const double cpu0 = bench::cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    churner.start(50);
    probe.start();
    runFor(seconds * 1000);
    churner.stop();
    probe.stop();
    const double cpu = bench::cpuSeconds() - cpu0;
    const double wallSeconds = double(wall.nsecsElapsed()) / 1e9;

    // What one count of the folder costs, alone.
    const double countCpu0 = bench::cpuSeconds();
    QElapsedTimer countClock;
    countClock.start();
    constexpr int kCounts = 5;
    for (int i = 0; i < kCounts; ++i)
        countMatchingFiles(music.path(), QStringLiteral("*.mp3;*.wav;*.mid"));
    const double countMs = double(countClock.nsecsElapsed()) / 1e6 / kCounts;
    const double countCpuMs = (bench::cpuSeconds() - countCpu0) * 1000.0 / kCounts;

    // Once the folder is still, the count settles on the truth.
    const int expected = files + (QFile::exists(churn) ? 1 : 0);
    QElapsedTimer settleClock;
    settleClock.start();
    const bool right = runUntil([&] { return shown() == QString::number(expected); }, 10000);

    std::printf("%s: %d .mp3 files, shown %.0f ms after opening the folder\n",
                player ? "music player's list" : "music setup's count", files, openMs);
    std::printf("a file created or removed every 50 ms for %.1f s: CPU %.2f s (%.0f %% of a core), "
                "longest event-loop stall %.0f ms\n",
                wallSeconds, cpu, 100.0 * cpu / wallSeconds, probe.longestMs());
    std::printf("one count of the folder: %.0f ms (%.0f ms of CPU)\n", countMs, countCpuMs);
    std::printf("window %s %d within %.0f ms of the last change\n", right ? "settled on" : "NOT at",
                expected, double(settleClock.nsecsElapsed()) / 1e6);
    return 0;
}
