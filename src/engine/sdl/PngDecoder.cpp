#include "engine/sdl/PngDecoder.h"

#include <SDL.h>
#include <SDL_image.h>
#include <libdeflate.h>
#include <sched.h>
#include <sys/mman.h>
#ifndef VEXEL_PNG_THROUGH_SDL_IMAGE
#include <png.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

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

namespace {

uint32_t bigEndian32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

uint8_t paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

constexpr size_t kTexel = 4;
// The row above the first: all zero.
const uint8_t kNoRow[16384 * kTexel] = {};

// Undoes one row's filter (4 bytes a texel) from `in` into `out`; `prior` is the row above,
// already undone. `out` may sit up to a row before `in` in the same buffer: each byte is
// written only after the input bytes at or before it were read. The first texel has no
// left neighbour and is done apart, so the loops over the rest have no tests in them.
bool unfilterRow(int filter, const uint8_t* in, uint8_t* out, const uint8_t* prior, size_t n) {
    switch (filter) {
        case 0: std::memmove(out, in, n); return true;
        case 1:
            for (size_t i = 0; i < kTexel; ++i) out[i] = in[i];
            for (size_t i = kTexel; i < n; ++i) out[i] = static_cast<uint8_t>(in[i] + out[i - kTexel]);
            return true;
        case 2:
            for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(in[i] + prior[i]);
            return true;
        case 3:
            for (size_t i = 0; i < kTexel; ++i) out[i] = static_cast<uint8_t>(in[i] + (prior[i] >> 1));
            for (size_t i = kTexel; i < n; ++i) out[i] = static_cast<uint8_t>(in[i] + ((out[i - kTexel] + prior[i]) >> 1));
            return true;
        case 4:
            for (size_t i = 0; i < kTexel; ++i) out[i] = static_cast<uint8_t>(in[i] + prior[i]);
            for (size_t i = kTexel; i < n; ++i)
                out[i] = static_cast<uint8_t>(in[i] + paeth(out[i - kTexel], prior[i], prior[i - kTexel]));
            return true;
        default: return false;
    }
}

// Asks for the kernel's 2 MB pages where a large buffer not yet touched allows them:
// a whole atlas then takes a few page faults instead of thousands, and the decode thread
// spends less of its time, and of the launch's, in the kernel.
void adviseLargePages(void* start, size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t kLarge = uintptr_t{2} << 20;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(start) + kLarge - 1) & ~(kLarge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(start) + size) & ~(kLarge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)start;
    (void)size;
#endif
}

// Processors this process may run on (its affinity), at least 1.
unsigned usableProcessors() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

// Rows whose filter reads no row above (none, or the left neighbour) can start a band of
// rows undone apart from the rows before it. Bands take even shares of the work (a Paeth
// row costs about four of the others); only where a row holds more bytes than there are
// rows, so that a row's output reaches into the input of the row before it and no other.
std::vector<size_t> bandStarts(const uint8_t* buffer, size_t row, size_t height) {
    constexpr unsigned kMaxBands = 4;
    constexpr size_t kMinRows = 64;
    std::vector<size_t> starts{0};
    const unsigned bands = std::min(kMaxBands, usableProcessors());
    if (bands < 2 || row <= height || height < 2 * kMinRows) return starts;
    auto filterOf = [&](size_t y) { return buffer[y * (row + 1)]; };
    std::vector<size_t> work(height + 1, 0);  // work[y]: of the rows above y
    for (size_t y = 0; y < height; ++y) work[y + 1] = work[y] + (filterOf(y) == 4 ? 4 : filterOf(y) == 3 ? 3 : 1);
    for (unsigned k = 1; k < bands; ++k) {
        const size_t share = work[height] * k / bands;
        size_t best = 0;
        for (size_t y = starts.back() + kMinRows; y + kMinRows <= height; ++y) {
            if (filterOf(y) > 1) continue;
            const auto off = [&](size_t at) { return work[at] > share ? work[at] - share : share - work[at]; };
            if (!best || off(y) < off(best)) best = y;
            if (work[y] > share) break;  // the nearest on the far side is found too
        }
        if (!best) break;
        starts.push_back(best);
    }
    return starts;
}

