// Checks the game's data files against the manifest and against what the code asks for:
// every picture, sound, string key and file exists in both art folders and both languages,
// every file parses, and every name the sources spell out resolves.

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Value.h"

namespace fs = std::filesystem;
using engine::FileUtils;

namespace {

// Checks the content under one data folder, which the VEXEL_ASSETS variable can replace when set
// and not empty. The manifest is parsed once and serves as the reference list; small readers for
// PNG, MP3, printf formats and C++ literals turn files into values that the tests compare with it.
// The tests go from the manifest to the atlases, sounds, strings, scenes and particles, and last
// to the names found in the sources. Lookups go through the shared FileUtils, whose search paths
// stay as last set, so tests set them before they resolve names.
std::string dataDir() {
    const char* env = std::getenv("VEXEL_ASSETS");
    return env && *env ? env : VEXEL_SOURCE_DIR "/assets/data";
}

// A file that cannot be opened gives an empty string, which pngSize and mp3Seconds in turn report
// as bad.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// ------------------------------------------------------------------ manifest

struct FrameEntry {
    // Sizes are written for the hd folder, whose scale is 1. An entry of 40x30 must be 80 by 60
    // pixels in fhd.
    std::string name;
    int w = 0, h = 0;
};

// A numbered family of names with both ends included: combo%d from 1 to 6 stands for combo1 up to
// combo6.
struct Format {
    std::string kind, pattern;
    int first = 0, last = 0;
    std::vector<std::string> expand() const {
        std::vector<std::string> out;
        // The pattern must contain %d; manifest() records a line without it as an error. The first
        // one found is replaced and the text on both sides is kept.
        size_t at = pattern.find("%d");
        for (int i = first; i <= last; ++i)
            out.push_back(pattern.substr(0, at) + std::to_string(i) + pattern.substr(at + 2));
        return out;
    }
};

// The stretched centre of a sliced picture, in design units; the atlas test multiplies it by the
// folder's scale before comparing it with pixels.
struct Slice {
    std::string name;
    float x = 0, y = 0, w = 0, h = 0;
};

struct Manifest {
    std::vector<FrameEntry> frames;
    std::vector<Slice> slices;
    std::vector<std::string> sounds, strings, files;
    std::vector<Format> formats;
    // Bad lines are collected here instead of stopping the parse, so the manifest test can show
    // them together.
    std::vector<std::string> errors;

    std::set<std::string> frameNames() const {
        // A set swallows repeated names; the manifest test compares its size with that of the list
        // to find duplicates.
        std::set<std::string> s;
        for (auto& f : frames) s.insert(f.name);
        return s;
    }
    // The pattern must match letter for letter. The result points into formats, so it lasts as
    // long as the manifest does, and is null when nothing matches.
    const Format* format(const std::string& kind, const std::string& pattern) const {
        for (auto& f : formats)
            if (f.kind == kind && f.pattern == pattern) return &f;
        return nullptr;
    }
};

const Manifest& manifest() {
    // Parsed on the first call and kept for the life of the program, so references and pointers
    // into it stay valid across tests.
    static const Manifest m = [] {
        Manifest m;
        std::istringstream in(readFile(VEXEL_SOURCE_DIR "/tests/content/manifest.txt"));
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            // Counted before blank lines and comments are skipped, so the number in an error
            // matches the line in the file.
            ++n;
            if (line.empty() || line[0] == '#') continue;
            std::istringstream ls(line);
            std::string kind, name, extra;
            ls >> kind >> name;
            bool ok = !name.empty();
            if (kind == "frame") {
                FrameEntry e{name};
                char x = 0;
                // A size such as 40x30 is read as a number, one character and a number; the
                // character has to be x and both numbers above 0.
                ok = ok && (ls >> e.w >> x >> e.h) && x == 'x' && e.w > 0 && e.h > 0;
                m.frames.push_back(e);
            } else if (kind == "sound") {
                m.sounds.push_back(name);
            } else if (kind == "string") {
                m.strings.push_back(name);
            } else if (kind == "file") {
                m.files.push_back(name);
            } else if (kind == "slice") {
                Slice sl;
                sl.name = name;
                ok = ok && (ls >> sl.x >> sl.y >> sl.w >> sl.h) && sl.w > 0 && sl.h > 0;
                m.slices.push_back(sl);
            } else if (kind == "format") {
                Format f;
                f.kind = name;
                // The range must not run backwards, and the kind must be one of the two that the
                // tests know how to look up.
                ok = ok && (ls >> f.pattern >> f.first >> f.last) && f.first <= f.last &&
                     f.pattern.find("%d") != std::string::npos &&
                     (f.kind == "frame" || f.kind == "sound");
                m.formats.push_back(f);
            } else {
                ok = false;
            }
            // A word left over after the expected fields makes the line an error too, so a stray
            // extra value is not silently dropped. The entry itself has been stored by then, good
            // or bad.
            if (!ok || (ls >> extra)) m.errors.push_back("manifest line " + std::to_string(n));
        }
        return m;
    }();
    return m;
}

