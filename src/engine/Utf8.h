#pragma once
// UTF-8 to code points and back, shared by text measuring and the platform bridge.

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

// Code points of a UTF-8 text. A malformed, overlong or surrogate sequence reads as one
// U+FFFD per bad byte, so nothing is lost and the rest of the text survives.
std::vector<char32_t> decodeUtf8(const std::string& text);
// The code point at byte `at` (read as decodeUtf8 reads it); `at` moves past it. For walks
// that must not allocate.
char32_t nextCodePoint(const std::string& text, size_t& at);

// Appends one code point as UTF-8.
void appendUtf8(std::string& out, char32_t c);

}  // namespace engine
