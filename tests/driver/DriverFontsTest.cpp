// The texts of the game are drawn from its own content's fonts: with the system's fonts
// hidden, the home scene, a window and a toast look exactly as with them, in English and
// in Chinese; other font files in the content change every one of them; and a content
// folder without its fonts does not launch.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DriverProcess.h"

using drivertest::DriverProcess;
using drivertest::TempDir;

namespace {

const char* const kSystemFonts = "/usr/share/fonts";
const std::vector<std::string> kScreens{"help", "toast", "home", "settings"};

// Mounts `empty` over the system's fonts in a mount namespace of this process alone, which
// the drivers it starts from now on inherit. "" when done, else why not.
std::string hideSystemFonts(const std::string& empty) {
    const std::string cannot = std::string("cannot hide ") + kSystemFonts + " from the game: ";
    if (::unshare(CLONE_NEWNS) != 0) {
        return cannot + "unshare(CLONE_NEWNS) failed (" + std::strerror(errno) +
               "); the test needs root (CAP_SYS_ADMIN) for a private mount namespace";
    }
    // Private first, so that the bind mount stays inside this namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return cannot + "making / private failed (" + std::strerror(errno) + ")";
    }
    std::error_code ec;
    if (!std::filesystem::exists(kSystemFonts, ec)) return "";  // nothing there to hide
    if (::mount(empty.c_str(), kSystemFonts, nullptr, MS_BIND, nullptr) != 0) {
        return cannot + "bind-mounting an empty folder failed (" + std::strerror(errno) + ")";
    }
    return "";
}

// The same four screens in one run: the hammer's help window, the no-video toast, the
// home scene and its settings window, written to DIR/NAME.png.
void shoot(const std::string& assets, const std::string& lang, const std::string& dir) {
    // The small art folder's frame: a quarter of the pixels to draw, much quicker under qemu.
    DriverProcess d({"--backend", "sdl", "--no-java", "--start", "game", "--assets", assets, "--lang", lang,
                     "--frame", "720x1280", "--urandom", "3,4"});
    auto run = [&](const std::string& command) {
        drivertest::Json j = d.send(command);
        EXPECT_TRUE(j["ok"].b) << lang << " " << command << ": " << j["error"].str;
        return j;
    };
    auto screenshot = [&](const std::string& name, const std::string& window) {
        const std::vector<std::string> windows = run("state")["windows"].asStrings();
        EXPECT_TRUE(window.empty() ? windows.empty() : windows == std::vector<std::string>{window})
            << lang << " " << name;
        run("screenshot " + dir + "/" + name + ".png");
    };
    run("settle");
    run("press hammer");
    run("settle");
    screenshot("help", "HelpLayer");
    run("press close");
    run("settle");
    run("press hammer");
    run("wait 0.5");
    screenshot("toast", "Toast");
    run("wait 2");
    run("press pause");
    run("settle");
    run("press home");
    run("settle");
    EXPECT_EQ(run("state")["scene"].str, "MenuScene") << lang;
    screenshot("home", "");
    run("press settings");
    run("settle");
    screenshot("settings", "SettingLayer");
    run("quit");
    EXPECT_EQ(d.finish(), 0) << lang;
}

// Pixels whose colour differs between two screenshots; -1 when either cannot be read.
long differingPixels(const std::string& a, const std::string& b) {
    SDL_Surface* pictures[2] = {nullptr, nullptr};
    const std::string paths[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        if (SDL_Surface* loaded = IMG_Load(paths[i].c_str())) {
            pictures[i] = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
    }
    long count = -1;
    if (pictures[0] && pictures[1] && pictures[0]->w == pictures[1]->w && pictures[0]->h == pictures[1]->h) {
        count = 0;
        for (int y = 0; y < pictures[0]->h; ++y) {
            const auto* rowA = static_cast<const uint8_t*>(pictures[0]->pixels) + y * pictures[0]->pitch;
            const auto* rowB = static_cast<const uint8_t*>(pictures[1]->pixels) + y * pictures[1]->pitch;
            for (int x = 0; x < pictures[0]->w; ++x) count += std::memcmp(rowA + 4 * x, rowB + 4 * x, 4) != 0;
        }
    }
    SDL_FreeSurface(pictures[0]);
    SDL_FreeSurface(pictures[1]);
    return count;
}

}  // namespace

TEST(DriverFonts, TextsAreDrawnFromTheContentsOwnFonts) {
    const std::string assets = std::getenv("VEXEL_ASSETS") ? std::getenv("VEXEL_ASSETS")
                                                           : VEXEL_SOURCE_DIR "/assets/data";
    namespace fs = std::filesystem;
    TempDir work;
    const std::string empty = work.path() + "/empty";
    fs::create_directories(empty);
    // A copy whose every face is DejaVu Sans Bold: Chinese then draws as empty boxes.
    const std::string swapped = work.path() + "/swapped";
    fs::copy(assets, swapped, fs::copy_options::recursive);
    for (const char* face : {"DejaVuSans.ttf", "wqy-microhei.ttf"}) {
        ASSERT_TRUE(fs::copy_file(swapped + "/fonts/DejaVuSans-Bold.ttf", swapped + "/fonts/" + face,
                                  fs::copy_options::overwrite_existing))
            << face;
    }

    const std::vector<std::string> langs{"en", "zh"};
    for (const std::string& lang : langs) {
        fs::create_directories(work.path() + "/visible-" + lang);
        shoot(assets, lang, work.path() + "/visible-" + lang);
    }

    const std::string problem = hideSystemFonts(empty);
    ASSERT_EQ(problem, "") << problem;
    std::error_code ec;
    ASSERT_TRUE(!fs::exists(kSystemFonts, ec) || fs::is_empty(kSystemFonts, ec)) << kSystemFonts << " is still visible";

    for (const std::string& lang : langs) {
        const std::string hidden = work.path() + "/hidden-" + lang, other = work.path() + "/swapped-" + lang;
        fs::create_directories(hidden);
        fs::create_directories(other);
        shoot(assets, lang, hidden);
        shoot(swapped, lang, other);
        for (const std::string& screen : kScreens) {
            const std::string name = "/" + screen + ".png";
            EXPECT_EQ(differingPixels(hidden + name, work.path() + "/visible-" + lang + name), 0)
                << lang << " " << screen << ": the system's fonts changed what is drawn";
            // Every one of these screens shows text, and its letters are the content's.
            EXPECT_GT(differingPixels(hidden + name, other + name), 1000)
                << lang << " " << screen << ": the text is not drawn from the content's fonts";
        }
    }
    // And the languages really are drawn in their own letters.
    for (const char* screen : {"help", "toast", "settings"}) {
        const std::string name = std::string("/") + screen + ".png";
        EXPECT_GT(differingPixels(work.path() + "/hidden-en" + name, work.path() + "/hidden-zh" + name), 1000)
            << screen;
    }

    // Without its fonts the content cannot be drawn: the launch says so and stops.
    const std::string bare = work.path() + "/no-fonts";
    fs::copy(assets, bare, fs::copy_options::recursive);
    ASSERT_GT(fs::remove_all(bare + "/fonts"), 0u) << "the content at " << assets << " has no fonts folder";
    const std::string errors = work.path() + "/stderr.txt";
    DriverProcess d({"--backend", "sdl", "--no-java", "--assets", bare}, errors);
    EXPECT_EQ(d.sendRaw("state"), "") << "no answer from a launch that failed";
    EXPECT_EQ(d.finish(), 3);
    std::ifstream f(errors);
    const std::string err((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(err, "vexel drive: cannot start: the font fonts/DejaVuSans.ttf is missing from the application data.\n");
}
