/*
 * Converts between UTF-8 bytes and code points. Decoding goes through nextCodePoint, which checks
 * one sequence at a time and moves the index by its length, so a walk always ends.
 */
#include "engine/Utf8.h"

namespace engine {

char32_t nextCodePoint(const std::string& text, size_t& i) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    // Tests the bound before reading, so a sequence cut off by the end of the text counts as
    // malformed.
    auto cont = [&](size_t k) { return i + k < n && (p[i + k] & 0xC0) == 0x80; };
    // The index must be below the text's size on entry.
    unsigned char b = p[i];
    // What stays when no branch accepts the bytes: U+FFFD and a step of one. ED A0 80 would give
    // the surrogate D800, so it reads as three U+FFFD, one per byte.
    char32_t c = 0xFFFD;
    size_t len = 1;
    if (b < 0x80) {
        c = b;
    } else if (b >= 0xC2 && b <= 0xDF && cont(1)) {
        c = ((b & 0x1Fu) << 6) | (p[i + 1] & 0x3Fu);
        len = 2;
    } else if (b >= 0xE0 && b <= 0xEF && cont(1) && cont(2)) {
        // E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC, the euro sign.
        char32_t v = ((b & 0x0Fu) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu);
        // Overlong forms and UTF-16 surrogates are not characters.
        if (v >= 0x800 && (v < 0xD800 || v > 0xDFFF)) {
            c = v;
            len = 3;
        }
    } else if (b >= 0xF0 && b <= 0xF4 && cont(1) && cont(2) && cont(3)) {
        char32_t v = ((b & 0x07u) << 18) | ((p[i + 1] & 0x3Fu) << 12) | ((p[i + 2] & 0x3Fu) << 6) |
                     (p[i + 3] & 0x3Fu);
        if (v >= 0x10000 && v <= 0x10FFFF) {
            c = v;
            len = 4;
        }
    }
    i += len;
    return c;
}

std::vector<char32_t> decodeUtf8(const std::string& text) {
    std::vector<char32_t> out;
    // Each code point uses up at least one byte, so the byte count is enough room.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) out.push_back(nextCodePoint(text, i));
    return out;
}

// The value is not checked: callers pass at most 0x10FFFF and no surrogate, since nextCodePoint
// would not read others back.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace engine
