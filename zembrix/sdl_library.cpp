/*
 * Resolves the SDL entry points into one table of function pointers, once per process. The first
 * call of the accessor runs load(), which opens the library, looks up each name and returns the
 * table together with a completeness flag and an error text. That result sits in a function-local
 * static, so a failure is kept just as a success is and no later call tries again. A separate
 * atomic flag answers whether the library has been opened without causing it to load.
 */
#include "zembrix/sdl_library.h"

#include <QLibrary>
#include <atomic>

namespace zembrix {
namespace {

std::atomic<bool> g_loaded{false};

struct LoadedLibrary {
    SdlAudioFunctions functions;
    bool complete = false;
    QString error;
};

// A missing name leaves target null. Only the first one is reported, since later failures find
// error already filled.
template <typename Function>
bool resolve(QLibrary& library, const char* name, Function& target, QString& error) {
    target = reinterpret_cast<Function>(library.resolve(name));
    if (target == nullptr && error.isEmpty()) {
        error = QStringLiteral("%1 has no %2").arg(library.fileName(), QString::fromLatin1(name));
    }
    return target != nullptr;
}

LoadedLibrary load() {
    LoadedLibrary result;
    // Never unloaded: SDL's threads and its registered callbacks live as long as the process.
    QLibrary library(QStringLiteral(ZEMBRIX_SDL_LIBRARY));
    if (!library.load()) {
        result.error = QStringLiteral("Cannot load the SDL library: %1").arg(library.errorString());
        return result;
    }
    SdlAudioFunctions& f = result.functions;
    QString& error = result.error;
    bool complete = true;
    // &= does not short-circuit, so every name is looked up even after one is missing.
    complete &= resolve(library, "SDL_SetHint", f.setHint, error);
    complete &= resolve(library, "SDL_ClearError", f.clearError, error);
    complete &= resolve(library, "SDL_GetError", f.getError, error);
    complete &= resolve(library, "SDL_InitSubSystem", f.initSubSystem, error);
    complete &= resolve(library, "SDL_QuitSubSystem", f.quitSubSystem, error);
    complete &= resolve(library, "SDL_AddEventWatch", f.addEventWatch, error);
    complete &= resolve(library, "SDL_DelEventWatch", f.delEventWatch, error);
    complete &= resolve(library, "SDL_OpenAudioDevice", f.openAudioDevice, error);
    complete &= resolve(library, "SDL_CloseAudioDevice", f.closeAudioDevice, error);
    complete &= resolve(library, "SDL_PauseAudioDevice", f.pauseAudioDevice, error);
    complete &= resolve(library, "SDL_GetCurrentAudioDriver", f.getCurrentAudioDriver, error);
    result.complete = complete;
    // Set even if a function was missing: it tells that the library is loaded, not that the table
    // is usable.
    g_loaded = true;
    return result;
}

}  // namespace

const SdlAudioFunctions* sdlAudioFunctions(QString* error) {
    static const LoadedLibrary loaded = load();  // once per process, safe from any thread
    if (!loaded.complete) {
        if (error != nullptr) *error = loaded.error;
        return nullptr;
    }
    return &loaded.functions;
}

bool sdlAudioFunctionsLoaded() { return g_loaded; }

}  // namespace zembrix