// ------------------------------------------------------------------ file helpers

// The search order the application installs at launch, over the data folder.
void useGameSearchPaths(const std::string& artFolder) {
    // FileUtils is a singleton, so this choice lasts until the next call. Loading an atlas makes
    // such a call itself, which is why tests load atlases first and set the paths they need
    // afterwards.
    FileUtils* fu = FileUtils::getInstance();
    fu->setResourceRoot(dataDir());
    fu->setSearchPaths({"res", "sound", artFolder});
}

struct Png {
    bool ok = false;
    uint32_t w = 0, h = 0;
};

// Reads the size straight from the file header without decoding: the first chunk must be IHDR,
// with the width at byte 16 and the height at byte 20. Shorter input, another signature or a zero
// side leaves ok false.
Png pngSize(const std::string& bytes) {
    static const char sig[] = "\x89PNG\r\n\x1a\n";
    Png p;
    if (bytes.size() < 24 || bytes.compare(0, 8, sig, 8) != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return p;
    auto be = [&](size_t at) {
        // Big-endian: the bytes 0, 0, 8, 0 give 2048. Each byte passes through uint8_t first,
        // because a negative char would otherwise spread its sign bits over the higher bytes.
        return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
               (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
    };
    p.w = be(16);
    p.h = be(20);
    p.ok = p.w > 0 && p.h > 0;
    return p;
}

// Playing time of an MPEG audio file from its frame headers; negative when a frame is bad.
double mp3Seconds(const std::string& b) {
    size_t at = 0;
    // Steps over a leading ID3 tag: 10 bytes of header plus a length stored with 7 bits to the
    // byte. Length bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257, so the audio starts at 267.
    if (b.size() > 10 && b.compare(0, 3, "ID3") == 0)
        at = 10 + ((size_t(b[6] & 0x7f) << 21) | (size_t(b[7] & 0x7f) << 14) |
                   (size_t(b[8] & 0x7f) << 7) | size_t(b[9] & 0x7f));
    // Kilobits per second, indexed by the 4-bit field of the frame header. The tables end at index
    // 14, so 15 has to be rejected before the lookup.
    static const int rates1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int rates2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static const int hz[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    double seconds = 0;
    int frames = 0;
    while (at + 4 <= b.size()) {
        const auto h1 = uint8_t(b[at + 1]), h2 = uint8_t(b[at + 2]);
        if (uint8_t(b[at]) != 0xff || (h1 & 0xe0) != 0xe0) break;  // trailing tag or garbage
        const int version = (h1 >> 3) & 3;                           // 3 = MPEG 1
        const int layer = (h1 >> 1) & 3;                             // 1 = layer III
        const int br = h2 >> 4, sr = (h2 >> 2) & 3, pad = (h2 >> 1) & 1;
        // Reserved versions and sample rates, other layers and the bit rate indexes 0 and 15 give
        // no usable frame length, so the walk cannot go on and the file counts as bad.
        if (version == 1 || layer != 1 || br == 0 || br == 15 || sr == 3) return -1;
        const bool v1 = version == 3;
        const int rate = (v1 ? rates1 : rates2)[br] * 1000;
        const int sampleRate = hz[v1 ? 0 : (version == 2 ? 1 : 2)][sr];
        const int samples = v1 ? 1152 : 576;
        // The length leads to the next header. At 128 kbit/s and 44100 Hz it is 144 * 128000 /
        // 44100 = 417 after rounding down, or 418 with the padding byte.
        const size_t len = size_t(samples / 8 * rate / sampleRate + pad);
        at += len;
        // A frame lasts the same at any bit rate: 1152 samples at 44100 Hz are about 0.026 s.
        seconds += double(samples) / sampleRate;
        ++frames;
    }
    // A last frame may reach one byte past the end; reaching further means the file was cut short.
    // A file without a single frame is bad as well.
    return frames > 0 && at <= b.size() + 1 ? seconds : -1;
}

// printf conversions of a text, in order ("%%" is not one).
std::vector<std::string> conversions(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') continue;
        // From the percent sign, j passes flags, then width and precision, then length letters,
        // and stops at the conversion letter, so %llu comes out whole. A lone percent before a
        // space and a word counts too: "5% so" yields "% s".
        size_t j = i + 1;
        while (j < s.size() && std::strchr("-+ #0", s[j])) ++j;
        while (j < s.size() && (std::isdigit(uint8_t(s[j])) || s[j] == '.')) ++j;
        while (j < s.size() && std::strchr("hlLzjt", s[j])) ++j;
        // The text ended inside a conversion; the unfinished tail is returned, so the comparison
        // with the expected list fails.
        if (j >= s.size()) {
            out.push_back(s.substr(i));
            break;
        }
        if (s[j] != '%' || j != i + 1) out.push_back(s.substr(i, j - i + 1));
        // Continues after the conversion letter. For a doubled percent sign this keeps the second
        // one from being taken as the start of another conversion.
        i = j;
    }
    return out;
}

std::vector<std::string> split(const std::string& s, char sep) {
    // Starts with one empty part, so the result has one part more than there are separators: an
    // empty text gives one part, and "1,,2" gives three with an empty middle.
    std::vector<std::string> out(1);
    for (char c : s) {
        if (c == sep) out.emplace_back();
        else out.back() += c;
    }
    return out;
}

bool isByteTriple(const std::string& s) {  // "r,g,b", 0..255 each
    const auto parts = split(s, ',');
    return parts.size() == 3 && std::all_of(parts.begin(), parts.end(), [](const std::string& p) {
        // The tests run in this order for a reason: stoi throws on text that is not a number or is
        // too large, and by then at most three digits are left.
        return !p.empty() && p.size() <= 3 && std::all_of(p.begin(), p.end(), ::isdigit) &&
               std::stoi(p) <= 255;
    });
}

bool isUnitQuad(const std::string& s) {  // "r,g,b,a", 0..1 each
    const auto parts = split(s, ',');
    return parts.size() == 4 && std::all_of(parts.begin(), parts.end(), [](const std::string& p) {
        char* end = nullptr;
        const double v = std::strtod(p.c_str(), &end);
        // The check for an empty part is needed because strtod stops at once on it, which looks
        // like a number read to its end. "0.5x" fails since the reading stops at x.
        return !p.empty() && *end == '\0' && v >= 0 && v <= 1;
    });
}

// First string arguments of calls to any of `names` in a source text.
std::vector<std::string> callArguments(const std::string& src, std::initializer_list<const char*> names) {
    std::vector<std::string> out;
    auto ident = [](char c) { return std::isalnum(uint8_t(c)) || c == '_'; };
    for (const char* name : names) {
        const std::string n = name;
        for (size_t at = src.find(n); at != std::string::npos; at = src.find(n, at + 1)) {
            // Takes whole words only: playEffect must not match inside playEffectOneByOne, which
            // is looked for under its own name.
            if ((at > 0 && ident(src[at - 1])) || (at + n.size() < src.size() && ident(src[at + n.size()])))
                continue;
            size_t i = at + n.size();
            while (i < src.size() && std::isspace(uint8_t(src[i]))) ++i;
            if (i >= src.size() || src[i] != '(') continue;
            for (++i; i < src.size() && std::isspace(uint8_t(src[i])); ++i) {}
            // A call whose first argument is a variable or an expression names nothing that could
            // be looked up, so it is passed over.
            if (i >= src.size() || src[i] != '"') continue;
            const size_t end = src.find('"', i + 1);
            if (end != std::string::npos) out.push_back(src.substr(i + 1, end - i - 1));
        }
    }
    return out;
}

// ------------------------------------------------------------------ atlas

struct Atlas {
    // Set only when the atlas came from its own folder, parsed, and has no frame name twice. The
    // map is for lookups by name; desc keeps the frames as a list together with the picture's name
    // and size.
    bool ok = false;
    engine::AtlasDescription desc;
    std::map<std::string, engine::AtlasFrame> frames;
};

// Leaves the search paths on the given folder, also when it returns early with ok false.
Atlas loadAtlas(const std::string& folder) {
    Atlas a;
    useGameSearchPaths(folder);
    const std::string path = FileUtils::getInstance()->fullPathFor("texture.plist");
    // The res and sound folders are searched before the art folder, so an atlas of the same name
    // there would win; comparing the full path catches that.
    if (path != dataDir() + "/" + folder + "/texture.plist") return a;
    const engine::ValueMap plist = FileUtils::getInstance()->readPlist(path);
    if (!engine::parseAtlas(plist, a.desc)) return a;
    for (auto& f : a.desc.frames) a.frames[f.name] = f;
    // The map merges equal names, so a smaller map than list means that some name occurs twice.
    a.ok = a.frames.size() == a.desc.frames.size();
    return a;
}

const Atlas& hdAtlas() {
    // Loaded once and shared by the tests that just need frame names. The first call switches the
    // search paths to hd; later calls leave them alone.
    static const Atlas a = loadAtlas("hd");
    return a;
}

struct ArtFolder {
    const char* name;
    // Pixels per design unit: manifest sizes and cap insets are multiplied by it before they are
    // compared with this folder's atlas.
    int scale;
};

// googletest calls this to show a parameter, so messages name the folder instead of dumping the
// struct's bytes.
void PrintTo(const ArtFolder& a, std::ostream* os) { *os << a.name; }

class AtlasTest : public ::testing::TestWithParam<ArtFolder> {};

TEST(ManifestTest, ParsesAndItsFormatsExpandToListedNames) {
    const Manifest& m = manifest();
    EXPECT_TRUE(m.errors.empty()) << ::testing::PrintToString(m.errors);
    ASSERT_FALSE(m.frames.empty());
    std::set<std::string> frames = m.frameNames(), sounds(m.sounds.begin(), m.sounds.end());
    EXPECT_EQ(frames.size(), m.frames.size()) << "a frame is listed twice";
    for (auto& f : m.formats)
        for (auto& name : f.expand())
            EXPECT_TRUE(f.kind == "frame" ? frames.count(name) : sounds.count(name))
                << f.pattern << " gives " << name << ", which the manifest does not list";
}

// Runs once for each art folder and compares three things: the picture's header, the atlas that
// describes it and the manifest that says what must be there.
TEST_P(AtlasTest, HoldsEveryListedFrameAtItsSizeInsideItsPicture) {
    const ArtFolder art = GetParam();
    const Atlas a = loadAtlas(art.name);
    ASSERT_TRUE(a.ok) << art.name << "/texture.plist is missing or does not parse";

    const fs::path picture = fs::path(dataDir()) / art.name / a.desc.textureFileName;
    const Png png = pngSize(readFile(picture));
    ASSERT_TRUE(png.ok) << picture << " is not a PNG";
    EXPECT_EQ(png.w, uint32_t(a.desc.textureSize.width)) << "metadata size differs from the PNG";
    EXPECT_EQ(png.h, uint32_t(a.desc.textureSize.height));
    EXPECT_LE(std::max(png.w, png.h), 2048u);

    std::vector<engine::Rect> placed;
    for (auto& [name, f] : a.frames) {
        // The rectangle keeps the upright size of a frame, while a rotated frame lies on its side
        // in the picture: one of 30 x 10 covers 10 x 30 there. Bounds and overlaps are checked on
        // the covered area.
        const float w = f.rotated ? f.rect.size.height : f.rect.size.width;
        const float h = f.rotated ? f.rect.size.width : f.rect.size.height;
        const engine::Rect stored{f.rect.origin, {w, h}};
        EXPECT_TRUE(stored.origin.x >= 0 && stored.origin.y >= 0 &&
                    stored.origin.x + w <= png.w && stored.origin.y + h <= png.h)
            << name << " lies outside the picture";
        EXPECT_TRUE(f.sourceSize.width >= f.rect.size.width && f.sourceSize.height >= f.rect.size.height)
            << name << " is larger than its source size";
        // Each frame is compared with those placed before it, so each pair is tested once. The
        // comparisons are strict: a frame that starts at x = 10 may touch one that ends there.
        for (auto& o : placed)
            EXPECT_FALSE(o.origin.x < stored.origin.x + w && stored.origin.x < o.origin.x + o.size.width &&
                         o.origin.y < stored.origin.y + h && stored.origin.y < o.origin.y + o.size.height)
                << name << " overlaps another frame";
        placed.push_back(stored);
    }

    const std::set<std::string> listed = manifest().frameNames();
    for (auto& e : manifest().frames) {
        auto it = a.frames.find(e.name);
        if (it == a.frames.end()) {
            ADD_FAILURE() << e.name << " is missing from " << art.name;
            // Moves on to the next name, so one run reports each missing frame and not just the
            // first.
            continue;
        }
        EXPECT_EQ(it->second.sourceSize.width, float(e.w * art.scale)) << e.name << " in " << art.name;
        EXPECT_EQ(it->second.sourceSize.height, float(e.h * art.scale)) << e.name << " in " << art.name;
    }
    // The other direction: a frame in the atlas that the manifest does not know is an error as
    // well.
    for (auto& [name, f] : a.frames) EXPECT_TRUE(listed.count(name)) << name << " is not in the manifest";

    // cap insets are design units; a stretched centre outside the picture breaks the slicing
    for (auto& sl : manifest().slices) {
        auto it = a.frames.find(sl.name);
        ASSERT_NE(it, a.frames.end()) << sl.name;
        const engine::Size size = it->second.sourceSize;
        // A centre that starts at 10 and is 20 wide needs a picture of at least 30 pixels in hd
        // and (10 + 20) * 2 = 60 in fhd.
        EXPECT_TRUE(sl.x >= 0 && sl.y >= 0 && (sl.x + sl.w) * art.scale <= size.width &&
                    (sl.y + sl.h) * art.scale <= size.height)
            << sl.name << " is too small for its cap insets in " << art.name;
    }
}

INSTANTIATE_TEST_SUITE_P(ArtFolders, AtlasTest,
                         ::testing::Values(ArtFolder{"hd", 1}, ArtFolder{"fhd", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The frame counts are equal and each hd name is found in fhd, so the two sets of names agree.
// Positions inside the picture are not compared; sizes and rotation are.
TEST(AtlasPairTest, FhdIsTheHdLayoutAtTwiceTheSize) {
    const Atlas hd = loadAtlas("hd"), fhd = loadAtlas("fhd");
    ASSERT_TRUE(hd.ok && fhd.ok);
    ASSERT_EQ(hd.frames.size(), fhd.frames.size());
    for (auto& [name, f] : hd.frames) {
        auto it = fhd.frames.find(name);
        ASSERT_NE(it, fhd.frames.end()) << name;
        EXPECT_EQ(it->second.rect.size.width, 2 * f.rect.size.width) << name;
        EXPECT_EQ(it->second.rect.size.height, 2 * f.rect.size.height) << name;
        EXPECT_EQ(it->second.rotated, f.rotated) << name;
    }
}

// ------------------------------------------------------------------ sounds and files

TEST(SoundTest, EveryListedSoundIsAnMp3InTheSoundFolder) {
    useGameSearchPaths("hd");
    ASSERT_FALSE(manifest().sounds.empty());
    for (auto& name : manifest().sounds) {
        const std::string path = FileUtils::getInstance()->fullPathFor(name + ".mp3");
        // Comparing the whole path also fails when a file of that name in the res folder is found
        // first.
        EXPECT_EQ(path, dataDir() + "/sound/" + name + ".mp3") << name;
        const double seconds = mp3Seconds(readFile(path));
        if (name == "bgm") {
            // A missing or broken file gives -1 seconds, which fails this lower limit as well as
            // the one for effects.
            EXPECT_GE(seconds, 30.0) << "the music loop is too short";
        } else {
            EXPECT_TRUE(seconds > 0.05 && seconds < 3.0) << name << " lasts " << seconds << " s";
        }
    }
}

TEST(FileTest, EveryListedFileExists) {
    // Taken relative to the data folder itself, without the search paths, so the manifest has to
    // give the subfolder too.
    for (auto& f : manifest().files)
        EXPECT_TRUE(fs::is_regular_file(fs::path(dataDir()) / f)) << f;
}

// ------------------------------------------------------------------ string tables

engine::ValueMap stringTable(const char* lang) {
    useGameSearchPaths("hd");
    return FileUtils::getInstance()->readPlist(std::string("localized/") + lang +
                                                         "/string.plist");
}

TEST(StringTableTest, BothLanguagesHoldEveryKeyWithMatchingPlaceholders) {
    const engine::ValueMap en = stringTable("en"), zh = stringTable("zh");
    ASSERT_FALSE(en.empty());
    ASSERT_FALSE(zh.empty());
    // Both tables are walked, because a key that exists in one language alone would go unnoticed
    // from the other side.
    for (auto& [key, v] : en) EXPECT_TRUE(zh.count(key)) << key << " is missing in zh";
    for (auto& [key, v] : zh) EXPECT_TRUE(en.count(key)) << key << " is missing in en";

    // Keys whose text is filled in by printf, with their conversions in the order the values are
    // passed. A translation that swaps or drops one would read the wrong argument. A key not
    // listed here must have none.
    const std::map<std::string, std::vector<std::string>> formats = {
        {"AppShareWord", {"%s"}}, {"GameOverShareWord", {"%s", "%llu"}}};
    for (auto& key : manifest().strings) {
        for (const engine::ValueMap* table : {&en, &zh}) {
            const char* lang = table == &en ? "en" : "zh";
            auto it = table->find(key);
            if (it == table->end()) {
                ADD_FAILURE() << key << " is missing in " << lang;
                continue;
            }
            // Stops the test on a value of another type, since the checks below work on its text.
            ASSERT_EQ(it->second.getType(), engine::Value::Type::STRING) << key << " in " << lang;
            const std::string text = it->second.asString();
            EXPECT_FALSE(text.empty()) << key << " in " << lang;
            auto f = formats.find(key);
            EXPECT_EQ(conversions(text), f == formats.end() ? std::vector<std::string>{} : f->second)
                << key << " in " << lang << ": " << text;
        }
        if (en.count(key) && zh.count(key)) {
            // The same text in both tables is taken as a sign that a translation was forgotten.
            EXPECT_NE(en.at(key).asString(), zh.at(key).asString()) << key << " is not translated";
        }
    }
}

// ------------------------------------------------------------------ scene files

bool isNumber(const char* s) {
    // Accepts the null or empty text of an absent attribute as not a number. The whole text must
    // be read: "12px" stops at p and fails.
    if (!s || !*s) return false;
    char* end = nullptr;
    std::strtod(s, &end);
    return *end == '\0';
}

// The parameter is a bare file name, expected in the res folder.
class SceneFileTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SceneFileTest, ParsesAndEveryFrameAndTargetExists) {
    // Fetched before the search paths are set, because the first call changes them.
    const Atlas& atlas = hdAtlas();
    ASSERT_TRUE(atlas.ok);
    useGameSearchPaths("hd");
    const std::string path = FileUtils::getInstance()->fullPathFor(GetParam());
    ASSERT_EQ(path, dataDir() + "/res/" + GetParam());

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(path.c_str())) << path;
    const pugi::xml_node scene = doc.child("scene");
    ASSERT_TRUE(scene);
    // The defaults decide what a missing attribute means: a scene without a duration gets -1 and
    // fails, while one without fps gets 24 and passes.
    const int duration = scene.attribute("duration").as_int(-1);
    EXPECT_GT(scene.attribute("fps").as_int(24), 0);
    ASSERT_GT(duration, 0);

    std::vector<pugi::xml_node> roots;
    for (auto n : scene.children("node")) roots.push_back(n);
    ASSERT_EQ(roots.size(), 1u) << "one top-level node";

    // Timelines refer to nodes by name, so a name must be unique in the whole file. The set also
    // serves to check the targets further down.
    std::set<std::string> names;
    static const char* numeric[] = {"x", "y", "scaleX", "scaleY", "rotation", "opacity",
                                    "anchorX", "anchorY", "z", "visible", "tag"};
    // Walks the tree with its own stack: each node taken off is checked and its children are put
    // on, until nothing is left.
    std::vector<pugi::xml_node> stack{roots[0]};
    while (!stack.empty()) {
        const pugi::xml_node n = stack.back();
        stack.pop_back();
        const std::string kind = n.name(), name = n.attribute("name").value();
        ASSERT_TRUE(kind == "node" || kind == "sprite") << kind;
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(names.insert(name).second) << name << " is not unique";
        // These attributes may be absent; one that is present has to be a number.
        for (const char* a : numeric)
            if (n.attribute(a)) {
                EXPECT_TRUE(isNumber(n.attribute(a).value())) << name << " " << a;
            }
        if (kind == "sprite") {
            EXPECT_TRUE(atlas.frames.count(n.attribute("frame").value()))
                << name << ": " << n.attribute("frame").value();
        }
        if (n.attribute("colour")) {
            EXPECT_TRUE(isByteTriple(n.attribute("colour").value())) << name;
        }
        for (auto c : n.children()) stack.push_back(c);
    }

    int timelines = 0;
    std::set<std::string> animated;
    for (auto t : scene.children("timeline")) {
        ++timelines;
        const std::string target = t.attribute("target").value(), prop = t.attribute("property").value();
        EXPECT_TRUE(names.count(target)) << "timeline of unknown node " << target;
        // The node and the property together form the key, so one node may have several timelines
        // as long as each drives a different property.
        EXPECT_TRUE(animated.insert(target + "/" + prop).second) << "two timelines for " << target << " " << prop;
        // Starting at -1 lets the first key sit on frame 0. Keys at 0, 10, 10 fail on the third,
        // as each must come later than the one before; a key without a frame attribute reads as -1
        // and fails too.
        int last = -1, keys = 0;
        for (auto k : t.children()) {
            ++keys;
            ASSERT_STREQ(k.name(), "key");
            const int frame = k.attribute("frame").as_int(-1);
            EXPECT_TRUE(frame > last && frame <= duration) << target << " " << prop << " key " << frame;
            last = frame;
            // The property decides where a key keeps its data: x and y for position and scale, a
            // single value for the others.
            if (prop == "position" || prop == "scale") {
                EXPECT_TRUE(isNumber(k.attribute("x").value()) && isNumber(k.attribute("y").value()))
                    << target << " " << prop;
            } else if (prop == "rotation" || prop == "opacity") {
                EXPECT_TRUE(isNumber(k.attribute("value").value())) << target << " " << prop;
            } else if (prop == "visible") {
                const std::string v = k.attribute("value").value();
                EXPECT_TRUE(v == "0" || v == "1") << target;
            } else if (prop == "frame") {
                EXPECT_TRUE(atlas.frames.count(k.attribute("value").value()))
                    << target << ": " << k.attribute("value").value();
            } else {
                ADD_FAILURE() << "unknown property " << prop;
            }
            // Easing may be left out; if given, it must be one of the four names.
            if (k.attribute("ease")) {
                const std::string e = k.attribute("ease").value();
                EXPECT_TRUE(e == "linear" || e == "in" || e == "out" || e == "inout") << e;
            }
        }
        EXPECT_GT(keys, 0) << target << " " << prop;
    }
    EXPECT_GT(timelines, 0) << "a scene file without animation";
}

INSTANTIATE_TEST_SUITE_P(Files, SceneFileTest,
                         ::testing::Values("recycle.csb", "demo-help1.csb", "demo-help2.csb",
                                           "demo-help-bomb.csb"),
                         [](const auto& info) {
                             std::string s = info.param;
                             // Test names may hold just letters, digits and underscores, so
                             // demo-help-bomb.csb becomes demo_help_bomb_csb.
                             std::replace_if(s.begin(), s.end(), [](char c) { return !isalnum(c); }, '_');
                             return s;
                         });

TEST(ParticleFileTest, FireworksHaveEveryEmitterSettingAndAnAtlasSpark) {
    useGameSearchPaths("hd");
    const std::string path = FileUtils::getInstance()->fullPathFor("particle-fireworks.plist");
    ASSERT_EQ(path, dataDir() + "/res/particle-fireworks.plist");
    const engine::ValueMap p = FileUtils::getInstance()->readPlist(path);
    ASSERT_FALSE(p.empty());

    ASSERT_TRUE(p.count("textureFrame"));
    EXPECT_TRUE(hdAtlas().frames.count(p.at("textureFrame").asString()));
    // Asks whether the key exists before reading it, so a missing setting shows up as a failed
    // check and not as an exception from at().
    EXPECT_GT(p.count("maxParticles") ? p.at("maxParticles").asInt() : 0, 0);
    // a finite emitter, since the game-over window removes it when it finishes
    EXPECT_GT(p.count("duration") ? p.at("duration").asDouble() : -1, 0.0);
    for (const char* k : {"emissionRate", "lifespan", "lifespanVariance", "angle", "angleVariance",
                          "speed", "speedVariance", "gravityX", "gravityY", "sourcePositionVarianceX",
                          "sourcePositionVarianceY", "startSize", "startSizeVariance", "finishSize",
                          "finishSizeVariance", "startSpin", "startSpinVariance", "endSpin",
                          "endSpinVariance"}) {
        ASSERT_TRUE(p.count(k)) << k;
        // The stored type is checked, not just the value: a number kept under another type fails
        // here even if it could be converted.
        EXPECT_EQ(p.at(k).getType(), engine::Value::Type::DOUBLE) << k;
    }
    ASSERT_TRUE(p.count("blendAdditive"));
    EXPECT_EQ(p.at("blendAdditive").getType(), engine::Value::Type::BOOLEAN);
    for (const char* k : {"startColor", "startColorVariance", "finishColor", "finishColorVariance"}) {
        ASSERT_TRUE(p.count(k)) << k;
        EXPECT_TRUE(isUnitQuad(p.at(k).asString())) << k << " = " << p.at(k).asString();
    }
}

// ------------------------------------------------------------------ names in the sources

struct Literal {
    std::string text, file;
    // The line on which the literal starts, also for a raw string that runs over several lines.
    int line;
};

// String literals of a C++ source, comments and character literals skipped.
std::vector<Literal> literals(const std::string& src, const std::string& file) {
    std::vector<Literal> out;
    int line = 1;
    // One pass over the text, in which each branch leaves i on the last character it used, because
    // the loop then steps forward by one.
    for (size_t i = 0; i < src.size(); ++i) {
        const char c = src[i];
        if (c == '\n') {
            ++line;
        } else if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
            while (i < src.size() && src[i] != '\n') ++i;
            // Steps back so that the loop meets the newline itself and counts it.
            --i;
        } else if (c == '/' && i + 1 < src.size() && src[i + 1] == '*') {
            for (i += 2; i + 1 < src.size() && !(src[i] == '*' && src[i + 1] == '/'); ++i)
                if (src[i] == '\n') ++line;
            // The inner loop stopped on the closing star; this moves to the slash, which would
            // otherwise be read again as a possible start of a comment.
            ++i;
        } else if (c == 'R' && i + 1 < src.size() && src[i + 1] == '"') {
            const size_t open = src.find('(', i);
            if (open == std::string::npos) break;
            // A raw string ends at its own delimiter: one opened with R"x( runs until )x", and
            // quotes in between belong to the text.
            const std::string close = ")" + src.substr(i + 2, open - i - 2) + "\"";
            const size_t end = src.find(close, open);
            if (end == std::string::npos) break;
            out.push_back({src.substr(open + 1, end - open - 1), file, line});
            // Done after the literal is stored, so that it keeps its starting line while later
            // ones are counted correctly.
            line += int(std::count(src.begin() + long(i), src.begin() + long(end), '\n'));
            i = end + close.size() - 1;
        } else if (c == '\'' && !(i > 0 && std::isxdigit(uint8_t(src[i - 1])))) {
            // A quote after a hexadecimal digit is a digit separator, as in 0x1'000, and does not
            // get here. An escaped character is jumped over, so '\'' does not end too early.
            for (++i; i < src.size() && src[i] != '\''; ++i)
                if (src[i] == '\\') ++i;
        } else if (c == '"') {
            std::string s;
            for (++i; i < src.size() && src[i] != '"'; ++i) {
                // Drops the backslash and keeps the character after it: an escaped quote becomes a
                // plain quote and does not end the literal.
                if (src[i] == '\\' && i + 1 < src.size()) s += src[++i];
                else s += src[i];
            }
            out.push_back({s, file, line});
        }
    }
    return out;
}

bool endsWith(const std::string& s, const std::string& tail) {
    // The sizes are compared first, because the subtraction would wrap around for a text shorter
    // than the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(LiteralScanTest, FindsLiteralsOutsideCommentsAndKeepsTheirLines) {
    const std::string src =
        "// \"no.png\"\nauto a = \"game-cup.png\"; /* \"b.csb\"\n */ char q = '\"';\n"
        "auto r = R\"x(raw \"c.plist\")x\"; int n = 0x1'000; auto e = \"say \\\"hi\\\".png\";\n";
    const auto lits = literals(src, "t.cpp");
    ASSERT_EQ(lits.size(), 3u);
    EXPECT_EQ(lits[0].text, "game-cup.png");
    EXPECT_EQ(lits[0].line, 2);
    EXPECT_EQ(lits[1].text, "raw \"c.plist\"");
    EXPECT_EQ(lits[1].line, 4);
    EXPECT_EQ(lits[2].text, "say \"hi\".png");
}

TEST(SourceNamesTest, EveryPictureSceneSoundAndTextTheCodeNamesExists) {
    const Atlas& atlas = hdAtlas();
    ASSERT_TRUE(atlas.ok);
    // The atlas and string tables are loaded before the search paths are set for the lookups
    // below, since loading them changes the paths.
    const engine::ValueMap en = stringTable("en"), zh = stringTable("zh");
    useGameSearchPaths("hd");
    FileUtils* fu = FileUtils::getInstance();
    const Manifest& m = manifest();

    auto soundExists = [&](const std::string& name) {
        return fs::is_regular_file(fs::path(dataDir()) / "sound" / (name + ".mp3"));
    };
    auto formatKnown = [&](const std::string& kind, const std::string& s) {
        return m.format(kind, s) != nullptr;
    };

    // Gathered over the whole source tree, so one run lists each name that does not resolve.
    std::vector<std::string> problems;
    for (auto& entry : fs::recursive_directory_iterator(VEXEL_SOURCE_DIR "/src")) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        const std::string src = readFile(entry.path());
        const std::string file = fs::relative(entry.path(), VEXEL_SOURCE_DIR).string();
        for (const Literal& lit : literals(src, file)) {
            const std::string& s = lit.text;
            const std::string where = lit.file + ":" + std::to_string(lit.line) + " \"" + s + "\"";
            const bool composed = s.find("%s") != std::string::npos;  // completed by the caller
            // A bare ".png" is four characters long and is a suffix to be joined to something, not
            // a name, so it is skipped.
            if (endsWith(s, ".png") && !composed && s.size() > 4) {
                if (s.find('%') != std::string::npos) {
                    if (!formatKnown("frame", s)) problems.push_back(where + ": format not in the manifest");
                } else if (!atlas.frames.count(s) && fu->fullPathFor(s).empty()) {
                    problems.push_back(where + ": no such frame or picture");
                }
            } else if ((endsWith(s, ".csb") || endsWith(s, ".plist") || endsWith(s, ".ttf")) && !composed &&
                       s[0] != '.' && s.find('%') == std::string::npos) {
                // Reached for complete names alone: a bare extension, which starts with a dot, and
                // a text with a percent sign are left out above.
                if (fu->fullPathFor(s).empty()) problems.push_back(where + ": no such file");
            }
        }
        // sound and text names are bare words, so only their call sites identify them
        for (std::string name : callArguments(src, {"playEffect", "playEffectOneByOne", "preloadEffect",
                                                    "unloadEffect", "playBackgroundMusic",
                                                    "preloadBackgroundMusic"})) {
            // the engine's player takes file names, the game's sound layer bare names
            if (name.rfind("sound/", 0) == 0) name = name.substr(6);
            // Brings both spellings to one form: sound/click.mp3 and click both end up as click,
            // which soundExists turns back into a file name.
            if (endsWith(name, ".mp3")) name.resize(name.size() - 4);
            // A name with a percent sign is a pattern and must match a sound format of the
            // manifest; a plain name must exist as a file.
            if (name.find('%') != std::string::npos ? !formatKnown("sound", name) : !soundExists(name))
                problems.push_back(file + ": sound \"" + name + "\"");
        }
        // A key has to be in both tables; one found in a single language is reported like one
        // found in neither.
        for (const std::string& key : callArguments(src, {"localizedString"}))
            if (!en.count(key) || !zh.count(key)) problems.push_back(file + ": text key \"" + key + "\"");
    }
    EXPECT_TRUE(problems.empty()) << "names the code asks for but the content lacks:\n"
                                  << ::testing::PrintToString(problems);
}

}  // namespace
