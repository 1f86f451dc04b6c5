#pragma once
// What every test of the game's own parts sets up alike: a fresh writable directory (real
// store files), the game's real assets through the search paths, and the services and
// caches forgotten, so that the next use reads the store files anew.

#include <string>
#include <vector>

namespace gametest {

// A new empty directory under /tmp named after the tag; "" when it cannot be made.
std::string makeDataDir(const char* tag);
void removeDataDir(const std::string& dir);
// The game's assets (VEXEL_ASSETS or the source tree's), searched in `paths`; the store
// and settings live in dataDir.
void useGameAssets(const std::string& dataDir, const std::vector<std::string>& paths);
// Forgets the store, settings, sound engine, string table, atlas, animations and the 8's
// once-per-run hint, as a new process would have them.
void forgetServices();

}  // namespace gametest
