#pragma once
// Text service on SDL2_ttf. Needs no display, so the headless driver measures
// labels with the same metrics as the window. Every font name resolves to one of
// the content's own fonts (under "fonts/", found through the file layer's search
// paths), chosen per text: DejaVu Sans for Latin text, WenQuanYi Micro Hei as soon
// as the text holds a CJK character (SDL2_ttf has no fallback of its own). Nothing
// is read from the system's fonts.

#include <memory>
#include <string>
#include <vector>

#include "engine/TextService.h"

namespace engine {

class TtfTextService : public TextService {
public:
    TtfTextService();
    ~TtfTextService() override;
    TtfTextService(const TtfTextService&) = delete;
    TtfTextService& operator=(const TtfTextService&) = delete;

    // False when SDL2_ttf could not start; measure and rasterise then give empty results.
    bool isReady() const;

    Size measure(const std::string& text, const TextStyle& style, float scale) override;
    bool rasterise(const std::string& text, const TextStyle& style, float scale,
                   TextBitmap& out) override;
    std::string missingFont() override;

    struct FontChoice {
        std::string file;
        long index = 0;
    };
    // The face used for `text` in `fontName`: a content name such as "fonts/DejaVuSans.ttf".
    // A name that is itself a font file the file layer finds is used as is.
    static FontChoice chooseFont(const std::string& fontName, const std::string& text);

    // The content names of every font chooseFont picks among.
    static std::vector<std::string> contentFonts();

    // Printable code points of `text` that the face chosen for it cannot draw.
    std::vector<char32_t> missingGlyphs(const std::string& text, const std::string& fontName);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
