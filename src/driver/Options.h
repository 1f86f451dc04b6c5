#pragma once
// Command-line options of `vexel drive` (and of the window front end, which takes
// the same launch options).

#include <cstdint>
#include <string>
#include <vector>

namespace driver {

struct Options {
    std::string dataDir;    // empty: a fresh temporary directory, removed at exit
    std::string assetsDir;  // empty: the installed or build-tree assets
    std::string lang;       // empty: from the environment
    int frameWidth = 1080;
    int frameHeight = 1920;
    bool urandomGiven = false;
    std::vector<uint32_t> urandom;
    bool videoReady = false;
    // --saved-game TEXT: written to the store as the last session's saved game before the
    // launch, so a play scene opens on that board.
    bool savedGameGiven = false;
    std::string savedGame;
    bool noJava = false;
    bool startGame = false;  // --start game; menu is the normal launch
    bool startCourse = false;  // --start course: the tutorial at once
    bool startDemo = false;  // --start demo: a small scene of the engine alone (driver tests)
    bool sdlBackend = false;
    std::string renderer;     // --renderer gl|gles2 (with --backend sdl); "" the default
    bool sdlEvents = false;   // --events sdl (with --backend sdl)
    bool strict = false;
    // A phone's launch: content inside the app's package, by relative name (unless
    // --assets is given), and a fullscreen window at the display's size (unless --frame).
    bool packagedContent = false;
    bool fullscreen = false;
    bool frameGiven = false;
    // --kill-at-write N: the process kills itself (SIGKILL) just before its Nth write of
    // a file in the data directory (0: never), for tests of what a kill leaves behind.
    int killAtWrite = 0;
    // Window front end only: window scale (0: fit the desktop) and a frame count
    // after which it quits (0: run until closed).
    float windowScale = 0.f;
    int quitAfterFrames = 0;
    bool reportFirstFrame = false;  // --report-first-frame: a stderr line at the first shown frame
};

// Parses args (without the program and mode words). False with *error set on a bad
// option; the caller exits with status 2.
bool parseOptions(const std::vector<std::string>& args, Options* out, std::string* error);

// "1080x1920" -> (1080, 1920); both sides 1..100000.
bool parseFrameSize(const std::string& text, int* width, int* height);
// "1,2,3" -> {1, 2, 3}; every item an unsigned 32-bit decimal.
bool parseRandomValues(const std::string& text, std::vector<uint32_t>* out);

// The assets folder to use: the option, else $VEXEL_ASSETS, else the build tree's.
std::string resolveAssetsDir(const Options& options, const std::string& buildTreeAssets);

}  // namespace driver
