// The atlas loader on arbitrary bytes: never crashes, adds all of a file or none of
// it, and every frame it accepts lies inside the picture and draws a sane quad.
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "engine/AutoreleasePool.h"
#include "engine/FileUtils.h"
#include "engine/FrameLoop.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

namespace {

constexpr int kPictureW = 256, kPictureH = 128;
std::string g_picture;

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The process id keeps fuzzers running side by side from writing and reading the same picture.
    g_picture = "/tmp/vexel-atlas-fuzz-" + std::to_string(::getpid()) + ".png";
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kPictureW, kPictureH, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s || IMG_SavePNG(s, g_picture.c_str()) != 0) std::abort();
    SDL_FreeSurface(s);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace engine;
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    const char* text = reinterpret_cast<const char*>(data);

    AtlasDescription parsed;
    // The same text is parsed apart from the cache, so that parsed gives the checks below a list
    // of frames to hold the cache's answer against.
    const bool valid = parseAtlas(FileUtils::parsePlist(text, size), parsed);
    const bool added = cache->addAtlasData(text, size, g_picture);
    // The cache is emptied after each input, so a size of 0 here means that a refused file left
    // nothing behind. Text that parses may still be turned down by the cache, and then nothing is
    // checked.
    if (!valid) check(!added && cache->size() == 0);
    if (added) {
        check(valid && cache->size() > 0 && cache->size() <= parsed.frames.size());
        for (const AtlasFrame& f : parsed.frames) {
            SpriteFrame* frame = cache->findFrame(f.name);
            check(frame != nullptr);
            const Rect& r = frame->getRectInPixels();
            // A rotated frame keeps its unrotated size in the rectangle but lies on its side in
            // the picture, so the sides swap: 30 x 50 covers 50 wide and 30 high.
            const float w = frame->isRotated() ? r.size.height : r.size.width;
            const float h = frame->isRotated() ? r.size.width : r.size.height;
            check(r.origin.x >= 0 && r.origin.y >= 0 && r.origin.x + w <= kPictureW && r.origin.y + h <= kPictureH);
            Sprite* sprite = Sprite::createWithFrame(frame);
            check(sprite != nullptr);
            Vertex quad[4];
            // The vertices are read only when getQuad reports success; otherwise quad holds
            // nothing to check.
            if (sprite->getQuad(quad)) {
                for (const Vertex& v : quad) {
                    check(std::isfinite(v.position.x) && std::isfinite(v.position.y));
                    // Texture coordinates run from 0 to 1, with a small margin for float rounding
                    // at the picture's edges.
                    check(v.uv.x >= -1e-4f && v.uv.x <= 1.0001f && v.uv.y >= -1e-4f && v.uv.y <= 1.0001f);
                }
            }
        }
    }
    // The cache is shared by all inputs in the process, and frames left here would break the size
    // checks of the next one.
    cache->removeAllFrames();
    AutoreleasePool::getInstance().drain();
    return 0;
}
