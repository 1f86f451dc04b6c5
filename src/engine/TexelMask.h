#pragma once
// One bit per texel of a picture, rows top first: which texels are marked (for a
// picture's own mask, the ones not wholly transparent). A 2048x2048 atlas takes 512 KB.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class TexelMask {
public:
    TexelMask() = default;
    // width x height texels, none marked.
    TexelMask(int width, int height);
    // The texels of width x height RGBA rows whose alpha is not 0.
    static TexelMask ofAlpha(const uint8_t* rgba, int width, int height);
    // The same for new RGBA of the picture's size, in the room it already has.
    void markAlpha(const uint8_t* rgba);
    // The same for rows y0 <= y < y1 only (rows apart may be marked from threads apart).
    void markAlphaRows(const uint8_t* rgba, int y0, int y1);

    int width() const { return _width; }
    int height() const { return _height; }
    bool empty() const { return _bits.empty(); }
    // Bytes it holds.
    size_t bytes() const { return _bits.size() * sizeof(uint64_t); }

    void mark(int x, int y) { _bits[word(x, y)] |= uint64_t{1} << (x & 63); }
    bool at(int x, int y) const { return (_bits[word(x, y)] >> (x & 63)) & 1u; }
    // Marked texels in all.
    size_t count() const;
    // The first and the last marked texel of row y among x0 <= x < x1; false when none is.
    bool rowSpan(int y, int x0, int x1, int& first, int& last) const;

private:
    size_t word(int x, int y) const { return static_cast<size_t>(y) * _words + static_cast<size_t>(x >> 6); }
    int _width = 0, _height = 0;
    size_t _words = 0;  // per row
    std::vector<uint64_t> _bits;
};

}  // namespace engine
