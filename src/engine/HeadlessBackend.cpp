/*
 * Records frames instead of drawing them and hands out numbered handles in place of real textures.
 * Between beginFrame and endFrame, execute may run several times and appends to one command list,
 * which stays readable until the next beginFrame clears it. The texture methods share one handle
 * counter and one live count.
 */
#include "engine/HeadlessBackend.h"

#include <cstdio>
#include <cstring>

namespace engine {

bool readPngSize(const unsigned char* bytes, size_t size, int& width, int& height) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const unsigned char* h = bytes;
    // Width and height occupy bytes 16 to 23, big-endian, so 24 bytes are the least that can be
    // read. The outputs are written only on success.
    if (!h || size < 24 || std::memcmp(h, kSignature, 8) != 0 || std::memcmp(h + 12, "IHDR", 4) != 0)
        return false;
    auto be32 = [&](int at) {
        return (uint32_t(h[at]) << 24) | (uint32_t(h[at + 1]) << 16) | (uint32_t(h[at + 2]) << 8) |
               uint32_t(h[at + 3]);
    };
    uint32_t w = be32(16), hh = be32(20);
    // PNG caps dimensions at 2^31-1; zero is invalid.
    if (w == 0 || hh == 0 || w > 0x7fffffffu || hh > 0x7fffffffu) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(hh);
    return true;
}

void HeadlessBackend::beginFrame(const Size& designSize, const Color4B&) {
    _designSize = designSize;
    _last.clear();
    _drawCalls = 0;
}

void HeadlessBackend::execute(const std::vector<DrawCommand>& commands) {
    _last.insert(_last.end(), commands.begin(), commands.end());
    // Quads A, A, B, then a non-quad, then B count as 3 draw calls: the non-quad resets prev, so
    // the last B starts a new run.
    const DrawCommand* prev = nullptr;
    for (const DrawCommand& c : commands) {
        if (c.type != CommandType::Quad) {
            prev = nullptr;
            continue;
        }
        if (!prev || prev->texture != c.texture || prev->blend != c.blend) ++_drawCalls;
        prev = &c;
    }
}

void HeadlessBackend::endFrame() { ++_frames; }

TextureInfo HeadlessBackend::createTexture(const unsigned char* bytes, size_t size, const std::string&) {
    TextureInfo info;
    if (!readPngSize(bytes, size, info.width, info.height)) return info;
    // The counter starts at 1, so a made texture's handle is non-null, which updateTexture and
    // releaseTexture test for.
    info.handle = reinterpret_cast<void*>(_nextHandle++);
    ++_liveTextures;
    return info;
}

TextureInfo HeadlessBackend::createTextureFromPixels(int width, int height, const uint8_t* rgba) {
    TextureInfo info;
    if (width <= 0 || height <= 0 || !rgba) return info;
    info.width = width;
    info.height = height;
    info.handle = reinterpret_cast<void*>(_nextHandle++);
    ++_liveTextures;
    return info;
}

TextureInfo HeadlessBackend::createRenderTarget(int width, int height) {
    TextureInfo info;
    if (width <= 0 || height <= 0) return info;
    info.width = width;
    info.height = height;
    info.handle = reinterpret_cast<void*>(_nextHandle++);
    ++_liveTextures;
    return info;
}

bool HeadlessBackend::updateTexture(void* handle, int width, int height, const uint8_t* rgba) {
    return handle && width > 0 && height > 0 && rgba;
}

void HeadlessBackend::releaseTexture(void* handle) {
    if (handle) --_liveTextures;
}

}  // namespace engine
