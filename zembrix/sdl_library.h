#pragma once

#include <SDL.h>

#include <QString>

namespace zembrix {

// The part of SDL2 the audio engine calls, resolved from the shared library when the
// first device is opened rather than when the process starts: the library and the
// sound-system libraries it pulls in (ALSA, PulseAudio, codecs) then cost a process
// that never plays a sound neither start-up time nor memory.
struct SdlAudioFunctions {
    decltype(&::SDL_SetHint) setHint = nullptr;
    decltype(&::SDL_ClearError) clearError = nullptr;
    decltype(&::SDL_GetError) getError = nullptr;
    decltype(&::SDL_InitSubSystem) initSubSystem = nullptr;
    decltype(&::SDL_QuitSubSystem) quitSubSystem = nullptr;
    decltype(&::SDL_AddEventWatch) addEventWatch = nullptr;
    decltype(&::SDL_DelEventWatch) delEventWatch = nullptr;
    decltype(&::SDL_OpenAudioDevice) openAudioDevice = nullptr;
    decltype(&::SDL_CloseAudioDevice) closeAudioDevice = nullptr;
    decltype(&::SDL_PauseAudioDevice) pauseAudioDevice = nullptr;
    decltype(&::SDL_GetCurrentAudioDriver) getCurrentAudioDriver = nullptr;
};

// The functions, loaded on the first call (from any thread) and kept for the life of the
// process; null when the library or one of its functions cannot be found, with the
// reason in *error.
const SdlAudioFunctions* sdlAudioFunctions(QString* error = nullptr);

// Whether sdlAudioFunctions() has loaded the library in this process.
bool sdlAudioFunctionsLoaded();

}  // namespace zembrix
