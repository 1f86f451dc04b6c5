// `vexel drive --backend sdl`: the same game drawn off screen, so `screenshot` writes
// the frame a window would show.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "DriverProcess.h"
#include "board/rules/Geometry.h"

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

// A saved game given at the launch opens on its board; its glowing 8s then change
// only their lights, and `state` tells a frame drawn over the kept one from a whole one.
TEST(DriverSdl, ASavedGameOpensOnItsBoardAndItsLightsAreDrawnOverTheKeptFrame) {
    std::string board;
    for (int cell = 0; cell < 37; ++cell) board += cell == 3 || cell == 12 || cell == 24 ? "8," : "0,";
    const std::string text = "420|0|0|0|0|0|3,|" + board;
    DriverProcess d({"--backend", "sdl", "--no-java", "--start", "game", "--saved-game", text});
    Json s = d.send("state");
    ASSERT_EQ(s["board"].asInts()[12], 8);
    EXPECT_EQ(s["saved"].str, text);
    d.send("frames 30");
    s = d.send("state");
    EXPECT_TRUE(s["drawnOverKept"].b);
    const int over = s["drawCalls"].asInt();
    const Json whole = d.send("redraw");
    EXPECT_GE(whole["drawCalls"].asInt(), over);
    EXPECT_FALSE(d.send("state")["drawnOverKept"].b);  // the redraw was whole

    // Text that is no saved game stops the launch with a sentence.
    TempDir out;
    const std::string errors = out.path() + "/stderr.txt";
    DriverProcess bad({"--no-java", "--saved-game", "420|x"}, errors);
    EXPECT_EQ(bad.sendRaw("state"), "") << "no answer from a launch that failed";
    EXPECT_EQ(bad.finish(), 3);
    std::ifstream f(errors);
    const std::string err((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(err, "vexel drive: cannot start: --saved-game wants a saved game's text, not \"420|x\".\n");
}

TEST(DriverState, HeadlessDrawCallsCountRunsOfOneTextureAndBlend) {
    // Headless, a frame counts its runs of quads that share a texture and a blend mode:
    // never 0 for a scene that shows something, and one more picture over it adds runs.
    DriverProcess d({"--no-java", "--start", "demo"});
    d.send("frames 2");
    const int alone = d.send("state")["drawCalls"].asInt();
    EXPECT_GT(alone, 0);
    ASSERT_TRUE(d.send("press openHelp")["ok"].b);
    d.send("frames 2");
    EXPECT_GT(d.send("state")["drawCalls"].asInt(), alone);
}

namespace {

// A screenshot's pixels, read back with SDL_image.
class Picture {
public:
    explicit Picture(const std::string& path) {
        if (SDL_Surface* loaded = IMG_Load(path.c_str())) {
            surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Picture() { SDL_FreeSurface(surface_); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    bool ok() const { return surface_ != nullptr; }
    // Red + green + blue at a pixel (rows from the top).
    int level(int x, int y) const {
        const auto* p = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4;
        return p[0] + p[1] + p[2];
    }

private:
    SDL_Surface* surface_ = nullptr;
};

struct Screen {
    double scaleX, scaleY, designH, originX, originY;
    // The pixel under a board-layer point.
    std::pair<int, int> pixel(double x, double y) const {
        return {static_cast<int>(std::floor((originX + x) * scaleX)),
                static_cast<int>(std::floor((designH - (originY + y)) * scaleY))};
    }
};

Screen screenOf(const Json& state, int frameW, int frameH) {
    const double w = state["design"][0].num, h = state["design"][1].num;
    return Screen{frameW / w, frameH / h, h, state["boardOrigin"][0].num, state["boardOrigin"][1].num};
}

}  // namespace

TEST(DriverSdl, TheTutorialsVeilHasItsHolesExactlyOnTheCells) {
    TempDir out;
    const int fw = 1080, fh = 1920;  // a design of 768.375 points: the veil is not whole points wide
    const std::string frame = std::to_string(fw) + "x" + std::to_string(fh);
    const std::string bare = out.path() + "/game.png", veiled = out.path() + "/course.png";
    {
        DriverProcess d({"--backend", "sdl", "--no-java", "--start", "game", "--frame", frame, "--urandom", "3,4"});
        d.send("settle");
        ASSERT_TRUE(d.send("screenshot " + bare)["ok"].b);
    }
    DriverProcess d({"--backend", "sdl", "--no-java", "--start", "course", "--frame", frame, "--urandom", "3,4"});
    d.send("settle");
    ASSERT_TRUE(d.send("screenshot " + veiled)["ok"].b);
    const Json s = d.send("state");
    EXPECT_EQ(s["design"][0].num, 768.375);
    const Screen screen = screenOf(s, fw, fh);
    Picture game(bare), course(veiled);
    ASSERT_TRUE(game.ok() && course.ok());

    // The hole cell (18) shows the board as the play scene does; every other cell is dimmed
    // by the veil's 216 of 255.
    for (int cell = 0; cell < rules::kCellCount; ++cell) {
        const rules::Point c = rules::cellCentre(cell);
        const auto [x, y] = screen.pixel(c.x, c.y);
        if (cell == 18) {
            EXPECT_NEAR(course.level(x, y), game.level(x, y), 3) << cell;
        } else {
            EXPECT_NEAR(course.level(x, y), game.level(x, y) * 39 / 255, 4) << cell;
            EXPECT_GT(game.level(x, y), 40) << cell;
        }
    }
    // Through the hole's centre, its clear span is centred on the cell to the pixel.
    const rules::Point c = rules::cellCentre(18);
    const auto [cx, cy] = screen.pixel(c.x, c.y);
    const double centreX = (screen.originX + c.x) * screen.scaleX;
    const double centreY = (screen.designH - (screen.originY + c.y)) * screen.scaleY;
    auto clear = [&](int x, int y) {
        return std::abs(course.level(x, y) - game.level(x, y)) <= 3 && game.level(x, y) > 40;
    };
    int left = cx, right = cx, top = cy, bottom = cy;
    while (clear(left - 1, cy)) --left;
    while (clear(right + 1, cy)) ++right;
    while (clear(cx, top - 1)) --top;
    while (clear(cx, bottom + 1)) ++bottom;
    EXPECT_GT(right - left, 100);
    EXPECT_GT(bottom - top, 100);
    EXPECT_NEAR((left + right + 1) / 2.0, centreX, 1.0);
    EXPECT_NEAR((top + bottom + 1) / 2.0, centreY, 1.0);
}
