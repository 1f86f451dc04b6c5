/*
 * Turns command-line words into an Options value and picks the assets directory. The words are
 * walked once from left to right, with small parsers checking numbers, sizes and lists, and the
 * first bad word ends the parse with a sentence in the error string. Settings gather in a local
 * copy that reaches the caller only on success, so a failed parse leaves the caller's Options as
 * they were.
 */
#include "driver/Options.h"

#include <cstdlib>

namespace driver {
namespace {

// Accepts decimal digits only: no sign, space or empty text, though leading zeros pass within the
// 20 characters. Testing the limit after each digit keeps v small enough that the next
// multiplication cannot wrap 64 bits for the limits used here. With limit 4294967295, "4294967296"
// reaches 429496729 after nine digits and fails on the tenth.
bool parseUnsigned(const std::string& text, uint64_t limit, uint64_t* out) {
    if (text.empty() || text.size() > 20) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
        if (v > limit) return false;
    }
    *out = v;
    return true;
}

}  // namespace

bool parseFrameSize(const std::string& text, int* width, int* height) {
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    uint64_t w = 0, h = 0;
    // The split is at the first x, so "1280x720" gives 1280 and 720, while "1x2x3" fails because
    // "2x3" is not a number. The cap of 100000 keeps both casts to int in range.
    if (!parseUnsigned(text.substr(0, x), 100000, &w) ||
        !parseUnsigned(text.substr(x + 1), 100000, &h) || w == 0 || h == 0)
        return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

// An empty item fails the whole list, so "", "7," and "7,,9" are all refused. For "7,9" the first
// pass takes "7" and moves start to 2; the second finds no comma, takes "9" and stops. The output
// is replaced only once every item has parsed.
bool parseRandomValues(const std::string& text, std::vector<uint32_t>* out) {
    std::vector<uint32_t> values;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        std::string item = text.substr(start, comma == std::string::npos ? std::string::npos
                                                                           : comma - start);
        uint64_t v = 0;
        if (!parseUnsigned(item, 0xFFFFFFFFull, &v)) return false;
        values.push_back(static_cast<uint32_t>(v));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    *out = std::move(values);
    return true;
}

bool parseOptions(const std::vector<std::string>& args, Options* out, std::string* error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Advances the loop's own index, so the value is not read again as an option. The next
        // word is taken whatever it looks like: "--lang --strict" sets the language to "--strict".
        auto needValue = [&](std::string* value) {
            if (i + 1 >= args.size()) {
                *error = "option " + a + " needs a value";
                return false;
            }
            *value = args[++i];
            return true;
        };
        std::string v;
        if (a == "--data-dir") {
            if (!needValue(&v)) return false;
            if (v.empty()) { *error = "--data-dir needs a directory"; return false; }
            o.dataDir = v;
        } else if (a == "--assets") {
            if (!needValue(&v)) return false;
            if (v.empty()) { *error = "--assets needs a directory"; return false; }
            o.assetsDir = v;
        } else if (a == "--lang") {
            if (!needValue(&v)) return false;
            if (v.empty()) { *error = "--lang needs a language code"; return false; }
            o.lang = v;
        } else if (a == "--frame") {
            if (!needValue(&v)) return false;
            if (!parseFrameSize(v, &o.frameWidth, &o.frameHeight)) {
                *error = "--frame wants WIDTHxHEIGHT in pixels, not \"" + v + "\"";
                return false;
            }
            o.frameGiven = true;
        } else if (a == "--urandom") {
            if (!needValue(&v)) return false;
            if (!parseRandomValues(v, &o.urandom)) {
                *error = "--urandom wants unsigned 32-bit decimals separated by commas";
                return false;
            }
            o.urandomGiven = true;
        } else if (a == "--saved-game") {
            // An empty value is accepted here, and the flag records that the option was present.
            if (!needValue(&v)) return false;
            o.savedGame = v;
            o.savedGameGiven = true;
        } else if (a == "--video-ready") {
            o.videoReady = true;
        } else if (a == "--no-java") {
            o.noJava = true;
        } else if (a == "--start") {
            if (!needValue(&v)) return false;
            // All three flags are assigned each time, so a later --start replaces an earlier one
            // and "menu" clears them all. An unknown word clears them too, but the check below
            // then drops the local copy.
            o.startGame = v == "game";
            o.startCourse = v == "course";
            o.startDemo = v == "demo";
            if (v != "game" && v != "course" && v != "menu" && v != "demo") {
                *error = "--start wants menu, game, course or demo";
                return false;
            }
        } else if (a == "--backend") {
            if (!needValue(&v)) return false;
            if (v == "sdl") o.sdlBackend = true;
            else if (v == "headless") o.sdlBackend = false;
            else { *error = "--backend wants headless or sdl"; return false; }
        } else if (a == "--renderer") {
            if (!needValue(&v)) return false;
            if (v != "gl" && v != "gles2") { *error = "--renderer wants gl or gles2"; return false; }
            o.renderer = v;
        } else if (a == "--events") {
            if (!needValue(&v)) return false;
            if (v != "sdl") { *error = "--events wants sdl"; return false; }
            o.sdlEvents = true;
        } else if (a == "--scale") {
            if (!needValue(&v)) return false;
            char* end = nullptr;
            double f = std::strtod(v.c_str(), &end);
            // The end pointer must reach the end of the text, which refuses "2x". The range is
            // written as a negated test so that NaN, which fails every comparison, is refused as
            // well.
            if (v.empty() || end != v.c_str() + v.size() || !(f > 0.0 && f <= 16.0)) {
                *error = "--scale wants a factor above 0 and up to 16";
                return false;
            }
            o.windowScale = static_cast<float>(f);
        } else if (a == "--frames") {
            if (!needValue(&v)) return false;
            uint64_t n = 0;
            if (!parseUnsigned(v, 100000000, &n)) {
                *error = "--frames wants a whole number of frames";
                return false;
            }
            o.quitAfterFrames = static_cast<int>(n);
        } else if (a == "--report-first-frame") {
            o.reportFirstFrame = true;
        } else if (a == "--kill-at-write") {
            if (!needValue(&v)) return false;
            uint64_t n = 0;
            // Zero is refused here, unlike for --frames, because writes are numbered from 1.
            if (!parseUnsigned(v, 100000000, &n) || n == 0) {
                *error = "--kill-at-write wants a write number from 1";
                return false;
            }
            o.killAtWrite = static_cast<int>(n);
        } else if (a == "--strict") {
            o.strict = true;
        } else {
            *error = "unknown option \"" + a + "\"";
            return false;
        }
    }
    // Checked after the loop so that the two options may come in either order; a later "--backend
    // headless" also makes --events sdl fail.
    if (o.sdlEvents && !o.sdlBackend) {
        *error = "--events sdl needs --backend sdl";
        return false;
    }
    *out = std::move(o);
    return true;
}

std::string resolveAssetsDir(const Options& options, const std::string& buildTreeAssets) {
    // The option wins over the environment variable, and a variable that is set but empty counts
    // as unset.
    if (!options.assetsDir.empty()) return options.assetsDir;
    if (const char* env = std::getenv("VEXEL_ASSETS"); env && *env) return env;
    return buildTreeAssets;
}

}  // namespace driver
