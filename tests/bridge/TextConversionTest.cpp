// UTF-8 <-> UTF-16 as used for every text crossing to Java.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/JavaBridge.h"

namespace {

using javabridge::utf16ToUtf8;
using javabridge::utf8ToUtf16;

// Compares both converters with fixed pairs of bytes and UTF-16 units. Valid pairs are checked in
// both directions; malformed input is checked one way only, because a replacement character no
// longer tells what it replaced.
TEST(TextConversion, ValidTextsRoundTripAtEveryEncodingBoundary) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    // Texts with an embedded NUL need explicit lengths, since a plain literal would end at the
    // first zero. The last case is 1 + 1 + 3 + 4 = 9 bytes and 5 units, its final character taking
    // a surrogate pair.
    const std::vector<Case> cases = {
        {"", u""},
        {std::string("\0", 1), std::u16string(1, u'\0')},
        {"\x7F", u"\x7F"},
        {"\xC2\x80", u"\x80"},
        {"\xDF\xBF", u"\x7FF"},
        {"\xE0\xA0\x80", u"\x800"},
        {"\xED\x9F\xBF", u"\xD7FF"},
        {"\xEE\x80\x80", u"\xE000"},
        {"\xEF\xBF\xBF", u"\xFFFF"},
        {"\xF0\x90\x80\x80", u"\xD800\xDC00"},
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
        {std::string("x\0\xE4\xB8\xAD\xF0\x9F\x8E\xB2", 9), std::u16string(u"x\0\x4E2D\xD83C\xDFB2", 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16);
        EXPECT_EQ(utf16ToUtf8(c.utf16), c.utf8);
    }
}

TEST(TextConversion, MalformedInputBecomesReplacementCharacters) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    // In these cases each offending byte gives its own U+FFFD, so three truncated bytes give
    // three.
    const std::vector<Case> bad = {
        {"\x80", u"\xFFFD"},                            // stray continuation
        {"\xC0\x80", u"\xFFFD\xFFFD"},                  // modified UTF-8's NUL is overlong
        {"\xE0\x80\xAF", u"\xFFFD\xFFFD\xFFFD"},        // overlong three-byte
        {"\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},        // encoded surrogate
        {"\xF0\x9F\x98", u"\xFFFD\xFFFD\xFFFD"},        // truncated
        {"\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},  // beyond U+10FFFF
        {"a\xFF" "b", u"a\xFFFD" u"b"},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(testing::PrintToString(c.utf8));
        EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16);
    }
    // A lone high surrogate must not swallow the x after it, and a pair in the wrong order counts
    // as two errors.
    EXPECT_EQ(utf16ToUtf8(u"\xD800" u"x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(utf16ToUtf8(u"\xDC00\xD83D"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
