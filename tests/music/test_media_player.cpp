// The media player over SDL_mixer, heard through SDL's disk audio driver:
// audio opens only when first needed, bad files are refused without sound and
// with the kind of failure, FLAC, Ogg and Opus play with their tags, a file
// opened as the last one ends goes on the same output, and pause, resume,
// stop and destruction do what they say.

#include "music/media_player.h"
#include "sound_files.h"
#include "support/test_support.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using venbrook::MediaPlayer;
using venbrook::player::PlayFailure;
using namespace venbrook::test;

Q_DECLARE_METATYPE(venbrook::player::PlayFailure)

class TestMediaPlayer : public QObject
{
    Q_OBJECT

private slots:
    void audioIsOpenOnlyWhileAFileIsLoaded();
    void unplayableFilesAreRefused_data();
    void unplayableFilesAreRefused();
    void midiOfManyEmptyChunksIsRefused();
    void noSoundDeviceIsTold();
    void encodedFormatsPlayWithTheirTags_data();
    void encodedFormatsPlayWithTheirTags();
    void fileOpenedAsTheLastEndsPlaysOnTheSameOutput();
    void failedOpenStopsWhatPlayedBefore();
    void pauseHoldsResumeContinuesStopEnds();
    void openAfterPauseStartsTheNewFile();

private:
    QTemporaryDir m_dir;
    QString path(const char *name) const { return m_dir.filePath(QLatin1StringView(name)); }
};

void TestMediaPlayer::audioIsOpenOnlyWhileAFileIsLoaded()
{
    VENBROOK_LISTEN_TO_PLAYER(audio);
    auto player = std::make_unique<MediaPlayer>();
    player->play();
    player->pause();
    player->stop();
    QVERIFY(!player->open(path("missing.wav")));
    QVERIFY2(!MediaPlayer::audioIsOpen(), "nothing needed the sound output yet");

    QVERIFY(player->open(writeToneWav(path("tone.wav"), 5)));
    QVERIFY(MediaPlayer::audioIsOpen());
    QTRY_VERIFY(audio.loudFrames() > 0);
    player->stop();
    QVERIFY(!MediaPlayer::audioIsOpen());

    // A file that plays to its end closes the output by itself.
    audio.nextFile();
    const QString shortTone = writeToneWav(path("short.wav"), 0.2);
    QVERIFY(player->open(shortTone));
    QCOMPARE(player->loadedPath(), shortTone);
    QTRY_VERIFY(!MediaPlayer::audioIsOpen());
    QVERIFY(player->loadedPath().isEmpty());
    QVERIFY(audio.loudFrames() > kFramesPerSecond / 10);

    // Destroying a playing player ends the sound and closes the output.
    audio.nextFile();
    QVERIFY(player->open(path("tone.wav")));
    QTRY_VERIFY(audio.loudFrames() > 0);
    player.reset();
    QVERIFY(!MediaPlayer::audioIsOpen());
    QVERIFY2(!audio.isHeldOpen(), "the sound output is still open for writing");
}

void TestMediaPlayer::unplayableFilesAreRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes"); // written to file unless null
    QTest::addColumn<PlayFailure>("failure");

    const PlayFailure notPlayable = PlayFailure::NotPlayable;
    QTest::newRow("empty path") << QString() << QByteArray() << PlayFailure::NotFound;
    QTest::newRow("missing file") << path("nothing.mp3") << QByteArray() << PlayFailure::NotFound;
    QTest::newRow("folder") << m_dir.path() << QByteArray() << PlayFailure::NotAFile;
    QTest::newRow("folder and separator")
        << m_dir.path() + u'/' << QByteArray() << PlayFailure::NotAFile;
    QTest::newRow("empty wav") << path("empty.wav") << QByteArray("") << notPlayable;
    QTest::newRow("text as wav") << path("text.wav") << QByteArray("this is not a sound\n")
                                 << notPlayable;
    QTest::newRow("broken wav header")
        << path("broken.wav") << QByteArray("RIFF\x10\0\0\0WAVEfmt \x02\0\0\0", 20) << notPlayable;
    QTest::newRow("text as mid") << path("text.mid") << QByteArray("MThd but nothing after")
                                 << notPlayable;
    QTest::newRow("cut-short mid")
        << path("short.mid")
        << QByteArray("MThd\0\0\0\x06\0\0\0\x01\x01\xE0MTrk\0\0\x10\0\0\x90\x3c\x70", 26)
        << notPlayable;
    QTest::newRow("text as mp3") << path("text.mp3") << QByteArray(4000, 'x') << notPlayable;
    QTest::newRow("text as flac") << path("text.flac") << QByteArray(4000, 'x') << notPlayable;
    QTest::newRow("text as ogg") << path("text.ogg") << QByteArray("OggS and nothing more")
                                 << notPlayable;
    QTest::newRow("text as opus") << path("text.opus") << QByteArray(4000, 'x') << notPlayable;
    // A FLAC file of no samples at all (sox writes one), made below.
    QTest::newRow("flac of no samples")
        << path("nothing.flac") << QByteArray() << PlayFailure::NoSound;
}

