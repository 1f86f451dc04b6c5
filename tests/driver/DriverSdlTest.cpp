// `vexel drive --backend sdl`: the same game drawn off screen, so `screenshot` writes
// the frame a window would show.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "DriverProcess.h"

using drivertest::DriverProcess;
using drivertest::Json;
using drivertest::TempDir;

namespace {

// Width and height from a PNG's header; false when the file is not a PNG.
bool pngSize(const std::string& path, unsigned* w, unsigned* h) {
    std::ifstream f(path, std::ios::binary);
    unsigned char b[24];
    if (!f.read(reinterpret_cast<char*>(b), sizeof b)) return false;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(sig, sig + 8, b) || std::string(reinterpret_cast<char*>(b + 12), 4) != "IHDR") return false;
    *w = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
    *h = (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
    return true;
}

}  // namespace

TEST(DriverSdl, ScreenshotWritesTheFrameAtTheDeviceSize) {
    TempDir out;
    DriverProcess d({"--backend", "sdl", "--no-java", "--start", "game", "--frame", "720x1280", "--urandom", "3,4"});
    d.send("settle");
    const std::string path = out.path() + "/frame.png";
    Json j = d.send("screenshot " + path);
    ASSERT_TRUE(j["ok"].b) << j["error"].str;
    unsigned w = 0, h = 0;
    ASSERT_TRUE(pngSize(path, &w, &h));
    EXPECT_EQ(w, 720u);
    EXPECT_EQ(h, 1280u);
    // The game itself is the same as on the headless back end.
    Json s = d.send("state");
    EXPECT_EQ(s["scene"].str, "GameScene");
    EXPECT_FALSE(s["tray"].isNull());
    EXPECT_FALSE(d.send("screenshot " + out.path() + "/no/such/dir/frame.png")["ok"].b);
}

TEST(DriverSdl, FramesDrawnCountOnlyFramesThatChanged) {
    // The demo's spinner turns every frame: every step draws.
    DriverProcess demo({"--backend", "sdl", "--no-java", "--start", "demo"});
    int before = demo.send("state")["framesDrawn"].asInt();
    demo.send("frames 30");
    EXPECT_EQ(demo.send("state")["framesDrawn"].asInt(), before + 30);

    // A single waiting in the tray changes nothing once it has popped in; a screenshot
    // of that still frame draws nothing more.
    TempDir out;
    DriverProcess game({"--backend", "sdl", "--no-java", "--start", "game", "--urandom", "1,2"});
    ASSERT_EQ(game.send("state")["tray"]["nums"].size(), 1u) << "the seed should deal a single";
    game.send("frames 60");
    before = game.send("state")["framesDrawn"].asInt();
    game.send("frames 600");
    ASSERT_TRUE(game.send("screenshot " + out.path() + "/still.png")["ok"].b);
    EXPECT_EQ(game.send("state")["framesDrawn"].asInt(), before);
}

TEST(DriverState, HeadlessDrawCallsCountRunsOfOneTextureAndBlend) {
    // Every quad of the demo scene is a plain colour drawn normally: one run.
    DriverProcess d({"--no-java", "--start", "demo"});
    d.send("frames 2");
    EXPECT_EQ(d.send("state")["drawCalls"].asInt(), 1);
}
