#include "engine/sdl/TtfTextService.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <utility>

#include "engine/FileUtils.h"

namespace engine {

namespace {

const char* const kLatinRegular = "fonts/DejaVuSans.ttf";
const char* const kLatinBold = "fonts/DejaVuSans-Bold.ttf";
const char* const kCjk = "fonts/wqy-microhei.ttf";

// The length is checked first because the subtraction would wrap round for a string shorter than
// the suffix. Letter case is ignored.
bool endsWith(const std::string& s, const char* suffix) {
    const size_t n = SDL_strlen(suffix);
    return s.size() >= n && SDL_strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

bool containsNoCase(const std::string& s, const char* word) {
    const char* end = word + std::strlen(word);
    auto lower = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    return std::search(s.begin(), s.end(), word, end, lower) != s.end();
}

bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

// Works on bytes, which suits UTF-8: a space or tab byte never occurs inside a longer character.
std::string trimRight(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

struct Laid {
    std::vector<std::string> lines;
    std::vector<int> widths;
    int lineSkip = 0;
    int fontHeight = 0;
    int outline = 0;
    int width = 0;   // whole box in pixels, outline included
    int height = 0;

    // Empty again, keeping the room of its lists: a text that changes every frame is laid
    // out without allocating.
    void clear() {
        lines.clear();
        widths.clear();
        lineSkip = fontHeight = outline = width = height = 0;
    }
};

// The face chooseFont picks: a name that is itself a font file, or one of the content's.
const char* chosenFile(const std::string& fontName, const std::string& text) {
    if ((endsWith(fontName, ".ttf") || endsWith(fontName, ".otf") || endsWith(fontName, ".ttc")) &&
        FileUtils::getInstance()->fileExists(fontName)) {
        return fontName.c_str();
    }
    // Plain ASCII (every score and count) holds no CJK: no need to decode it.
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) {
        for (size_t at = 0; at < text.size();)
            if (isCjkCodePoint(nextCodePoint(text, at))) return kCjk;
    }
    const bool bold = containsNoCase(fontName, "bold") || containsNoCase(fontName, "heavy") ||
                      containsNoCase(fontName, "black");
    return bold ? kLatinBold : kLatinRegular;
}

}  // namespace

struct TtfTextService::Impl {
    bool ready = false;
    // Keyed by the file the name resolved to, so a change of content folder opens its own
    // fonts, then by face, pixel size and outline: a font keeps its outline for life, since
    // changing it empties the font's glyph cache.
    // Found by a key of references (std::less<>), so that a lookup copies no path.
    std::map<std::tuple<std::string, long, int, int>, TTF_Font*, std::less<>> fonts;
    std::map<std::string, Data> files;  // outlive every font opened from them

    // The whole file, read once through the engine's file layer: FreeType streaming from
    // the file would seek and read for every glyph, and a phone's packaged content is no
    // plain file anyway.
    const Data* fileBytes(const std::string& path) {
        auto it = files.find(path);
        if (it != files.end()) return &it->second;
        Data data;
        if (FileUtils::readContent(path, &data) != ReadStatus::Ok || data.empty()) return nullptr;
        return &files.emplace(path, std::move(data)).first->second;
    }

    // Names found through the file layer, remembered while its folders stay the same:
    // every layout asks for its font.
    std::map<std::string, std::string> resolved;
    std::string resolvedRoot;
    std::vector<std::string> resolvedSearchPaths;
    const std::string none;

    const std::string& resolve(const std::string& name) {
        const FileUtils* files = FileUtils::getInstance();
        if (files->getResourceRoot() != resolvedRoot || files->getSearchPaths() != resolvedSearchPaths) {
            resolved.clear();
            resolvedRoot = files->getResourceRoot();
            resolvedSearchPaths = files->getSearchPaths();
        }
        auto it = resolved.find(name);
        if (it != resolved.end()) return it->second;
        std::string path = files->fullPathFor(name);
        if (path.empty()) return none;  // looked for again next time: content may come later
        return resolved.emplace(name, std::move(path)).first->second;
    }

    ~Impl() {
        // Fonts have to be closed before TTF_Quit. Their bytes are still alive at this point, as
        // members are destroyed after the destructor's body.
        for (auto& f : fonts) TTF_CloseFont(f.second);
        fonts.clear();
        if (ready) TTF_Quit();
    }

