#pragma once
// The music player's sound: opens a music file (MP3, WAV, MIDI) and plays,
// pauses, resumes and stops it. The audio output opens when a file is opened,
// never before, and closes again once nothing is loaded (stop, a file that
// ran out, a failed open, the player's end).

#include <QObject>
#include <QString>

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
    // played before. False when the file cannot be played; then nothing plays
    // and errorString() says why.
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
    QString errorString() const { return m_error; }

    // Whether the process has its audio output open (tests and benchmarks).
    static bool audioIsOpen();

signals:
    // The loaded file has played to its end and is no longer loaded.
    void ranOut();

private:
    bool openAudio();
    static void closeAudioIfIdle();
    static void musicFinished();
    void freeMusic();
    void release(); // frees the music and closes the output if now idle
    bool ownsMusic() const;

    struct Music;
    Music *m_music = nullptr;
    QString m_path;
    QString m_error;
};

} // namespace venbrook
