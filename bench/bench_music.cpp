// The music windows on a big folder: listing 10,000 music files (the player's
// load and the setup window's recount), and how soon the setup window's count
// and the player's list show a file that appears in the folder.

#include "lists/file_list.h"
#include "lists/folder_list.h"
#include "music/music_player_window.h"
#include "music/music_setup_window.h"
#include "shell/window_registry.h"

#include "bench_support.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace venbrook;

namespace {

constexpr int kMusicFiles = 10000;

void touch(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

// A folder of kMusicFiles music files of the three kinds, plus as many other
// files that the pattern must skip, and a settings file that names it.
class MusicFolder
{
public:
    MusicFolder()
    {
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
        static const char *const kinds[] = {".mp3", ".mid", ".wav"};
        for (int i = 0; i < kMusicFiles; ++i) {
            touch(m_music.filePath(QStringLiteral("Track %1").arg(i, 5, 10, QLatin1Char('0')) +
                                   QLatin1StringView(kinds[i % 3])));
            touch(m_music.filePath(QStringLiteral("cover %1.jpg").arg(i)));
        }
        bench::storeMusicFolder(m_music.path());
    }
    QString path() const { return m_music.path(); }

private:
    QTemporaryDir m_config;
    QTemporaryDir m_music;
};

MusicFolder &folder()
{
    static MusicFolder f;
    return f;
}

void BM_ListMusicFolder10000(benchmark::State &state)
{
    folder(); // made once, outside the timing
    FileList list;
    list.setPattern(QStringLiteral("*.mp3;*.mid;*.wav"));
    for (auto _ : state) {
        list.setPath(folder().path());
        benchmark::DoNotOptimize(list.count());
    }
    state.counters["files"] = list.count();
}
BENCHMARK(BM_ListMusicFolder10000)->Unit(benchmark::kMillisecond);

void BM_PlayerOpen10000(benchmark::State &state)
{
    folder();
    WindowRegistry registry;
    for (auto _ : state) {
        MusicPlayerWindow *player = registry.show<MusicPlayerWindow>();
        QCoreApplication::processEvents(); // layout and first paint
        benchmark::DoNotOptimize(player);
        state.PauseTiming();
        registry.unload<MusicPlayerWindow>();
        bench::settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlayerOpen10000)->Unit(benchmark::kMillisecond);

// From a file's creation in the open folder to the count label showing it.
// range(0): how many music files the folder already holds.
void BM_CountShowsNewFile(benchmark::State &state)
{
    QTemporaryDir small;
    const QString open = state.range(0) == 0 ? small.path() : folder().path();
    WindowRegistry registry;
    MusicSetupWindow *setup = registry.show<MusicSetupWindow>();
    setup->findChild<FolderList *>(QStringLiteral("Dir1"))->setPath(open);
    auto *count = setup->findChild<QLabel *>(QStringLiteral("Label3"));
    int n = count->text().toInt();
    int made = 0;
    for (auto _ : state) {
        // Let any recount still due from the last file pass first.
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < 150)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        const QString name = QStringLiteral("new %1.mp3").arg(made++);
        QElapsedTimer t;
        t.start();
        touch(QDir(open).filePath(name));
        ++n;
        while (count->text().toInt() != n && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    for (int i = 0; i < made; ++i)
        QFile::remove(QDir(open).filePath(QStringLiteral("new %1.mp3").arg(i)));
}
BENCHMARK(BM_CountShowsNewFile)
    ->Arg(0)
    ->Arg(kMusicFiles)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// From a file's creation in the music folder to its row in the open player's
// list. range(0): how many music files the folder already holds.
void BM_PlayerListShowsNewFile(benchmark::State &state)
{
    folder(); // its settings folder, too
    QTemporaryDir small;
    const QString open = state.range(0) == 0 ? small.path() : folder().path();
    bench::storeMusicFolder(open);
    WindowRegistry registry;
    MusicPlayerWindow *player = registry.show<MusicPlayerWindow>();
    auto *list = player->findChild<FileList *>(QLatin1StringView(MusicPlayerWindow::kFiles));
    int n = list->count();
    int made = 0;
    for (auto _ : state) {
        QElapsedTimer quiet; // let a reading still due from the last file pass first
        quiet.start();
        while (quiet.elapsed() < 150)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        const QString name = QStringLiteral("new %1.mp3").arg(made++);
        QElapsedTimer t;
        t.start();
        touch(QDir(open).filePath(name));
        ++n;
        while (list->count() != n && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    for (int i = 0; i < made; ++i)
        QFile::remove(QDir(open).filePath(QStringLiteral("new %1.mp3").arg(i)));
    bench::storeMusicFolder(folder().path());
}
BENCHMARK(BM_PlayerListShowsNewFile)
    ->Arg(0)
    ->Arg(kMusicFiles)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// A burst: 1,000 files copied in, from the first one's creation until the
// count shows them all, with the CPU time the window spent meanwhile.
void BM_CountAfterBurstOf1000(benchmark::State &state)
{
    WindowRegistry registry;
    MusicSetupWindow *setup = registry.show<MusicSetupWindow>();
    auto *count = setup->findChild<QLabel *>(QStringLiteral("Label3"));
    for (auto _ : state) {
        QTemporaryDir open;
        setup->findChild<FolderList *>(QStringLiteral("Dir1"))->setPath(open.path());
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 1000; ++i) {
            touch(open.filePath(QStringLiteral("burst %1.wav").arg(i)));
            if (i % 50 == 0)
                QCoreApplication::processEvents();
        }
        while (count->text() != QLatin1String("1000") && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        setup->findChild<FolderList *>(QStringLiteral("Dir1"))->setPath(QDir::tempPath());
    }
}
BENCHMARK(BM_CountAfterBurstOf1000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return venbrook::bench::runBenchmarks(argc, argv);
}
