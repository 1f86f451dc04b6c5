#pragma once
// Measuring and rasterising text for labels. The engine holds one process-wide
// service; a back end installs its implementation (the SDL2_ttf one serves both
// the window and the headless driver, as it needs no display). With none set,
// labels fall back to a fixed metric so that pure engine code still lays out.

#include "engine/Utf8.h"
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Types.h"

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

// Everything that decides how a text looks. Sizes are in design units (points).
struct TextStyle {
    std::string fontName;
    float fontSize = 12.f;
    float outlineWidth = 0.f;            // 0: no outline
    Size dimensions;                     // width 0: no wrapping; height 0: as tall as the text
    TextHAlignment hAlign = TextHAlignment::LEFT;
    TextVAlignment vAlign = TextVAlignment::TOP;
    Color4B textColor = Color4B::WHITE;
    Color4B outlineColor = Color4B::BLACK;

    bool operator==(const TextStyle& o) const {
        return fontName == o.fontName && fontSize == o.fontSize && outlineWidth == o.outlineWidth &&
               dimensions == o.dimensions && hAlign == o.hAlign && vAlign == o.vAlign &&
               textColor == o.textColor && outlineColor == o.outlineColor;
    }
    bool operator!=(const TextStyle& o) const { return !(*this == o); }
};

// Straight (not premultiplied) RGBA, 4 bytes a pixel, rows top to bottom.
struct TextBitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

class TextService {
public:
    virtual ~TextService() = default;

    // Size of the laid-out text in points, computed at `scale` device pixels per point
    // (so that it matches what rasterise(scale) produces).
    virtual Size measure(const std::string& text, const TextStyle& style, float scale) = 0;
    // Pixels of the text at `scale`; false (and `out` empty) when nothing can be drawn.
    virtual bool rasterise(const std::string& text, const TextStyle& style, float scale,
                           TextBitmap& out) = 0;
    // The content name of a font the service draws with that the content lacks; "" when
    // every one is there (always, for a service that reads none).
    virtual std::string missingFont() { return ""; }

    // The service labels use; nullptr means the fixed fallback metric. Not owned.
    static TextService* getCurrent();
    static void setCurrent(TextService* service);

    // The fallback: each code point 0.6 em wide, lines 1.2 em tall, wrapped by characters.
    static Size fallbackMeasure(const std::string& text, const TextStyle& style);
};

// Han, kana, Hangul, CJK punctuation and full-width forms.
bool isCjkCodePoint(char32_t c);

}  // namespace engine
