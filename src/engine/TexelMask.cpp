/*
 * Packs one bit per pixel, set where alpha is not zero, into rows of 64-bit words, and answers
 * counts and row spans from those words. Marking fills the mask from RGBA bytes; count and rowSpan
 * read it. Each row starts on a new word, and the unused high bits of its last word stay zero,
 * which count relies on.
 */
#include "engine/TexelMask.h"

namespace engine {

TexelMask::TexelMask(int width, int height) {
    if (width <= 0 || height <= 0) return;
    _width = width;
    _height = height;
    // Rounds up to whole words: 64 pixels take one, 65 take two.
    _words = (static_cast<size_t>(width) + 63) / 64;
    _bits.assign(_words * static_cast<size_t>(height), 0);
}

TexelMask TexelMask::ofAlpha(const uint8_t* rgba, int width, int height) {
    TexelMask m(width, height);
    m.markAlpha(rgba);
    return m;
}

void TexelMask::markAlpha(const uint8_t* rgba) { markAlphaRows(rgba, 0, _height); }

// rgba points at the start of the whole picture, not at row y0. Rows y0 up to but not including y1
// are overwritten, so old bits there do not survive.
void TexelMask::markAlphaRows(const uint8_t* rgba, int y0, int y1) {
    if (empty() || !rgba) return;
    if (y0 < 0) y0 = 0;
    if (y1 > _height) y1 = _height;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* row = rgba + static_cast<size_t>(y) * _width * 4 + 3;
        uint64_t* out = _bits.data() + static_cast<size_t>(y) * _words;
        for (int x0 = 0; x0 < _width; x0 += 64) {
            const int n = _width - x0 < 64 ? _width - x0 : 64;
            uint64_t w = 0;
            for (int i = 0; i < n; ++i) w |= static_cast<uint64_t>(row[(x0 + i) * 4] != 0) << i;
            out[x0 >> 6] = w;
        }
    }
}

size_t TexelMask::count() const {
    size_t n = 0;
    for (uint64_t w : _bits) n += static_cast<size_t>(__builtin_popcountll(w));
    return n;
}

// first and last are both inclusive, and stay as they were when no bit is set in the range.
bool TexelMask::rowSpan(int y, int x0, int x1, int& first, int& last) const {
    if (x0 < 0) x0 = 0;
    if (x1 > _width) x1 = _width;
    if (y < 0 || y >= _height || x0 >= x1) return false;
    const uint64_t* row = _bits.data() + static_cast<size_t>(y) * _words;
    // The words holding x0 and x1 - 1, with the bits outside [x0, x1) cleared.
    const int w0 = x0 >> 6, w1 = (x1 - 1) >> 6;
    // For x0=10 and x1=70 the words are 0 and 1: lowCut clears bits 0 to 9 of word 0, and highCut,
    // shifted by 63-5=58, keeps bits 0 to 5 of word 1, pixels 64 to 69. Within a single word both
    // cuts apply.
    const uint64_t lowCut = ~uint64_t{0} << (x0 & 63);
    const uint64_t highCut = ~uint64_t{0} >> (63 - ((x1 - 1) & 63));
    int found = -1;
    for (int w = w0; w <= w1; ++w) {
        uint64_t bits = row[w];
        if (w == w0) bits &= lowCut;
        if (w == w1) bits &= highCut;
        if (bits) {
            found = w * 64 + __builtin_ctzll(bits);
            break;
        }
    }
    if (found < 0) return false;
    first = found;
    for (int w = w1; w >= w0; --w) {
        uint64_t bits = row[w];
        if (w == w0) bits &= lowCut;
        if (w == w1) bits &= highCut;
        if (bits) {
            last = w * 64 + 63 - __builtin_clzll(bits);
            return true;
        }
    }
    return false;  // not reached: the forward scan found a bit
}

}  // namespace engine