void TestMediaPlayer::unplayableFilesAreRefused()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(PlayFailure, failure);
    if (!bytes.isNull())
        writeFile(file, bytes);
    if (file.endsWith("nothing.flac")) {
#ifdef Q_OS_WIN
        QSKIP("sox, which makes this file, is a Linux program here");
#endif
        QCOMPARE(QProcess::execute(
                     "sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", file, "trim", "0", "0"}),
                 0);
    }

    DiskAudio audio;
    MediaPlayer player;
    QVERIFY(!player.open(file));
    QCOMPARE(player.failure(), failure);
    QVERIFY(!player.errorString().isEmpty());
    QVERIFY(!player.isPlaying());
    QVERIFY(!player.isPaused());
    QVERIFY(player.loadedPath().isEmpty());
    player.play(); // resuming nothing stays silent
    QVERIFY(!MediaPlayer::audioIsOpen());
    QVERIFY(!audio.isHeldOpen());
    QCOMPARE(audio.loudFrames(), 0);
}

void TestMediaPlayer::midiOfManyEmptyChunksIsRefused()
{
    // A whole track after 100,000 empty chunks of no known kind: the check
    // gives up long before the track instead of walking the whole file.
    const QString good = writeMidi(path("good.mid"), 0.5);
    QFile file(good);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    const qsizetype header = 14; // "MThd", its length, format, tracks, division
    QByteArray bytes = whole.left(header);
    for (int n = 0; n < 100000; ++n)
        bytes.append("JUNK\0\0\0\0", 8);
    bytes.append(whole.mid(header));
    writeFile(path("padded.mid"), bytes);

    VENBROOK_LISTEN_TO_PLAYER(audio);
    MediaPlayer player;
    QVERIFY(player.open(good));
    QVERIFY(!player.open(path("padded.mid")));
    QCOMPARE(player.errorString(), QStringLiteral("Broken MIDI file"));
    QVERIFY(!player.isPlaying());
}

void TestMediaPlayer::noSoundDeviceIsTold()
{
    // No sound device: a driver of a name SDL does not know.
    const QByteArray old = qgetenv("SDL_AUDIODRIVER");
    qputenv("SDL_AUDIODRIVER", "no-such-driver");
    MediaPlayer player;
    const bool opened = player.open(writeToneWav(path("device.wav"), 0.2));
    qputenv("SDL_AUDIODRIVER", old);
    QVERIFY(!opened);
    QCOMPARE(player.failure(), PlayFailure::NoDevice);
    QVERIFY(!player.errorString().isEmpty());
    QVERIFY(!MediaPlayer::audioIsOpen());
}

void TestMediaPlayer::encodedFormatsPlayWithTheirTags_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title"); // written into the file's tags
    QTest::newRow("flac") << "tone.flac"
                          << "Brook in Spring";
    QTest::newRow("ogg vorbis") << "tone.ogg"
                                << "R\u00e9veil & <Co>";
    QTest::newRow("opus") << "tone.opus"
                          << "Evening";
    QTest::newRow("flac without a title") << "untitled.flac"
                                          << "";
}

void TestMediaPlayer::encodedFormatsPlayWithTheirTags()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    VENBROOK_LISTEN_TO_PLAYER(audio);
    const QString file = writeToneEncoded(m_dir.filePath(name), 2, title);
    QVERIFY2(!file.isEmpty(), "sox or opusenc could not make the test sound");
    MediaPlayer player;
    QVERIFY2(player.open(file), qPrintable(player.errorString()));
    QCOMPARE(player.title(), title);
    QVERIFY2(qAbs(player.lengthSeconds() - 2) < 0.1,
             qPrintable(QString::number(player.lengthSeconds())));
    QTRY_VERIFY(audio.loudFrames() > kFramesPerSecond / 4);
    QTRY_VERIFY(player.positionSeconds() > 0.1);
    player.stop();
    QCOMPARE(player.positionSeconds(), -1.0);
    QVERIFY(player.title().isEmpty());
}