    // Labels use a handful of sizes; stay bounded if not. Fonts handed out before are
    // closed when there is no room for `wanted` more.
    void makeRoom(size_t wanted) {
        if (fonts.size() + wanted <= kMaxFonts) return;
        for (auto& f : fonts) TTF_CloseFont(f.second);
        fonts.clear();
    }
    static constexpr size_t kMaxFonts = 96;

    TTF_Font* font(const FontChoice& choice, int pixels, int outline = 0) {
        pixels = std::max(1, pixels);
        const std::string& path = resolve(choice.file);
        if (path.empty()) return nullptr;
        auto it = fonts.find(std::forward_as_tuple(path, choice.index, pixels, outline));
        if (it != fonts.end()) return it->second;
        makeRoom(1);
        const Data* bytes = fileBytes(path);
        if (!bytes) return nullptr;
        SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
        TTF_Font* f = rw ? TTF_OpenFontIndexRW(rw, 1, pixels, choice.index) : nullptr;
        if (!f) return nullptr;
        if (outline > 0) TTF_SetFontOutline(f, outline);
        fonts.emplace(std::make_tuple(path, choice.index, pixels, outline), f);
        return f;
    }

    // Measures the string as a whole, kerning included, so the widths of two parts need not add up
    // exactly to the width of both together.
    static int textWidth(TTF_Font* f, const std::string& s) {
        if (s.empty()) return 0;
        int w = 0, h = 0;
        if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
        return w;
    }

    // Greedy wrapping: a line may break after spaces, and between any two CJK characters.
    // `units` is room the caller keeps between calls.
    static void wrapParagraph(TTF_Font* f, const std::vector<char32_t>& cps, int maxWidth,
                              std::vector<std::string>& lines, std::vector<std::string>& units) {
        units.clear();
        std::string unit;
        for (size_t i = 0; i < cps.size(); ++i) {
            char32_t c = cps[i];
            appendUtf8(unit, c);
            bool next = i + 1 < cps.size();
            bool breakAfter = !next || (isSpace(c) && !isSpace(cps[i + 1])) ||
                              (!isSpace(c) && (isCjkCodePoint(c) || isCjkCodePoint(cps[i + 1])) &&
                               !isSpace(cps[i + 1]));
            if (breakAfter) {
                units.push_back(std::move(unit));
                unit.clear();
            }
        }
        if (maxWidth <= 0) {
            std::string all;
            for (auto& u : units) all += u;
            lines.push_back(trimRight(all));
            return;
        }
        // Widths add up to within a pixel or two of the shaped line, so only candidates
        // near the limit are measured as a whole.
        constexpr int kSlack = 3;
        std::string current;
        int currentWidth = 0;  // sum of the unit widths in `current`, trailing spaces included
        for (const std::string& u : units) {
            const int unitWidth = textWidth(f, u);
            const int trimmedWidth = textWidth(f, trimRight(u));
            const int estimate = currentWidth + trimmedWidth;
            const bool alone = current.empty();
            bool fits = alone || estimate <= maxWidth - kSlack;
            if (!fits && estimate <= maxWidth + kSlack) fits = textWidth(f, trimRight(current + u)) <= maxWidth;
            if (fits) {
                current += u;
                currentWidth += unitWidth;
            } else {
                lines.push_back(trimRight(current));
                current = u;
                currentWidth = unitWidth;
            }
            // A single unit wider than the line is cut between characters.
            while ((alone || !fits) && textWidth(f, trimRight(current)) > maxWidth) {
                std::vector<char32_t> chars = decodeUtf8(current);
                std::string head;
                size_t k = 0;
                for (; k < chars.size(); ++k) {
                    std::string more = head;
                    appendUtf8(more, chars[k]);
                    if (k > 0 && textWidth(f, more) > maxWidth) break;
                    head = std::move(more);
                }
                if (k >= chars.size()) break;
                lines.push_back(trimRight(head));
                std::string rest;
                for (; k < chars.size(); ++k) appendUtf8(rest, chars[k]);
                current = std::move(rest);
                currentWidth = textWidth(f, current);
            }
        }
        lines.push_back(trimRight(current));
    }

    // A label measures and then rasterises the same text: keep the last layout.
    struct {
        bool valid = false;
        std::string text;
        TextStyle style;
        float scale = 0.f;
        Laid laid;
    } last;

