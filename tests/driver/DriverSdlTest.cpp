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
