/*
 * Holds the pointer to the current text service and a metric that needs no font: it counts code
 * points per line and scales the counts by the font size. The pointer is a plain global without a
 * lock.
 */
#include "engine/TextService.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
TextService* g_current = nullptr;
}

TextService* TextService::getCurrent() { return g_current; }
void TextService::setCurrent(TextService* service) { g_current = service; }

Size TextService::fallbackMeasure(const std::string& text, const TextStyle& style) {
    const float em = std::max(style.fontSize, 0.f);
    const float advance = 0.6f * em;
    const float pad = 2.f * std::max(style.outlineWidth, 0.f);
    const float wrapWidth = style.dimensions.width;
    // At font size 20 without outline, a width of 100 gives 100 / 12, cut to 8 per line; 20
    // letters then take 3 lines, 72 high. At least 1, so a very narrow box still advances; 0 means
    // no wrapping.
    const int perLine = (wrapWidth > 0.f && advance > 0.f)
                            ? std::max(1, static_cast<int>((wrapWidth - pad) / advance))
                            : 0;
    int lines = 1;
    int column = 0;
    int widest = 0;
    for (size_t at = 0; at < text.size();) {
        const char32_t c = nextCodePoint(text, at);
        if (c == U'\n') {
            ++lines;
            column = 0;
            continue;
        }
        // Breaking before the next character, not after the last that fits, keeps an exactly full
        // line from adding an empty one, also when a newline follows it.
        if (perLine > 0 && column == perLine) {
            ++lines;
            column = 0;
        }
        ++column;
        widest = std::max(widest, column);
    }
    Size s(widest * advance + pad, lines * 1.2f * em + pad);
    // A fixed dimension replaces the measured one, even where the text is larger.
    if (wrapWidth > 0.f) s.width = wrapWidth;
    if (style.dimensions.height > 0.f) s.height = style.dimensions.height;
    return s;
}

bool isCjkCodePoint(char32_t c) {
    return (c >= 0x2E80 && c <= 0x2FDF) ||    // radicals
           (c >= 0x3000 && c <= 0x30FF) ||    // CJK punctuation, kana
           (c >= 0x3100 && c <= 0x31FF) ||    // bopomofo, kana extensions
           (c >= 0x3200 && c <= 0x4DBF) ||    // enclosed, compatibility, extension A
           (c >= 0x4E00 && c <= 0x9FFF) ||    // unified ideographs
           (c >= 0xAC00 && c <= 0xD7AF) ||    // Hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) ||    // compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) ||    // compatibility forms
           (c >= 0xFF00 && c <= 0xFFEF) ||    // full-width forms
           (c >= 0x20000 && c <= 0x2FA1F);    // supplementary ideographs
}

}  // namespace engine
