#pragma once
// Pictures decoded ahead of need, off the game thread. A front end whose back end
// turns files into pixels installs one; the launch names the pictures it will load
// (TextureCache::prefetchTexture) before the drawing surface exists, and the back end
// takes the pixels when it makes the texture. Without one, prefetching does nothing.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/TexelMask.h"

namespace engine {

struct DecodedPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, straight alpha, rows top first
    // The texels whose alpha is not 0, or empty (worked out by whoever needs it); filled
    // where the decoding happens, off the game thread.
    TexelMask opaque;
    // The file the pixels came from ("" when they came from bytes in memory): a back end
    // that must make its texture again decodes it anew rather than keep the pixels.
    std::string source;
};

class PictureDecoder {
public:
    virtual ~PictureDecoder() = default;
    // Starts decoding the file on another thread; a path asked for twice decodes once.
    // Game thread.
    virtual void prefetch(const std::string& fullPath) = 0;
    // The prefetched picture of this path, waiting for it if still decoding; handed
    // over once. False when the path was not prefetched or did not decode. Game thread.
    virtual bool take(const std::string& fullPath, DecodedPicture& out) = 0;
    // Whether the path was prefetched and its decode still runs (take would wait).
    virtual bool isDecoding(const std::string& fullPath) const {
        (void)fullPath;
        return false;
    }

    // The process-wide decoder, nullptr when none is installed. Not owned.
    static PictureDecoder* current();
    static void setCurrent(PictureDecoder* decoder);
};

}  // namespace engine
