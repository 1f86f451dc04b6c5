#include "engine/sdl/PngDecoder.h"

#include <SDL.h>
#include <SDL_image.h>
#ifndef VEXEL_PNG_THROUGH_SDL_IMAGE
#include <png.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "engine/FileUtils.h"

namespace engine {

PngDecoder::~PngDecoder() {
    for (auto& p : _pending)
        if (p.second.valid()) p.second.wait();
}

bool PngDecoder::decode(const std::string& fullPath, DecodedPicture& out) {
    // Through the file layer's reader like all content: regular files only, never blocking.
    Data bytes;
    if (FileUtils::readContent(fullPath, &bytes) != FileUtils::ReadStatus::Ok) return false;
    if (!decode(bytes.data(), bytes.size(), out)) return false;
    out.source = fullPath;
    return true;
}

bool PngDecoder::decodeAnyPicture(const unsigned char* bytes, size_t size, DecodedPicture& out) {
    if (!bytes || size == 0 || size > static_cast<size_t>(INT32_MAX)) return false;
    SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(bytes, static_cast<int>(size)), 1);
    if (!loaded) return false;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return false;
    if (rgba->w <= 0 || rgba->h <= 0 || rgba->w > 16384 || rgba->h > 16384) {
        SDL_FreeSurface(rgba);
        return false;
    }
    DecodedPicture picture;
    picture.width = rgba->w;
    picture.height = rgba->h;
    picture.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::copy_n(static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4, picture.rgba.data() + static_cast<size_t>(y) * rgba->w * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    markOpaque(picture);
    out = std::move(picture);
    return true;
}

void PngDecoder::markOpaque(DecodedPicture& picture) {
    picture.opaque = TexelMask::ofAlpha(picture.rgba.data(), picture.width, picture.height);
}

bool PngDecoder::decode(const unsigned char* bytes, size_t size, DecodedPicture& out) {
    if (!bytes || size == 0) return false;
#ifdef VEXEL_PNG_THROUGH_SDL_IMAGE
    return decodeAnyPicture(bytes, size, out);
#else
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size)) return false;
    image.format = PNG_FORMAT_RGBA;
    if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
        png_image_free(&image);
        return false;
    }
    DecodedPicture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    // Finishing frees the image's resources, successful or not.
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) return false;
    markOpaque(picture);
    out = std::move(picture);
    return true;
#endif
}

void PngDecoder::prefetch(const std::string& fullPath) {
    if (fullPath.empty() || _pending.count(fullPath)) return;
    try {
        _pending.emplace(fullPath, std::async(std::launch::async, [fullPath] {
                             Result r;
                             r.ok = decode(fullPath, r.picture);
                             return r;
                         }));
    } catch (const std::system_error&) {
        // No thread to be had: the picture is decoded when it is needed.
    }
}

bool PngDecoder::take(const std::string& fullPath, DecodedPicture& out) {
    auto it = _pending.find(fullPath);
    if (it == _pending.end()) return false;
    Result r = it->second.get();
    _pending.erase(it);
    if (!r.ok) return false;
    out = std::move(r.picture);
    return true;
}

}  // namespace engine
