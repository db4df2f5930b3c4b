#pragma once
// The music player's sound: opens a music file (MP3, WAV, MIDI, FLAC, Ogg
// Vorbis, Opus) and plays, pauses, resumes and stops it. The audio output
// opens when a file is opened, never before, and closes again once nothing is
// loaded (stop, a file that ran out with no other opened in its place, a
// failed open, the player's end).

#include "music/name_line.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

class QIODevice;

namespace venbrook {

// Whether the file announces itself as a standard MIDI file by its header but
// is cut short or broken. SDL_mixer would play such a file as silence, as if
// all were well; other files are left to its decoders.
bool isBrokenMidi(QIODevice *file);

class MediaPlayer : public QObject
{
    Q_OBJECT
public:
    explicit MediaPlayer(QObject *parent = nullptr);
    // Ends playback and frees the music.
    ~MediaPlayer() override;

    // Loads the file and plays it from its beginning, in place of whatever
    // played before. False when the file cannot be played; then nothing plays,
    // failure() says why and errorString() gives the technical reason.
    bool open(const QString &path);
    // Continues the loaded file from where it was paused.
    void play();
    void pause();
    void stop();

    // The file the last successful open loaded; empty after stop, a failed
    // open, or once the file has played to its end.
    QString loadedPath() const { return m_path; }
    // Sounding now: loaded, started, not paused and not run out.
    bool isPlaying() const;
    // Loaded and paused part-way.
    bool isPaused() const;
    player::PlayFailure failure() const { return m_failure; }
    QString errorString() const { return m_error; }

    // Of the loaded file: the title its tags give (empty without one), its
    // length in seconds (negative where the decoder cannot tell) and how far
    // it has played (negative when nothing is loaded or it cannot tell).
    QString title() const { return m_title; }
    double lengthSeconds() const { return m_length; }
    double positionSeconds() const;

    // Whether the process has its audio output open (tests and benchmarks).
    static bool audioIsOpen();

signals:
    // The loaded file has played to its end and is no longer loaded, after
    // sounding for playedMs (its pauses left out). A handler that opens the
    // next file gets it on the output still open, without a gap.
    void ranOut(qint64 playedMs);

private:
    bool fail(player::PlayFailure failure, const QString &detail);
    bool openAudio();
    static void closeAudioIfIdle();
    static void musicFinished();
    void freeMusic();
    void release(); // frees the music and closes the output if now idle
    bool ownsMusic() const;

    struct Music;
    Music *m_music = nullptr;
    QString m_path;
    QString m_title;
    double m_length = -1;
    player::PlayFailure m_failure = player::PlayFailure::None;
    QString m_error;
    // When the loaded file began, and how long it has spent paused.
    std::chrono::steady_clock::time_point m_started;
    std::chrono::steady_clock::duration m_pausedFor{};
    std::optional<std::chrono::steady_clock::time_point> m_pausedAt;
};

} // namespace venbrook
