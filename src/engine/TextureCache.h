#pragma once
// Textures by key (the full path for files). The cache keeps one reference to each.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/Types.h"

namespace engine {

class Texture;

class TextureCache {
public:
    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Loads through the frame loop's current render back end; nullptr when the file is
    // missing, unreadable, not a regular file or no picture (failures are not cached, so
    // a later call retries). `expected` (when known: an atlas states it) is the picture's
    // size in pixels, handed to the back end while a decode ahead is still running.
    Texture* loadTexture(const std::string& fullPath, const Size& expected = Size());
    // Starts decoding the file off the game thread when a picture decoder is installed
    // (PictureDecoder.h), so that a later loadTexture only uploads it.
    void prefetchTexture(const std::string& fullPath);
    // Makes (or replaces) a texture from width*height*4 bytes of RGBA, rows top first.
    Texture* addTextureFromPixels(const std::string& key, int width, int height, const uint8_t* rgba);
    Texture* findTexture(const std::string& key) const;
    // Drops the cache's references; textures still used by nodes live on until released.
    void removeAll();
    // Drops the textures that only the cache holds.
    void removeUnused();
    size_t size() const { return _textures.size(); }

private:
    void removeTexture(const std::string& key);
    std::unordered_map<std::string, Texture*> _textures;
};

}  // namespace engine
