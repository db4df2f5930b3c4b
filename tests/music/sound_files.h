#pragma once
// Small music files made by the tests themselves, and the sound the player
// writes when SDL's "disk" audio driver stands in for a sound card.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace venbrook::test {

inline constexpr int kFramesPerSecond = 44100;

// A 16-bit stereo 44.1 kHz WAV: toneSeconds of a loud sine, then silenceSeconds of silence.
QString writeToneWav(const QString &path, double toneSeconds, double silenceSeconds = 0);
// The same as MP3, made with sox; the empty text when sox cannot make it.
QString writeToneMp3(const QString &path, double toneSeconds);
// A tone as FLAC, Ogg Vorbis (.ogg) or Opus (.opus) by path's extension, with
// title in its tags when given: made with sox, and Opus with opusenc. The
// empty text when the tool is missing or fails.
QString writeToneEncoded(const QString &path, double toneSeconds, const QString &title = {});
// A General MIDI file of a few piano notes lasting about `seconds`.
QString writeMidi(const QString &path, double seconds);

// The sample frames the player mixes at a time (its SDL_mixer chunk size).
inline constexpr int kMixingBlockFrames = 2048;

// A DiskAudio named `name` for a test that listens to the player while it
// plays. SDL opens its output file on Windows for itself alone, so nothing
// can read it until the player closes it: such a test skips there.
#ifdef Q_OS_WIN
#define VENBROOK_LISTEN_TO_PLAYER(name)                                                            \
    QSKIP("SDL's disk audio output on Windows keeps its file to itself while it plays, so the "    \
          "test cannot hear the player");                                                          \
    venbrook::test::DiskAudio name
#else
#define VENBROOK_LISTEN_TO_PLAYER(name) venbrook::test::DiskAudio name
#endif

// Sends the process's audio to a file while it lives. Must exist before the
// audio output is first opened (it is read when the output opens).
class DiskAudio
{
public:
    DiskAudio();
    ~DiskAudio();

    QString file() const { return m_file; }
    // Sends the output to a fresh file from the next time it opens. (The
    // player closes it whenever nothing is loaded; reopening would empty it.)
    void nextFile();
    // Output bytes written so far.
    qint64 size() const;
    // Sample frames (stereo, 16-bit) holding sound rather than near-silence.
    qint64 loudFrames() const;
    // Index of the last loud frame, or -1.
    qint64 lastLoudFrame() const;
    // Index of the first loud frame at or after frame `from`, or -1.
    qint64 firstLoudFrameFrom(qint64 from) const;
    qint64 frames() const { return size() / 4; }
    // Waits until the output has grown by `more` frames past its length now;
    // false when it did not within timeoutMs.
    bool waitForMore(qint64 more, int timeoutMs = 5000) const;
    // Waits until everything the player mixed before this call is in the file:
    // at most one mixing block is on its way, so two more blocks are enough.
    bool waitForMixedSoFar() const { return waitForMore(2 * kMixingBlockFrames); }
    // Whether this process still has the output file open: while it has not,
    // nothing in it can add sound, however long one waited.
    bool isHeldOpen() const;

private:
    QByteArray samples() const;

    QTemporaryDir m_dir;
    QString m_file;
    int m_files = 0;
    std::optional<QByteArray> m_oldDriver;
    std::optional<QByteArray> m_oldFile;
};

} // namespace venbrook::test
