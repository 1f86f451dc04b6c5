#include "engine/sdl/PngDecoder.h"

#include <png.h>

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
    return decode(bytes.data(), bytes.size(), out);
}

bool PngDecoder::decode(const unsigned char* bytes, size_t size, DecodedPicture& out) {
    if (!bytes || size == 0) return false;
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
    picture.opaque.resize(static_cast<size_t>(picture.width) * picture.height);
    for (size_t i = 0; i < picture.opaque.size(); ++i) picture.opaque[i] = picture.rgba[i * 4 + 3] != 0;
    out = std::move(picture);
    return true;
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