void TestMediaPlayer::fileOpenedAsTheLastEndsPlaysOnTheSameOutput()
{
    VENBROOK_LISTEN_TO_PLAYER(audio);
    MediaPlayer player;
    const QString first = writeToneWav(path("first.wav"), 0.5);
    const QString second = writeToneWav(path("second.wav"), 0.5);
    QSignalSpy ends(&player, &MediaPlayer::ranOut);
    bool openedSecond = false;
    connect(&player, &MediaPlayer::ranOut, this, [&] {
        if (!openedSecond)
            openedSecond = player.open(second);
    });
    QVERIFY(player.open(first));
    QTRY_COMPARE_WITH_TIMEOUT(ends.size(), 2, 10000);
    QVERIFY(openedSecond);
    // Each sounded for about its length.
    for (const QList<QVariant> &end : ends) {
        const qint64 playedMs = end.at(0).toLongLong();
        QVERIFY2(playedMs >= 400 && playedMs < 3000, qPrintable(QString::number(playedMs)));
    }
    // One output, never closed between the two (the disk driver would have
    // started its file again): both tones are in it, one after the other.
    QVERIFY(audio.loudFrames() > kFramesPerSecond * 9 / 10);
    QVERIFY(!MediaPlayer::audioIsOpen()); // and closed once nothing followed
}

void TestMediaPlayer::failedOpenStopsWhatPlayedBefore()
{
    VENBROOK_LISTEN_TO_PLAYER(audio);
    MediaPlayer player;
    QVERIFY(player.open(writeToneWav(path("long.wav"), 10)));
    QTRY_VERIFY(audio.loudFrames() > 0);
    QVERIFY(!player.open(path("missing.mid")));
    QVERIFY(!player.isPlaying());
    QVERIFY(player.loadedPath().isEmpty());
    QVERIFY(!MediaPlayer::audioIsOpen());
}

void TestMediaPlayer::pauseHoldsResumeContinuesStopEnds()
{
    VENBROOK_LISTEN_TO_PLAYER(audio);
    MediaPlayer player;
    const QString file = writeToneWav(path("tone10.wav"), 10);
    QVERIFY(player.open(file));
    QCOMPARE(player.loadedPath(), file);
    QVERIFY(player.isPlaying());
    QTRY_VERIFY(audio.loudFrames() > kFramesPerSecond / 10);

    player.pause();
    QVERIFY(player.isPaused());
    QVERIFY(!player.isPlaying());
    QVERIFY(MediaPlayer::audioIsOpen()); // held for the resume
    QVERIFY(audio.waitForMixedSoFar());  // the block already mixed reaches the output
    const qint64 pausedAt = audio.lastLoudFrame();
    QTRY_VERIFY(audio.frames() > pausedAt + kFramesPerSecond / 4);
    QCOMPARE(audio.lastLoudFrame(), pausedAt);

    player.play();
    QVERIFY(player.isPlaying());
    QTRY_VERIFY(audio.lastLoudFrame() > pausedAt + kFramesPerSecond / 10);

    player.stop();
    QVERIFY(!player.isPlaying());
    QVERIFY(!player.isPaused());
    QVERIFY(player.loadedPath().isEmpty());
    player.play(); // nothing is loaded any more: resume does nothing
    QVERIFY(!player.isPlaying());
    QVERIFY(!MediaPlayer::audioIsOpen());
}

void TestMediaPlayer::openAfterPauseStartsTheNewFile()
{
    VENBROOK_LISTEN_TO_PLAYER(audio);
    MediaPlayer player;
    player.pause(); // before anything was opened
    QVERIFY(player.open(writeToneWav(path("first.wav"), 10)));
    QVERIFY(player.isPlaying());
    QTRY_VERIFY(audio.loudFrames() > 0);
    player.pause();
    QVERIFY(audio.waitForMixedSoFar());
    // A short blip, then silence: the output tells it from the first file's
    // endless tone, resumed.
    const QString second = writeToneWav(path("second.wav"), 0.3, 8);
    const qint64 openedAt = audio.frames();
    QVERIFY(player.open(second));
    QVERIFY(player.isPlaying());
    QCOMPARE(player.loadedPath(), second);
    QVERIFY(audio.waitForMore(kFramesPerSecond));

    const qint64 blip = audio.firstLoudFrameFrom(openedAt);
    QVERIFY2(blip >= 0, "nothing sounded after the open");
    QVERIFY2(blip < openedAt + 4 * kMixingBlockFrames,
             qPrintable(QString::number(blip - openedAt)));
    const qint64 lastLoud = audio.lastLoudFrame();
    QVERIFY2(
        lastLoud < blip + kFramesPerSecond * 4 / 10,
        qPrintable(
            QStringLiteral("sound went on %1 frames after the blip began").arg(lastLoud - blip)));
    QVERIFY(lastLoud > blip + kFramesPerSecond * 2 / 10); // the blip itself, whole
}

QTEST_GUILESS_MAIN(TestMediaPlayer)
#include "test_media_player.moc"
