#pragma once
// What SDL tells of the platform the game runs on: the user's language, the app's own
// writable folder, and the system's back.

#include <string>

namespace engine {

// The user's first preferred language as SDL reports it ("zh-CN", "en"): Java's Locale
// on Android, the environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) on the desktop.
// "" when SDL knows none.
std::string sdlPreferredLanguage();

// SDL's per-user folder of the app, ending with '/': internal storage on Android,
// $XDG_DATA_HOME/org/app/ (or ~/.local/share/org/app/) on the desktop. "" when none.
std::string sdlPrefPath(const char* org, const char* app);

// Asks the system for its own back behaviour (Android's, through SDL: the activity is
// finished or its task moved back). False where the platform has none (the desktop).
bool sdlSystemBack();

}  // namespace engine
