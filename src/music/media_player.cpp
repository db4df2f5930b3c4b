#include "music/media_player.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <atomic>

// The SDL and SDL_mixer functions called here are link-time stand-ins that
// load the audio libraries on demand, at the first call: see
// src/app/sdl_on_demand.cpp.
#include <SDL.h>
#include <SDL_mixer.h>

namespace venbrook {

struct MediaPlayer::Music
{
    Mix_Music *handle = nullptr;
};

namespace {

// SDL_mixer has one music stream per process; it belongs to the player that
// opened it last. The audio output is open exactly while some file is loaded,
// so an idle player costs nothing: no mixing thread, no sound server stream.
const MediaPlayer *g_owner = nullptr;
bool g_audioOpen = false;
// When the music last finished, as the audio thread saw it.
std::atomic<std::chrono::steady_clock::rep> g_finishedAt{0};

// General MIDI soundfonts where Debian's packages put them. SDL_mixer looks
// for a few of these itself, but not for the small one Venbrook installs.
const char *const kSoundFonts[] = {
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf3/default-GM.sf3",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
};

void chooseSoundFont()
{
    if (Mix_GetSoundFonts())
        return; // SDL_SOUNDFONTS or a font SDL_mixer found itself
    for (const char *font : kSoundFonts) {
        if (QFileInfo(QFile::decodeName(font)).isFile()) {
            Mix_SetSoundFonts(font);
            return;
        }
    }
}

QByteArray sdlFileName(const QString &path)
{
#ifdef _WIN32
    return path.toUtf8(); // SDL converts UTF-8 to the wide Windows API
#else
    return QFile::encodeName(path);
#endif
}

quint32 bigEndian32(const QByteArray &b, int at)
{
    return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 |
           quint32(quint8(b[at + 2])) << 8 | quint32(quint8(b[at + 3]));
}

// Chunks of other kinds than tracks a MIDI file may hold before its last
// track. Real files have none or a few; a file of nothing but empty chunks
// would otherwise be walked 8 bytes at a time, for as long as it is.
constexpr int kMaxOtherMidiChunks = 16;

// SDL_mixer's MIDI players accept a file that has a MIDI header and nothing
// else, and then play silence as if all were well. A standard MIDI file is
// taken only when its header and every track it announces are whole.
bool midiIsWhole(QIODevice *file)
{
    const QByteArray head = file->read(14);
    if (head.size() < 14 || bigEndian32(head, 4) < 6)
        return false;
    const int tracks = quint8(head[10]) << 8 | quint8(head[11]);
    if (tracks == 0)
        return false;
    qint64 at = 8 + qint64(bigEndian32(head, 4));
    int others = 0;
    for (int found = 0; found < tracks;) {
        if (!file->seek(at))
            return false;
        const QByteArray chunk = file->read(8);
        if (chunk.size() < 8)
            return false;
        const qint64 length = bigEndian32(chunk, 4);
        at += 8 + length;
        if (at > file->size())
            return false;
        if (chunk.startsWith("MTrk"))
            ++found;
        else if (++others > kMaxOtherMidiChunks)
            return false;
    }
    return true;
}

} // namespace

bool isBrokenMidi(QIODevice *file)
{
    if (file->peek(4) != "MThd")
        return false; // not MIDI by its header: the decoders decide
    return !midiIsWhole(file);
}

MediaPlayer::MediaPlayer(QObject *parent) : QObject(parent) {}

MediaPlayer::~MediaPlayer()
{
    release();
}

bool MediaPlayer::audioIsOpen()
{
    return g_audioOpen;
}

bool MediaPlayer::openAudio()
{
    if (g_audioOpen)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        m_error = QString::fromUtf8(SDL_GetError());
        return false;
    }
    chooseSoundFont();
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_MID);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
        m_error = QString::fromUtf8(Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_HookMusicFinished(&MediaPlayer::musicFinished);
    g_audioOpen = true;
    return true;
}

void MediaPlayer::closeAudioIfIdle()
{
    if (!g_audioOpen || g_owner)
        return;
    Mix_HookMusicFinished(nullptr);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_audioOpen = false;
}

