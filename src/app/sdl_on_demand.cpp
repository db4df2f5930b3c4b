// SDL2 and SDL2_mixer bring some fifty libraries with them (decoders, sound
// servers, a MIDI synthesizer). Loaded at start-up they cost about a third of
// the bar's start-up time and several MB, for a player the user may never
// open. These definitions stand in for the library functions the media player
// calls; the linker then drops the libraries from the program, and the first
// call loads them and forwards to the real functions. Should the libraries be
// missing, audio fails to open with an error the player shows.

#include <SDL.h>
#include <SDL_mixer.h>

#include <dlfcn.h>

namespace {

void *mixerLibrary()
{
    static void *const handle = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    return handle;
}

void *sdlLibrary()
{
    // Loading the mixer loads SDL2 too; this only finds it.
    static void *const handle =
        mixerLibrary() ? dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL) : nullptr;
    return handle;
}

template<class Function> Function find(void *library, const char *name)
{
    return library ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
}

} // namespace

// Defines name(params) to call the real function, or to return fallback when
// the library cannot be loaded.
#define VENBROOK_FORWARD(library, result, name, params, args, fallback)                            \
    extern "C" result SDLCALL name params                                                          \
    {                                                                                              \
        static const auto real = find<result(SDLCALL *) params>(library(), #name);                 \
        if (!real)                                                                                 \
            return fallback;                                                                       \
        return real args;                                                                          \
    }

VENBROOK_FORWARD(sdlLibrary, int, SDL_InitSubSystem, (Uint32 flags), (flags), -1)
VENBROOK_FORWARD(sdlLibrary, void, SDL_QuitSubSystem, (Uint32 flags), (flags), void())
VENBROOK_FORWARD(sdlLibrary, const char *, SDL_GetError, (void), (),
                 "the SDL2 audio libraries could not be loaded")

VENBROOK_FORWARD(mixerLibrary, int, Mix_Init, (int flags), (flags), 0)
VENBROOK_FORWARD(mixerLibrary, void, Mix_Quit, (void), (), void())
VENBROOK_FORWARD(mixerLibrary, int, Mix_OpenAudio,
                 (int frequency, Uint16 format, int channels, int chunksize),
                 (frequency, format, channels, chunksize), -1)
VENBROOK_FORWARD(mixerLibrary, void, Mix_CloseAudio, (void), (), void())
VENBROOK_FORWARD(mixerLibrary, Mix_Music *, Mix_LoadMUS, (const char *file), (file), nullptr)
VENBROOK_FORWARD(mixerLibrary, void, Mix_FreeMusic, (Mix_Music * music), (music), void())
VENBROOK_FORWARD(mixerLibrary, int, Mix_PlayMusic, (Mix_Music * music, int loops), (music, loops),
                 -1)
VENBROOK_FORWARD(mixerLibrary, int, Mix_HaltMusic, (void), (), 0)
VENBROOK_FORWARD(mixerLibrary, void, Mix_PauseMusic, (void), (), void())
VENBROOK_FORWARD(mixerLibrary, void, Mix_ResumeMusic, (void), (), void())
VENBROOK_FORWARD(mixerLibrary, int, Mix_PausedMusic, (void), (), 0)
VENBROOK_FORWARD(mixerLibrary, int, Mix_PlayingMusic, (void), (), 0)
VENBROOK_FORWARD(mixerLibrary, void, Mix_HookMusicFinished, (void(SDLCALL * musicFinished)(void)),
                 (musicFinished), void())
VENBROOK_FORWARD(mixerLibrary, int, Mix_SetSoundFonts, (const char *paths), (paths), 0)
VENBROOK_FORWARD(mixerLibrary, const char *, Mix_GetSoundFonts, (void), (), nullptr)
VENBROOK_FORWARD(mixerLibrary, double, Mix_MusicDuration, (Mix_Music * music), (music), -1.0)
VENBROOK_FORWARD(mixerLibrary, double, Mix_GetMusicPosition, (Mix_Music * music), (music), -1.0)
VENBROOK_FORWARD(mixerLibrary, const char *, Mix_GetMusicTitleTag, (const Mix_Music *music),
                 (music), "")
