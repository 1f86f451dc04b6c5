// The screens the screenshot tests take, drawn with OpenGL ES 2 as on a phone and with
// desktop OpenGL: the same within 2/255 on every channel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DriverProcess.h"
#include "PhoneFrames.h"

using drivertest::DriverProcess;
using drivertest::TempDir;

namespace {

// Runs each entry of a table in two driver processes, one per renderer, and compares the images
// they write. Both get the same script in the same order; a shot line becomes a screenshot command
// that writes NAME-RENDERER.png, and other lines go to the driver as they are. Pairs are matched
// by name after both runs, so a name must be unique within its entry.
struct Shots {
    std::vector<std::string> options;
    // Commands, and "shot NAME" for a screenshot.
    std::vector<std::string> script;
};

const std::vector<Shots> kShots{
    {{"--no-java", "--start", "game", "--urandom", "3,4"},
     {"settle", "shot play", "press hammer", "settle", "shot help", "press close", "settle", "press hammer",
      "wait 0.5", "shot toast", "wait 2", "press pause", "settle", "shot pause", "press home", "settle", "shot home",
      "press settings", "settle", "shot settings"}},
    {{"--no-java", "--start", "game", "--urandom", "3,4", "--lang", "zh"},
     {"settle", "press hammer", "settle", "shot help-zh", "press close", "press pause", "settle", "press home",
      "settle", "shot home-zh"}},
    {{"--no-java", "--start", "game", "--urandom", "1,2", "--frame", "720x1280"},
     {"settle", "place 31", "place 21 14", "place 23 16", "shot play-hd"}},
    {{"--no-java", "--start", "course", "--urandom", "3,4", "--frame", "1080x2400"}, {"settle", "shot course"}},
    {{"--no-java", "--start", "demo"}, {"frames 2", "press openMaxIntro", "settle", "shot maxintro"}},
};

TEST(PhoneScreens, EveryScreenDrawsOnGles2AsOnGl) {
    // Outlives both processes, since the images are compared only after the second one has ended.
    TempDir out;
    for (const Shots& shots : kShots) {
        std::vector<std::string> names;
        for (const char* renderer : {"gl", "gles2"}) {
            std::vector<std::string> options = shots.options;
            options.insert(options.end(), {"--backend", "sdl", "--renderer", renderer});
            DriverProcess d(options);
            for (const std::string& line : shots.script) {
                // Matches at position 0 only, so substr(5) leaves the name: "shot help-zh" gives
                // "help-zh".
                if (line.rfind("shot ", 0) == 0) {
                    const std::string name = line.substr(5);
                    auto j = d.send("screenshot " + out.path() + "/" + name + "-" + renderer + ".png");
                    ASSERT_TRUE(j["ok"].b) << renderer << " " << name << ": " << j["error"].str;
                    // Taken in the first run only, so that each pair is compared once.
                    if (std::string(renderer) == "gl") names.push_back(name);
                } else {
                    EXPECT_TRUE(d.send(line)["ok"].b) << renderer << " " << line;
                }
            }
        }
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            const int most = phonetest::largestDifference(out.path() + "/" + name + "-gl.png",
                                                          out.path() + "/" + name + "-gles2.png");
            // A negative result stands for a missing frame; without this check it would pass the
            // limit below.
            EXPECT_GE(most, 0) << "both frames are there";
            EXPECT_LE(most, 2);
        }
    }
}

}  // namespace