void MediaPlayer::musicFinished()
{
    // Called on the audio thread (or inside a halt): let the user-interface
    // thread free a file that has run out, which closes the idle output
    // unless a handler opened the next file meanwhile.
    g_finishedAt = std::chrono::steady_clock::now().time_since_epoch().count();
    if (QCoreApplication *app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            app,
            [] {
                if (!g_owner || Mix_PlayingMusic())
                    return;
                auto *player = const_cast<MediaPlayer *>(g_owner);
                const std::chrono::steady_clock::time_point finished{
                    std::chrono::steady_clock::duration(g_finishedAt.load())};
                const auto played = finished - player->m_started - player->m_pausedFor;
                player->freeMusic();
                emit player->ranOut(
                    std::chrono::duration_cast<std::chrono::milliseconds>(played).count());
                closeAudioIfIdle();
            },
            Qt::QueuedConnection);
    }
}

bool MediaPlayer::ownsMusic() const
{
    return m_music && g_owner == this;
}

void MediaPlayer::freeMusic()
{
    if (!m_music)
        return;
    if (g_owner == this) {
        Mix_HaltMusic();
        g_owner = nullptr;
    }
    Mix_FreeMusic(m_music->handle);
    delete m_music;
    m_music = nullptr;
    m_path.clear();
    m_title.clear();
    m_length = -1;
    m_pausedAt.reset();
}

void MediaPlayer::release()
{
    freeMusic();
    closeAudioIfIdle();
}

bool MediaPlayer::fail(player::PlayFailure failure, const QString &detail)
{
    m_failure = failure;
    m_error = detail;
    closeAudioIfIdle();
    return false;
}

bool MediaPlayer::open(const QString &path)
{
    using player::PlayFailure;
    // Whatever played before stops, whether or not the new file plays. The
    // music stream is shared: another player's music gives way too. The
    // output stays open between two files and closes if the new one fails.
    freeMusic();
    if (g_owner)
        const_cast<MediaPlayer *>(g_owner)->freeMusic();
    m_failure = PlayFailure::None;
    m_error.clear();

    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return fail(PlayFailure::NotFound, QStringLiteral("No such file"));
    if (!info.isFile())
        return fail(PlayFailure::NotAFile, QStringLiteral("Not a file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(PlayFailure::Unreadable, file.errorString());
    if (isBrokenMidi(&file))
        return fail(PlayFailure::NotPlayable, QStringLiteral("Broken MIDI file"));
    file.close();
    if (!openAudio())
        return fail(PlayFailure::NoDevice, m_error);

    Mix_Music *handle = Mix_LoadMUS(sdlFileName(path).constData());
    if (!handle)
        return fail(PlayFailure::NotPlayable, QString::fromUtf8(Mix_GetError()));
    const double length = Mix_MusicDuration(handle);
    if (length == 0) {
        Mix_FreeMusic(handle);
        return fail(PlayFailure::NoSound, QStringLiteral("The decoder found no samples"));
    }
    if (Mix_PlayMusic(handle, 0) != 0) {
        const QString reason = QString::fromUtf8(Mix_GetError());
        Mix_FreeMusic(handle);
        return fail(PlayFailure::NotPlayable, reason);
    }
    // A pause pressed earlier leaves the stream paused; a new file starts sounding.
    Mix_ResumeMusic();
    m_music = new Music{handle};
    m_path = path;
    m_title = QString::fromUtf8(Mix_GetMusicTitleTag(handle)).trimmed();
    m_length = length;
    m_started = std::chrono::steady_clock::now();
    m_pausedFor = {};
    m_pausedAt.reset();
    g_owner = this;
    return true;
}

double MediaPlayer::positionSeconds() const
{
    return ownsMusic() ? Mix_GetMusicPosition(m_music->handle) : -1;
}

void MediaPlayer::play()
{
    if (!ownsMusic())
        return;
    Mix_ResumeMusic();
    if (m_pausedAt) {
        m_pausedFor += std::chrono::steady_clock::now() - *m_pausedAt;
        m_pausedAt.reset();
    }
}

void MediaPlayer::pause()
{
    if (!ownsMusic())
        return;
    Mix_PauseMusic();
    if (!m_pausedAt)
        m_pausedAt = std::chrono::steady_clock::now();
}

void MediaPlayer::stop()
{
    release();
}

bool MediaPlayer::isPlaying() const
{
    return ownsMusic() && Mix_PlayingMusic() && !Mix_PausedMusic();
}

bool MediaPlayer::isPaused() const
{
    return ownsMusic() && Mix_PlayingMusic() && Mix_PausedMusic();
}

} // namespace venbrook
