#pragma once
// A running scene on the headless back end, a temp folder for atlases and pictures,
// and helpers to read back the draw commands a frame produced.

#include <gtest/gtest.h>

#include "EngineFixture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Animation.h"
#include "engine/AutoreleasePool.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/FrameLoop.h"
#include "engine/HeadlessBackend.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextService.h"

namespace nodetest {

using namespace engine;

inline bool near(const Vec2& a, const Vec2& b, float eps = 1e-4f) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps;
}

// A real PNG of the given size (SDL_image needs no display).
inline bool writePng(const std::string& path, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 100, 50, 255));
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// One frame entry of an atlas plist.
struct FrameSpec {
    FrameSpec(std::string n, std::string f, bool r = false, std::string o = "{0,0}", std::string src = "")
        : name(std::move(n)), frame(std::move(f)), rotated(r), offset(std::move(o)), sourceSize(std::move(src)) {}
    std::string name;
    std::string frame;       // "{{x,y},{w,h}}"
    bool rotated;
    std::string offset;
    std::string sourceSize;  // "" = same as the frame's size
};

inline std::string atlasXml(const std::vector<FrameSpec>& frames, const std::string& picture,
                            const std::string& size) {
    std::string x =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>";
    for (const FrameSpec& f : frames) {
        x += "<key>" + f.name + "</key><dict><key>frame</key><string>" + f.frame + "</string>";
        x += "<key>offset</key><string>" + f.offset + "</string>";
        x += std::string("<key>rotated</key>") + (f.rotated ? "<true/>" : "<false/>");
        if (!f.sourceSize.empty()) x += "<key>sourceSize</key><string>" + f.sourceSize + "</string>";
        x += "</dict>";
    }
    x += "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
         "<key>textureFileName</key><string>" + picture + "</string>";
    if (!size.empty()) x += "<key>size</key><string>" + size + "</string>";
    x += "</dict></dict></plist>\n";
    return x;
}

class NodeTest : public EngineFixture {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/vexel-nodes-XXXXXX";
        const char* p = ::mkdtemp(tmpl);
        ASSERT_NE(p, nullptr);
        dir = std::string(p) + "/";
        EngineFixture::SetUp();
        FileUtils::getInstance()->setResourceRoot(dir);
        FileUtils::getInstance()->setSearchPaths({});
        scene = Scene::create();
        runScene(scene);
    }

    void TearDown() override {
        SpriteFrameCache::getInstance()->removeAllFrames();
        AnimationCache::getInstance()->removeAll();
        TextService::setCurrent(nullptr);
        EngineFixture::TearDown();
        const char* assets = std::getenv("VEXEL_ASSETS");
        FileUtils::getInstance()->setResourceRoot(assets ? assets : "");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // A 64x32 picture "sheet.png" with frames: "plain" (10,2 20x12), "turned" (rotated:
    // upright 12x20, stored 20x12 at 34,2), "trimmed" (16x10 inside 24x14, offset 2,-1).
    void loadSheet(float scale = 1.f) {
        FrameLoop::getInstance()->setContentScaleFactor(scale);
        ASSERT_TRUE(writePng(dir + "sheet.png", 64, 32));
        writeText(dir + "sheet.plist",
                  atlasXml({{"plain", "{{10,2},{20,12}}"},
                            {"turned", "{{34,2},{12,20}}", true},
                            {"trimmed", "{{2,16},{16,10}}", false, "{2,-1}", "{24,14}"}},
                           "sheet.png", "{64,32}"));
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addAtlas("sheet.plist"));
    }

    // Draws the running scene and returns the quads of that frame.
    std::vector<DrawCommand> frameQuads() {
        FrameLoop::getInstance()->drawScene();
        std::vector<DrawCommand> quads;
        for (const DrawCommand& c : FrameLoop::getInstance()->getHeadlessBackend()->lastFrameCommands())
            if (c.type == CommandType::Quad) quads.push_back(c);
        return quads;
    }

    // One step of any length (the fixture's step() takes whole 1/60 s frames).
    static void stepBy(float dt) { FrameLoop::getInstance()->step(dt); }
    static EventDispatcher* events() { return FrameLoop::getInstance()->getEventDispatcher(); }

    std::string dir;
    Scene* scene = nullptr;
};

}  // namespace nodetest
