#pragma once
// Small music files made by the tests themselves, and the sound the player
// writes when SDL's "disk" audio driver stands in for a sound card.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace venbrook::test {

// A 16-bit stereo 44.1 kHz WAV: toneSeconds of a loud sine, then silenceSeconds of silence.
QString writeToneWav(const QString &path, double toneSeconds, double silenceSeconds = 0);
// The same as MP3, made with sox; the empty text when sox cannot make it.
QString writeToneMp3(const QString &path, double toneSeconds);
// A General MIDI file of a few piano notes lasting about `seconds`.
QString writeMidi(const QString &path, double seconds);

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

private:
    QByteArray samples() const;

    QTemporaryDir m_dir;
    QString m_file;
    int m_files = 0;
    std::optional<QByteArray> m_oldDriver;
    std::optional<QByteArray> m_oldFile;
};

inline constexpr int kFramesPerSecond = 44100;

} // namespace venbrook::test
