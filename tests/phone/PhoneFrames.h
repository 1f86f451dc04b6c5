#pragma once
// Frames the driver wrote, read back for comparing.

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace phonetest {

struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

inline bool readPng(const std::string& path, Frame* out) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return false;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return false;
    out->width = rgba->w;
    out->height = rgba->h;
    out->rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        std::copy(row, row + rgba->w * 4, out->rgba.begin() + static_cast<long>(y) * rgba->w * 4);
    }
    SDL_FreeSurface(rgba);
    return true;
}

// The largest difference of one channel between two frames of one size; -1 when the
// sizes differ or a file cannot be read.
inline int largestDifference(const std::string& a, const std::string& b) {
    Frame fa, fb;
    if (!readPng(a, &fa) || !readPng(b, &fb) || fa.width != fb.width || fa.height != fb.height) return -1;
    int most = 0;
    for (size_t i = 0; i < fa.rgba.size(); ++i) most = std::max(most, std::abs(fa.rgba[i] - fb.rgba[i]));
    return most;
}

}  // namespace phonetest
