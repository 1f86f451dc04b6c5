#include "engine/TextureCache.h"

#include "engine/Director.h"
#include "engine/PictureDecoder.h"
#include "engine/FileUtils.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"

namespace engine {

TextureCache::~TextureCache() { removeAll(); }

Texture2D* TextureCache::addImage(const std::string& fullPath) {
    if (Texture2D* t = getTextureForKey(fullPath)) return t;
    RenderBackend* backend = Director::getInstance()->getRenderBackend();
    if (!backend || fullPath.empty()) return nullptr;
    TextureInfo info;
    // Decoded ahead (the atlas, while the window opened), else read now through the file
    // layer's reader, which takes regular files only.
    DecodedPicture picture;
    PictureDecoder* ahead = PictureDecoder::current();
    if (ahead && ahead->take(fullPath, picture)) {
        info = backend->createTextureFromPicture(picture);
    } else {
        Data bytes;
        if (FileUtils::readFile(fullPath, &bytes) != FileUtils::ReadStatus::Ok) return nullptr;
        info = backend->createTexture(bytes.data(), bytes.size());
    }
    if (!info) return nullptr;
    Texture2D* t = Texture2D::create(backend, info.handle, info.width, info.height, fullPath);
    if (!t) {
        backend->releaseTexture(info.handle);
        return nullptr;
    }
    t->retain();
    _textures[fullPath] = t;
    return t;
}

void TextureCache::prefetchImage(const std::string& fullPath) {
    PictureDecoder* decoder = PictureDecoder::current();
    if (decoder && !fullPath.empty() && !getTextureForKey(fullPath)) decoder->prefetch(fullPath);
}

Texture2D* TextureCache::addTextureFromPixels(const std::string& key, int width, int height,
                                              const uint8_t* rgba) {
    RenderBackend* backend = Director::getInstance()->getRenderBackend();
    if (!backend || width <= 0 || height <= 0 || !rgba) return nullptr;
    TextureInfo info = backend->createTextureFromPixels(width, height, rgba);
    if (!info) return nullptr;
    Texture2D* t = Texture2D::create(backend, info.handle, info.width, info.height, key);
    if (!t) {
        backend->releaseTexture(info.handle);
        return nullptr;
    }
    t->retain();
    removeTextureForKey(key);
    _textures[key] = t;
    return t;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = _textures.find(key);
    return it == _textures.end() ? nullptr : it->second;
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = _textures.find(key);
    if (it == _textures.end()) return;
    Texture2D* t = it->second;
    _textures.erase(it);
    t->release();
}

void TextureCache::removeAll() {
    auto old = std::move(_textures);
    _textures.clear();
    for (auto& kv : old) kv.second->release();
}

}  // namespace engine