// Undoes rows [from, to) of the buffer in place (see unfilterRows) and marks their texels;
// `last` is a copy of row to - 1's input, whose end the next band overwrites meanwhile.
bool unfilterBand(uint8_t* buffer, size_t row, size_t from, size_t to, const uint8_t* last, TexelMask& opaque) {
    for (size_t y = from; y < to; ++y) {
        const uint8_t* in = y + 1 == to && last ? last : buffer + y * (row + 1);
        uint8_t* line = buffer + y * row;
        if (!unfilterRow(in[0], in + 1, line, y ? line - row : kNoRow, row)) return false;
    }
    opaque.markAlphaRows(buffer, static_cast<int>(from), static_cast<int>(to));
    return true;
}

// Rows inflated into `buffer`, each behind its filter byte, undone in place one byte forward
// each (row y's output starts where its input did, less y + 1 bytes), with the picture's
// mask of visible texels. Bands of rows that start free of the rows above go on threads of
// their own: the unfiltering is most of a large picture's decode.
bool unfilterRows(uint8_t* buffer, size_t row, size_t height, TexelMask& opaque) {
    const std::vector<size_t> starts = bandStarts(buffer, row, height);
    opaque = TexelMask(static_cast<int>(row / kTexel), static_cast<int>(height));
    const size_t bands = starts.size();
    // The input of each band's last row, before the next band writes over its end.
    std::vector<uint8_t> lasts((bands - 1) * (row + 1));
    for (size_t k = 0; k + 1 < bands; ++k)
        std::memcpy(lasts.data() + k * (row + 1), buffer + (starts[k + 1] - 1) * (row + 1), row + 1);
    std::vector<char> done(bands, 0);
    std::vector<std::thread> helpers;
    helpers.reserve(bands - 1);
    for (size_t k = 1; k < bands; ++k) {
        const size_t to = k + 1 < bands ? starts[k + 1] : height;
        const uint8_t* last = k + 1 < bands ? lasts.data() + k * (row + 1) : nullptr;
        auto band = [&, k, to, last] { done[k] = unfilterBand(buffer, row, starts[k], to, last, opaque); };
        try {
            helpers.emplace_back(band);
        } catch (const std::system_error&) {
            band();  // no thread to be had: in turn
        }
    }
    done[0] = unfilterBand(buffer, row, 0, bands > 1 ? starts[1] : height, bands > 1 ? lasts.data() : nullptr, opaque);
    for (std::thread& t : helpers) t.join();
    return std::all_of(done.begin(), done.end(), [](char ok) { return ok != 0; });
}

enum class Fast { Decoded, Damaged, NotThisKind };

