// CPU used while nothing happens, with the main bar, a docked compact music
// player and the music folder setup window open: the docking follows the
// bar's moves and the count follows the folder's changes, so both should cost
// nothing while the bar stands still and the folder does not change. Then the
// same while a file plays: the decoding and mixing, and nothing more.
// Prints figures; run it offscreen or on a desktop (tests/desktop/with-desktop.sh).

#include "mainbar/main_bar.h"
#include "music/media_player.h"
#include "music/music_player_window.h"
#include "music/music_setup_window.h"
#include "shell/click_label.h"
#include "shell/window_registry.h"

#include "bench_support.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <QProcess>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace venbrook;

namespace {

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Percent of one core used by this process over `seconds` of idling.
double idleCpuPercent(int seconds)
{
    const double cpu0 = bench::cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runFor(seconds * 1000);
    return 100.0 * (bench::cpuSeconds() - cpu0) / (double(wall.nsecsElapsed()) / 1e9);
}

void click(QWidget *window, const char *name)
{
    if (auto *label = window->findChild<ClickLabel *>(QLatin1StringView(name)))
        emit label->clicked();
}

// A 16-bit stereo WAV, long enough to stay paused or play in: silence, or a
// 440 Hz tone (an MP3 of it too where sox can make one).
QString writeWav(const QString &path, bool tone)
{
    const quint32 frames = 44100 * 30;
    const quint32 bytes = frames * 4;
    QByteArray out("RIFF");
    auto le32 = [&out](quint32 v) {
        for (int i = 0; i < 4; ++i)
            out.append(char(v >> (8 * i)));
    };
    auto le16 = [&out](quint16 v) {
        out.append(char(v));
        out.append(char(v >> 8));
    };
    le32(36 + bytes);
    out.append("WAVEfmt ");
    le32(16);
    le16(1);
    le16(2);
    le32(44100);
    le32(44100 * 4);
    le16(4);
    le16(16);
    out.append("data");
    le32(bytes);
    QByteArray data(bytes, '\0');
    for (quint32 i = 0; tone && i < frames; ++i) {
        const auto v = quint16(qint16(8000 * std::sin(2 * 3.14159265 * 440 * i / 44100)));
        for (int c = 0; c < 2; ++c) {
            data[4 * i + 2 * c] = char(v);
            data[4 * i + 2 * c + 1] = char(v >> 8);
        }
    }
    out.append(data);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(out);
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    bench::quietOffscreenWarnings();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy"); // a machine without a sound server
    QTemporaryDir config;
    QTemporaryDir music;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    bench::storeMusicFolder(music.path());
    const QString song = writeWav(music.filePath(QStringLiteral("quiet.wav")), false);
    const QString toneWav = writeWav(music.filePath(QStringLiteral("tone.wav")), true);
    const QString toneMp3 = music.filePath(QStringLiteral("tone.mp3"));
    const bool haveMp3 = QProcess::execute(QStringLiteral("sox"), {toneWav, toneMp3}) == 0;

    QApplication app(argc, argv);
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 10;
    WindowRegistry registry;
    registry.setHome<MainBar>();
    registry.show<MainBar>();
    MusicPlayerWindow *player = registry.show<MusicPlayerWindow>();
    click(player, "Label6"); // compact
    click(player, "Label9"); // docked
    // The setup window is normally opened by the player's "Setup", which
    // closes the player; here both stay open to add up their idle costs.
    registry.show<MusicSetupWindow>();
    runFor(1000); // let showing and first painting settle

    std::printf("platform %s, %d s each\n", qPrintable(QGuiApplication::platformName()), seconds);
    std::printf("main bar + docked player + setup window, nothing played: %.3f %% of a core\n",
                idleCpuPercent(seconds));

    player->mediaPlayer()->open(song);
    player->mediaPlayer()->pause();
    std::printf("the same with a file paused (audio output held, driver %s): %.3f %% of a core\n",
                qgetenv("SDL_AUDIODRIVER").constData(), idleCpuPercent(seconds));

    player->mediaPlayer()->stop();
    std::printf("the same after \"Stop\" (audio output closed: %s): %.3f %% of a core\n",
                MediaPlayer::audioIsOpen() ? "no" : "yes", idleCpuPercent(seconds));

    // Playing: the decoder and the mixer at work. The files last 30 s, longer
    // than a measurement, so nothing ends while it runs.
    const auto playing = [&](const QString &file, const char *what) {
        if (!player->mediaPlayer()->open(file)) {
            std::printf("%s could not be played: %s\n", what,
                        qPrintable(player->mediaPlayer()->errorString()));
            return;
        }
        runFor(500);
        std::printf("the same playing %s: %.3f %% of a core\n", what,
                    idleCpuPercent(std::min(seconds, 25)));
        player->mediaPlayer()->stop();
    };
    playing(toneWav, "a WAV tone");
    if (haveMp3)
        playing(toneMp3, "an MP3 tone");
    return 0;
}
