// The program links the audio libraries on demand: they are not loaded at
// start-up, and the music player's first open loads them and plays.

#include "music/media_player.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace venbrook;

namespace {

// Reads the process's memory map, where each mapped library file is listed by path, so a substring
// match on the library's name tells whether it was loaded; when the map cannot be opened, the
// library counts as not loaded.
bool loaded(const char *library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

// One second of a quiet 440 Hz tone, 8-bit mono.
QByteArray toneWav()
{
    // One byte per sample and one channel, so the byte rate written below equals this rate and
    // 8000 bytes make one second.
    constexpr int rate = 8000;
    QByteArray samples(rate, '\0');
    for (int i = 0; i < rate; ++i)
        samples[i] = char(128 + ((i * 440 * 2 / rate) % 2 ? 20 : -20));
    // The four underscores hold the place of the RIFF size, which is written last once the length
    // is known.
    QByteArray wav("RIFF____WAVEfmt ");
    auto put32 = [&](quint32 v) { wav.append(reinterpret_cast<const char *>(&v), 4); };
    auto put16 = [&](quint16 v) { wav.append(reinterpret_cast<const char *>(&v), 2); };
    // The format chunk's body: its length 16, PCM, mono, sample rate, byte rate, block size and
    // bits per sample.
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate);
    put16(1);
    put16(8);
    wav.append("data");
    put32(quint32(samples.size()));
    wav.append(samples);
    // The RIFF size counts everything after the tag and the size field itself: a 44-byte header
    // plus 8000 samples gives 8044, so 8036 is stored.
    qToLittleEndian<quint32>(quint32(wav.size() - 8), wav.data() + 4);
    return wav;
}

} // namespace

class TestAudioOnDemand : public QObject
{
    Q_OBJECT

private slots:
    void librariesLoadAtFirstOpen();
};

void TestAudioOnDemand::librariesLoadAtFirstOpen()
{
    // Checked before any player exists, so a library linked at start-up fails here.
    QVERIFY(!loaded("libSDL2_mixer"));
    QVERIFY(!loaded("libSDL2-2.0"));

    QTemporaryDir dir;
    QFile file(dir.filePath("tone.wav"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(toneWav());
    file.close();

    MediaPlayer player;
    QVERIFY2(player.open(file.fileName()), qPrintable(player.errorString()));
    QVERIFY(player.isPlaying());
    QVERIFY(loaded("libSDL2_mixer"));
    player.pause();
    QVERIFY(player.isPaused());
    player.stop();
    QVERIFY(!player.isPlaying());
    // A failed open must say why.
    QVERIFY(!player.open(dir.filePath("missing.wav")));
    QVERIFY(!player.errorString().isEmpty());
}

QTEST_GUILESS_MAIN(TestAudioOnDemand)
#include "test_audio_on_demand.moc"
