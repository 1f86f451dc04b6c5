/*
 * Wraps three platform calls of SDL; strings that SDL allocates are copied and then released with
 * SDL_free, and a null result becomes an empty string.
 */
#include "engine/sdl/SdlPlatform.h"

#include <SDL.h>
#ifdef __ANDROID__
#include <SDL_system.h>
#endif

namespace engine {

std::string sdlPreferredLanguage() {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return "";
    std::string code;
    if (locales[0].language) {
        code = locales[0].language;
        // "pt" with country "BR" gives "pt-BR"; without a country it stays "pt".
        if (locales[0].country) code += std::string("-") + locales[0].country;
    }
    SDL_free(locales);
    return code;
}

std::string sdlPrefPath(const char* org, const char* app) {
    char* path = SDL_GetPrefPath(org, app);
    if (!path) return "";
    std::string dir = path;
    SDL_free(path);
    return dir;
}

bool sdlSystemBack() {
#ifdef __ANDROID__
    SDL_AndroidBackButton();
    return true;
#else
    return false;
#endif
}

}  // namespace engine
