#pragma once
// Textures by key (the full path for files). The cache keeps one reference to each.

#include <cstdint>
#include <string>
#include <unordered_map>

namespace engine {

class Texture2D;

class TextureCache {
public:
    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Loads through the director's current render back end; nullptr when the file is
    // missing, unreadable, not a regular file or no picture (failures are not cached, so
    // a later call retries).
    Texture2D* addImage(const std::string& fullPath);
    // Starts decoding the file off the game thread when a picture decoder is installed
    // (PictureDecoder.h), so that a later addImage only uploads it.
    void prefetchImage(const std::string& fullPath);
    // Makes (or replaces) a texture from width*height*4 bytes of RGBA, rows top first.
    Texture2D* addTextureFromPixels(const std::string& key, int width, int height, const uint8_t* rgba);
    Texture2D* getTextureForKey(const std::string& key) const;
    // Drops the cache's references; textures still used by nodes live on until released.
    void removeAll();
    size_t size() const { return _textures.size(); }

private:
    void removeTextureForKey(const std::string& key);
    std::unordered_map<std::string, Texture2D*> _textures;
};

}  // namespace engine
