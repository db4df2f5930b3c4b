#include "music/media_player.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <SDL.h>
#include <SDL_mixer.h>

namespace venbrook {

struct MediaPlayer::Music
{
    Mix_Music *handle = nullptr;
};

namespace {

// SDL_mixer has one music stream per process; it belongs to the player that
// opened it last.
const MediaPlayer *g_owner = nullptr;
// Players holding the audio output open.
int g_audioUsers = 0;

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

// SDL_mixer's MIDI players accept a file that has a MIDI header and nothing
// else, and then play silence as if all were well. A standard MIDI file is
// taken only when its header and every track it announces are whole.
bool midiIsWhole(QFile &file)
{
    const QByteArray head = file.read(14);
    if (head.size() < 14 || bigEndian32(head, 4) < 6)
        return false;
    const int tracks = quint8(head[10]) << 8 | quint8(head[11]);
    if (tracks == 0)
        return false;
    qint64 at = 8 + qint64(bigEndian32(head, 4));
    for (int found = 0; found < tracks;) {
        if (!file.seek(at))
            return false;
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8)
            return false;
        const qint64 length = bigEndian32(chunk, 4);
        at += 8 + length;
        if (at > file.size())
            return false;
        if (chunk.startsWith("MTrk"))
            ++found;
    }
    return true;
}

// A file that announces itself as standard MIDI but is cut short or broken.
bool isBrokenMidi(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.peek(4) != "MThd")
        return false; // not MIDI by its header: the decoders decide
    return !midiIsWhole(file);
}

} // namespace

MediaPlayer::MediaPlayer(QObject *parent) : QObject(parent) {}

MediaPlayer::~MediaPlayer()
{
    release();
    if (m_holdsAudio && --g_audioUsers == 0) {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool MediaPlayer::audioIsOpen() { return g_audioUsers > 0; }

bool MediaPlayer::ensureAudio()
{
    if (m_holdsAudio)
        return true;
    if (g_audioUsers == 0) {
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
    }
    ++g_audioUsers;
    m_holdsAudio = true;
    return true;
}

bool MediaPlayer::ownsMusic() const { return m_music && g_owner == this; }

void MediaPlayer::release()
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
}

bool MediaPlayer::open(const QString &path)
{
    // Whatever played before stops, whether or not the new file plays.
    release();
    m_error.clear();

    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        m_error = tr("No such file");
        return false;
    }
    if (!info.isFile()) {
        m_error = tr("Not a file");
        return false;
    }
    if (isBrokenMidi(path)) {
        m_error = tr("Broken MIDI file");
        return false;
    }
    if (!ensureAudio())
        return false;

    Mix_Music *handle = Mix_LoadMUS(sdlFileName(path).constData());
    if (!handle) {
        m_error = QString::fromUtf8(Mix_GetError());
        return false;
    }
    // The music stream is shared: another player's music gives way.
    if (g_owner && g_owner != this)
        const_cast<MediaPlayer *>(g_owner)->release();
    if (Mix_PlayMusic(handle, 0) != 0) {
        m_error = QString::fromUtf8(Mix_GetError());
        Mix_FreeMusic(handle);
        return false;
    }
    // A pause pressed earlier leaves the stream paused; a new file starts sounding.
    Mix_ResumeMusic();
    m_music = new Music{handle};
    m_path = path;
    g_owner = this;
    return true;
}

void MediaPlayer::play()
{
    if (ownsMusic())
        Mix_ResumeMusic();
}

void MediaPlayer::pause()
{
    if (ownsMusic())
        Mix_PauseMusic();
}

void MediaPlayer::stop() { release(); }

bool MediaPlayer::isPlaying() const
{
    return ownsMusic() && Mix_PlayingMusic() && !Mix_PausedMusic();
}

bool MediaPlayer::isPaused() const
{
    return ownsMusic() && Mix_PlayingMusic() && Mix_PausedMusic();
}

} // namespace venbrook