// The common case of the game's own pictures: 8-bit RGBA, not interlaced, nothing that
// changes colours (gamma, colour profiles). Inflating the whole image data at once with
// libdeflate is several times quicker than libpng's streaming; every other file goes
// through libpng, so both give the same texels.
Fast decodePlainRgba(const unsigned char* bytes, size_t size, DecodedPicture& out) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 8 + 25 || std::memcmp(bytes, kSignature, 8) != 0) return Fast::NotThisKind;
    const unsigned char* ihdr = bytes + 8;
    if (bigEndian32(ihdr) != 13 || std::memcmp(ihdr + 4, "IHDR", 4) != 0) return Fast::NotThisKind;
    const uint32_t width = bigEndian32(ihdr + 8), height = bigEndian32(ihdr + 12);
    // bit depth 8, colour type 6 (RGBA), deflate, adaptive filters, no interlacing
    if (ihdr[16] != 8 || ihdr[17] != 6 || ihdr[18] != 0 || ihdr[19] != 0 || ihdr[20] != 0) return Fast::NotThisKind;
    if (width == 0 || height == 0 || width > 16384 || height > 16384) return Fast::NotThisKind;
    std::vector<unsigned char> joined;
    const unsigned char* data = nullptr;
    size_t dataSize = 0, pieces = 0;
    bool ended = false;
    for (size_t at = 8; !ended;) {
        if (size - at < 12) return Fast::Damaged;
        const uint32_t length = bigEndian32(bytes + at);
        if (length > size - at - 12) return Fast::Damaged;
        const unsigned char* type = bytes + at + 4;
        const bool critical = !(type[0] & 0x20);
        // As libpng: a damaged critical chunk fails the picture, a damaged ancillary one is skipped.
        if (critical && libdeflate_crc32(0, type, length + 4) != bigEndian32(type + 4 + length)) return Fast::Damaged;
        if (std::memcmp(type, "IDAT", 4) == 0) {
            // Usually one run of chunks; copied together only when there are several.
            if (pieces == 1) joined.assign(data, data + dataSize);
            if (pieces >= 1) joined.insert(joined.end(), type + 4, type + 4 + length);
            if (pieces == 0) data = type + 4;
            dataSize += length;
            ++pieces;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
        } else if (critical && std::memcmp(type, "IHDR", 4) != 0) {
            return Fast::NotThisKind;  // PLTE, or a kind not known here
        } else if (!std::memcmp(type, "gAMA", 4) || !std::memcmp(type, "sRGB", 4) || !std::memcmp(type, "iCCP", 4) ||
                   !std::memcmp(type, "cHRM", 4) || !std::memcmp(type, "tRNS", 4)) {
            return Fast::NotThisKind;  // colours libpng would convert
        }
        at += 12 + length;
    }
    if (pieces == 0) return Fast::Damaged;
    if (pieces > 1) data = joined.data();
    const size_t row = static_cast<size_t>(width) * 4;
    DecodedPicture picture;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    // Inflated into the picture's own buffer, each row behind its filter byte; the rows are
    // undone in place, one byte forward each, and the buffer then loses the filter bytes.
    picture.rgba.reserve((row + 1) * height);
    adviseLargePages(picture.rgba.data(), (row + 1) * height);
    picture.rgba.resize((row + 1) * height);
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    if (!inflater) return Fast::NotThisKind;
    const libdeflate_result inflated =
        libdeflate_zlib_decompress(inflater, data, dataSize, picture.rgba.data(), picture.rgba.size(), nullptr);
    libdeflate_free_decompressor(inflater);
    if (inflated != LIBDEFLATE_SUCCESS) return Fast::Damaged;
    if (!unfilterRows(picture.rgba.data(), row, height, picture.opaque)) return Fast::Damaged;
    picture.rgba.resize(row * height);
    out = std::move(picture);
    return Fast::Decoded;
}

}  // namespace

bool PngDecoder::decode(const unsigned char* bytes, size_t size, DecodedPicture& out) {
    if (!bytes || size == 0) return false;
    switch (decodePlainRgba(bytes, size, out)) {
        case Fast::Decoded: return true;
        case Fast::Damaged: return false;
        case Fast::NotThisKind: break;
    }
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

bool PngDecoder::isDecoding(const std::string& fullPath) const {
    auto it = _pending.find(fullPath);
    return it != _pending.end() && it->second.valid() &&
           it->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

bool PngDecoder::take(const std::string& fullPath, DecodedPicture& out) {
    auto it = _pending.find(fullPath);
    if (it == _pending.end()) return false;
    // Blocks until the worker is done. The entry goes even when decoding failed, so a later
    // prefetch() can try again.
    Result r = it->second.get();
    _pending.erase(it);
    if (!r.ok) return false;
    out = std::move(r.picture);
    return true;
}

}  // namespace engine