    // The layout, valid until the next call; nullptr when the text cannot be laid out.
    const Laid* layout(const std::string& text, const TextStyle& style, float scale) {
        if (last.valid && last.scale == scale && last.text == text && last.style == style) return &last.laid;
        last.valid = false;
        last.laid.clear();
        if (!layoutUncached(text, style, scale, last.laid)) return nullptr;
        last.valid = true;
        last.text = text;
        last.style = style;
        last.scale = scale;
        return &last.laid;
    }

    // The face for a text, as chooseFont picks it, valid until the next call.
    const FontChoice& choose(const std::string& fontName, const std::string& text) {
        chosen.file.assign(chosenFile(fontName, text));
        chosen.index = 0;
        return chosen;
    }
    FontChoice chosen;
    // Room kept between layouts.
    std::vector<char32_t> paragraph;
    std::vector<std::string> units;

    bool layoutUncached(const std::string& text, const TextStyle& style, float scale, Laid& out) {
        if (!ready || !(scale > 0.f) || !(style.fontSize > 0.f)) return false;
        TTF_Font* f = font(choose(style.fontName, text), static_cast<int>(std::lround(style.fontSize * scale)));
        if (!f) return false;
        out.outline = std::max(0, static_cast<int>(std::lround(style.outlineWidth * scale)));
        out.lineSkip = TTF_FontLineSkip(f);
        out.fontHeight = TTF_FontHeight(f);
        const int boxWidth = static_cast<int>(std::lround(style.dimensions.width * scale));
        const int wrap = boxWidth > 0 ? std::max(1, boxWidth - 2 * out.outline) : 0;

        paragraph.clear();
        for (size_t at = 0; at < text.size();) {
            const char32_t c = nextCodePoint(text, at);
            if (c == U'\r') continue;
            if (c == U'\n') {
                wrapParagraph(f, paragraph, wrap, out.lines, units);
                paragraph.clear();
            } else {
                paragraph.push_back(c);
            }
        }
        wrapParagraph(f, paragraph, wrap, out.lines, units);

        int widest = 0;
        for (const std::string& l : out.lines) {
            out.widths.push_back(textWidth(f, l));
            widest = std::max(widest, out.widths.back());
        }
        const int n = static_cast<int>(out.lines.size());
        const int textHeight = text.empty() ? 0 : (n - 1) * out.lineSkip + out.fontHeight;
        out.width = text.empty() ? 0 : widest + 2 * out.outline;
        out.height = text.empty() ? 0 : textHeight + 2 * out.outline;
        if (boxWidth > 0) out.width = boxWidth;
        const int boxHeight = static_cast<int>(std::lround(style.dimensions.height * scale));
        if (boxHeight > 0) out.height = boxHeight;
        return true;
    }
};

TtfTextService::TtfTextService() : impl_(std::make_unique<Impl>()) {
    // If this fails the service still exists, but layouts fail and every printable character is
    // reported missing.
    impl_->ready = TTF_Init() == 0;
}

// Defined here because the unique_ptr can only delete Impl where its full definition is known.
TtfTextService::~TtfTextService() = default;

bool TtfTextService::isReady() const { return impl_->ready; }

TtfTextService::FontChoice TtfTextService::chooseFont(const std::string& fontName,
                                                      const std::string& text) {
    return {chosenFile(fontName, text), 0};
}

std::vector<std::string> TtfTextService::contentFonts() { return {kLatinRegular, kLatinBold, kCjk}; }

std::string TtfTextService::missingFont() {
    for (const std::string& font : contentFonts()) {
        if (impl_->resolve(font).empty()) return font;
    }
    return "";
}

std::vector<char32_t> TtfTextService::missingGlyphs(const std::string& text,
                                                    const std::string& fontName) {
    std::vector<char32_t> missing;
    // The size is of no importance, since which characters a font covers does not depend on it.
    TTF_Font* f = impl_->ready ? impl_->font(chooseFont(fontName, text), 16) : nullptr;
    for (char32_t c : decodeUtf8(text)) {
        // Control characters have no glyph of their own and are not reported. Other characters are
        // listed once per occurrence.
        if (c < 0x20 || c == 0x7F) continue;
        if (!f || !TTF_GlyphIsProvided32(f, static_cast<Uint32>(c))) missing.push_back(c);
    }
    return missing;
}

Size TtfTextService::measure(const std::string& text, const TextStyle& style, float scale) {
    const Laid* laid = impl_->layout(text, style, scale);
    if (!laid) return Size::ZERO;
    Size s(laid->width / scale, laid->height / scale);
    // A fixed box is the caller's own number: keep it exact rather than rounded to pixels.
    if (style.dimensions.width > 0.f) s.width = style.dimensions.width;
    if (style.dimensions.height > 0.f) s.height = style.dimensions.height;
    return s;
}

namespace {

// ARGB words to RGBA bytes, fully transparent pixels as zero: the copy of an opaque line onto
// an empty canvas. Written on vectors of eight words without a branch, so that it needs no
// optimiser's vectorising (-O2 leaves a plain loop's edge pixels to a mispredicted branch);
// where the processor has wider vectors, a build for them is picked at load.
#if defined(__x86_64__) && defined(__GLIBC__) && defined(__GNUC__)
__attribute__((target_clones("avx2", "default")))
#endif
void opaqueRow(const uint32_t* src, uint8_t* d, int n) {
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    typedef uint32_t Words __attribute__((vector_size(32)));
    int x = 0;
    for (; x + 8 <= n; x += 8, d += 32) {
        Words p;
        std::memcpy(&p, src + x, sizeof p);
        const Words swapped = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
        const Words word = swapped & reinterpret_cast<Words>((p >> 24) != 0);
        std::memcpy(d, &word, sizeof word);
    }
    for (; x < n; ++x, d += 4) {
        const uint32_t p = src[x];
        const uint32_t swapped = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
        const uint32_t word = swapped & (0u - static_cast<uint32_t>(p >> 24 != 0));
        std::memcpy(d, &word, 4);
    }
#else
    for (int x = 0; x < n; ++x, d += 4) {
        const uint32_t p = src[x];
        const uint32_t keep = p >> 24 ? 0xFFu : 0u;
        d[0] = static_cast<uint8_t>((p >> 16) & keep);
        d[1] = static_cast<uint8_t>((p >> 8) & keep);
        d[2] = static_cast<uint8_t>(p & keep);
        d[3] = static_cast<uint8_t>(p >> 24);
    }
#endif
}

// Source-over of a rendered line into the straight-alpha canvas; alpha scaled by `alpha`/255.
// SDL_ttf's blended lines are ARGB8888: read in place rather than converted first.
// `onEmpty`: nothing has been drawn where the line goes, so an opaque colour is a copy.
void composite(SDL_Surface* line, int x0, int y0, uint8_t alpha, bool onEmpty, TextBitmap& canvas) {
    SDL_Surface* argb = line->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? line
                            : SDL_ConvertSurfaceFormat(line, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return;
    uint8_t scaled[256];
    if (!onEmpty || alpha != 255)
        for (int a = 0; a < 256; ++a) scaled[a] = static_cast<uint8_t>((a * alpha + 127) / 255);
    const int xFrom = std::max(0, -x0), xTo = std::min(argb->w, canvas.width - x0);
    if (xFrom < xTo && SDL_LockSurface(argb) == 0) {
        for (int y = 0; y < argb->h; ++y) {
            const int cy = y0 + y;
            if (cy < 0 || cy >= canvas.height) continue;
            const auto* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                                 static_cast<size_t>(y) * argb->pitch);
            uint8_t* row = canvas.rgba.data() + 4 * static_cast<size_t>(cy) * canvas.width;
            if (onEmpty && alpha == 255) {
                // The same bytes as the general case below: ARGB words to RGBA bytes, and
                // fully transparent pixels left at zero. Plain enough to vectorise.
                uint8_t* d = row + 4 * static_cast<size_t>(x0 + xFrom);
                opaqueRow(src + xFrom, d, xTo - xFrom);
                continue;
            }
            for (int x = xFrom; x < xTo; ++x) {
                const uint32_t p = src[x];
                const int a8 = scaled[p >> 24];
                if (a8 == 0) continue;
                uint8_t* d = row + 4 * static_cast<size_t>(x0 + x);
                const uint8_t s[3] = {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                                      static_cast<uint8_t>(p)};
                if (a8 == 255 || d[3] == 0) {  // most pixels: nothing beneath, or fully covered
                    d[0] = s[0];
                    d[1] = s[1];
                    d[2] = s[2];
                    d[3] = static_cast<uint8_t>(a8);
                    continue;
                }
                const float sa = a8 / 255.f;
                const float da = d[3] / 255.f;
                const float oa = sa + da * (1.f - sa);
                for (int k = 0; k < 3; ++k) {
                    const float c = (s[k] * sa + d[k] * da * (1.f - sa)) / oa;
                    d[k] = static_cast<uint8_t>(std::min(255.f, c + 0.5f));
                }
                d[3] = static_cast<uint8_t>(std::min(255.f, oa * 255.f + 0.5f));
            }
        }
        SDL_UnlockSurface(argb);
    }
    if (argb != line) SDL_FreeSurface(argb);
}

}  // namespace

bool TtfTextService::rasterise(const std::string& text, const TextStyle& style, float scale,
                               TextBitmap& out) {
    // Its buffer is kept: a caller that rasterises often reuses it, and a picture of the
    // same size is not even cleared when its one line covers all of it.
    const Laid* laidOut = impl_->layout(text, style, scale);
    if (!laidOut || laidOut->width <= 0 || laidOut->height <= 0) {
        out.width = out.height = 0;
        out.rgba.clear();
        return false;
    }
    const Laid& laid = *laidOut;
    const FontChoice& choice = impl_->choose(style.fontName, text);
    const int pixels = static_cast<int>(std::lround(style.fontSize * scale));
    impl_->makeRoom(2);  // so that opening the second font cannot close the first
    TTF_Font* f = impl_->font(choice, pixels);
    TTF_Font* edgeFont = laid.outline > 0 ? impl_->font(choice, pixels, laid.outline) : nullptr;
    if (!f || (laid.outline > 0 && !edgeFont)) {
        out.width = out.height = 0;
        out.rgba.clear();
        return false;
    }
    out.width = laid.width;
    out.height = laid.height;
    const size_t bytes = static_cast<size_t>(out.width) * out.height * 4;
    // A single opaque line without outline, exactly as large as the picture, writes every byte.
    const bool whole = laid.lines.size() == 1 && !edgeFont && style.textColor.a == 255 && laid.widths[0] == out.width &&
                       laid.fontHeight == out.height && !laid.lines[0].empty();
    if (whole) out.rgba.resize(bytes);
    else out.rgba.assign(bytes, 0);

    const int n = static_cast<int>(laid.lines.size());
    const int blockHeight = (n - 1) * laid.lineSkip + laid.fontHeight + 2 * laid.outline;
    int top = 0;
    if (style.vAlign == TextVAlignment::CENTER) top = (out.height - blockHeight) / 2;
    if (style.vAlign == TextVAlignment::BOTTOM) top = out.height - blockHeight;

    int first = 0;
    while (first < n && laid.lines[first].empty()) ++first;
    const SDL_Color fill{style.textColor.r, style.textColor.g, style.textColor.b, 255};
    const SDL_Color edge{style.outlineColor.r, style.outlineColor.g, style.outlineColor.b, 255};
    for (int i = 0; i < n; ++i) {
        if (laid.lines[i].empty()) continue;
        const int inner = out.width - 2 * laid.outline;
        int left = 0;
        if (style.hAlign == TextHAlignment::CENTER) left = (inner - laid.widths[i]) / 2;
        if (style.hAlign == TextHAlignment::RIGHT) left = inner - laid.widths[i];
        const int y = top + i * laid.lineSkip;
        if (edgeFont) {
            if (SDL_Surface* s = TTF_RenderUTF8_Blended(edgeFont, laid.lines[i].c_str(), edge)) {
                composite(s, left, y, style.outlineColor.a, false, out);
                SDL_FreeSurface(s);
            }
        }
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, laid.lines[i].c_str(), fill);
        if (whole && !(s && s->w == out.width && s->h == out.height && left == 0 && y == 0))
            std::fill(out.rgba.begin(), out.rgba.end(), uint8_t{0});  // not all covered after all
        if (s) {
            composite(s, left + laid.outline, y + laid.outline, style.textColor.a, !edgeFont && i == first, out);
            SDL_FreeSurface(s);
        }
    }
    return true;
}

}  // namespace engine
