/*
 * Maps keys to textures and holds one reference to each from insertion until removal. A load tries
 * the map first, then a picture decoded ahead, then the file itself, and only a finished texture
 * enters the map. Pointers handed out are not retained for the caller, so whoever keeps one past
 * its removal here needs a reference of its own.
 */
#include "engine/TextureCache.h"

#include "engine/FileUtils.h"
#include "engine/FrameLoop.h"
#include "engine/LargeBlocks.h"
#include "engine/PictureDecoder.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"

namespace engine {

TextureCache::~TextureCache() { removeAll(); }

Texture* TextureCache::loadTexture(const std::string& fullPath, const Size& expected) {
    // A hit returns before the back end is asked for, so cached textures are found even when there
    // is none.
    if (Texture* t = findTexture(fullPath)) return t;
    RenderBackend* backend = FrameLoop::getInstance()->getRenderBackend();
    if (!backend || fullPath.empty()) return nullptr;
    TextureInfo info;
    // Decoded ahead (the atlas, while the window opened), else read now through the file
    // layer's reader, which takes regular files only.
    DecodedPicture picture;
    PictureDecoder* ahead = PictureDecoder::current();
    // Waiting for the decode: the back end uses the time.
    if (ahead && expected.width > 0.f && expected.height > 0.f && ahead->isDecoding(fullPath))
        backend->expectPicture(static_cast<int>(expected.width), static_cast<int>(expected.height));
    // When nothing decoded can be taken, the file is read and decoded within this call.
    if (ahead && ahead->take(fullPath, picture)) {
        info = backend->createTextureFromPicture(picture);
        // Decoded on the decoder's thread, the pixels sit in that thread's heap, which
        // would keep them resident once freed: their pages go as soon as they are uploaded.
        releasePages(picture.rgba.data(), picture.rgba.size());
    } else {
        Data bytes;
        if (FileUtils::readContent(fullPath, &bytes) != FileUtils::ReadStatus::Ok) return nullptr;
        info = backend->createTexture(bytes.data(), bytes.size(), fullPath);
    }
    if (!info) return nullptr;
    Texture* t = Texture::create(backend, info.handle, info.width, info.height, fullPath);
    if (!t) {
        // No texture took the handle over, so it has to be released here or it would leak.
        backend->releaseTexture(info.handle);
        return nullptr;
    }
    t->retain();
    _textures[fullPath] = t;
    return t;
}

void TextureCache::prefetchTexture(const std::string& fullPath) {
    PictureDecoder* decoder = PictureDecoder::current();
    // A texture already in the map is skipped because loadTexture would return it without ever
    // taking the decoded picture.
    if (decoder && !fullPath.empty() && !findTexture(fullPath)) decoder->prefetch(fullPath);
}

Texture* TextureCache::addTextureFromPixels(const std::string& key, int width, int height,
                                              const uint8_t* rgba) {
    RenderBackend* backend = FrameLoop::getInstance()->getRenderBackend();
    if (!backend || width <= 0 || height <= 0 || !rgba) return nullptr;
    TextureInfo info = backend->createTextureFromPixels(width, height, rgba);
    if (!info) return nullptr;
    Texture* t = Texture::create(backend, info.handle, info.width, info.height, key);
    if (!t) {
        backend->releaseTexture(info.handle);
        return nullptr;
    }
    t->retain();
    // The old entry goes only once its replacement exists, so a failed call leaves it in place.
    // Nodes holding the old texture keep showing it; they are not switched to the new one.
    removeTexture(key);
    _textures[key] = t;
    return t;
}

Texture* TextureCache::findTexture(const std::string& key) const {
    auto it = _textures.find(key);
    return it == _textures.end() ? nullptr : it->second;
}

void TextureCache::removeTexture(const std::string& key) {
    auto it = _textures.find(key);
    if (it == _textures.end()) return;
    Texture* t = it->second;
    _textures.erase(it);
    t->release();
}

void TextureCache::removeAll() {
    // Moved out first, so that anything a release sets off finds an empty cache instead of a map
    // being walked.
    auto old = std::move(_textures);
    _textures.clear();
    for (auto& kv : old) kv.second->release();
}

void TextureCache::removeUnused() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        // A count of 1 is the cache's own reference; anything higher means someone else still
        // holds the texture.
        if (it->second->getReferenceCount() > 1) {
            ++it;
            continue;
        }
        Texture* t = it->second;
        // Erasing yields the next valid iterator, and doing it before the release keeps a dead
        // pointer out of the map.
        it = _textures.erase(it);
        t->release();
    }
}

}  // namespace engine
