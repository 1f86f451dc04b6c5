/*
 * Turns atlas property lists into named, reference-counted sprite frames. parseAtlas and readFrame
 * check a plist into an AtlasDescription, with Cursor and pair reading its brace-and-number
 * strings; addFromDescription then loads the picture, checks the frames against its real size and
 * only then fills _frames. prefetchAtlas can do the parsing ahead and leave the result in
 * _prefetched, where addAtlas picks it up. _framesByFile remembers which names each plist added,
 * so that removeAtlas can drop them.
 */
#include "engine/SpriteFrameCache.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "engine/FileUtils.h"
#include "engine/FrameLoop.h"
#include "engine/PictureDecoder.h"
#include "engine/TextureCache.h"

namespace engine {

namespace {

// Larger numbers are not a picture of ours; refusing them keeps float sums exact enough.
constexpr float kMaxCoordinate = 65536.f;

// Reads a string from left to right, skipping white space before each token. It holds a reference,
// so the string must outlive it. A failed read does not restore the position, so callers give up
// at the first failure.
class Cursor {
public:
    explicit Cursor(const std::string& s) : _s(s) {}
    // The cast to unsigned char is needed because isspace is undefined for negative values, which
    // bytes above 127 become where char is signed.
    void skipSpace() {
        while (_i < _s.size() && std::isspace(static_cast<unsigned char>(_s[_i]))) ++_i;
    }
    bool expect(char c) {
        skipSpace();
        if (_i < _s.size() && _s[_i] == c) {
            ++_i;
            return true;
        }
        return false;
    }
    // Collects the longest run of characters a decimal number may contain, then requires strtod to
    // use all of it: "1-2" is taken as one token, strtod stops after the 1, and the read fails.
    // The words inf and nan are not collected at all. out changes only on success.
    bool number(float& out) {
        skipSpace();
        size_t start = _i;
        while (_i < _s.size() && (std::isdigit(static_cast<unsigned char>(_s[_i])) || _s[_i] == '-' ||
                                  _s[_i] == '+' || _s[_i] == '.' || _s[_i] == 'e' || _s[_i] == 'E'))
            ++_i;
        if (_i == start) return false;
        std::string token = _s.substr(start, _i - start);
        char* end = nullptr;
        double v = std::strtod(token.c_str(), &end);
        // strtod gives infinity for 1e999, which isfinite turns away. The limit itself, 65536,
        // still passes, with either sign.
        if (end != token.c_str() + token.size() || !std::isfinite(v) || std::fabs(v) > kMaxCoordinate)
            return false;
        out = static_cast<float>(v);
        return true;
    }
    bool atEnd() {
        skipSpace();
        return _i == _s.size();
    }

private:
    const std::string& _s;
    size_t _i = 0;
};

// The chain stops at the first mismatch, by which time a may already be written, so both values
// count only when this returns true.
bool pair(Cursor& c, float& a, float& b) {
    return c.expect('{') && c.number(a) && c.expect(',') && c.number(b) && c.expect('}');
}

const Value* find(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

// Checks one entry of the frames map. "rotated", "offset" and "sourceSize" may be absent and then
// mean false, zero and the rectangle's size, but a present one of the wrong type fails the entry.
// On false, out may be half filled.
bool readFrame(const std::string& name, const Value& v, const Size& textureSize, AtlasFrame& out) {
    if (name.empty() || v.getType() != Value::Type::MAP) return false;
    const ValueMap& m = v.asValueMap();
    out.name = name;

    const Value* frame = find(m, "frame");
    if (!frame || frame->getType() != Value::Type::STRING || !parseRectString(frame->asString(), out.rect))
        return false;
    const Rect& r = out.rect;
    if (r.origin.x < 0.f || r.origin.y < 0.f || r.size.width <= 0.f || r.size.height <= 0.f) return false;

    out.rotated = false;
    if (const Value* rot = find(m, "rotated")) {
        if (rot->getType() != Value::Type::BOOLEAN) return false;
        out.rotated = rot->asBool();
    }
    out.offset = Vec2::ZERO;
    if (const Value* off = find(m, "offset")) {
        if (off->getType() != Value::Type::STRING || !parseVecString(off->asString(), out.offset)) return false;
    }
    out.sourceSize = r.size;
    if (const Value* src = find(m, "sourceSize")) {
        Vec2 s;
        if (src->getType() != Value::Type::STRING || !parseVecString(src->asString(), s) || s.x <= 0.f ||
            s.y <= 0.f)
            return false;
        out.sourceSize = Size(s.x, s.y);
    }
    // The trimmed image must lie inside the original (a pixel of slack for rounding).
    const float left = (out.sourceSize.width - r.size.width) * 0.5f + out.offset.x;
    // The offset runs from centre to centre, hence half the size difference. A 60x40 image in a
    // 100x80 original with offset (10,-5) gets left 20+10=30 and bottom 20-5=15; its far edges, 90
    // and 55, lie inside.
    const float bottom = (out.sourceSize.height - r.size.height) * 0.5f + out.offset.y;
    if (left < -1.f || bottom < -1.f || left + r.size.width > out.sourceSize.width + 1.f ||
        bottom + r.size.height > out.sourceSize.height + 1.f)
        return false;

    // Without a stated size this check is skipped, and the one in addFromDescription against the
    // loaded texture has to catch a frame that sticks out.
    if (textureSize.width > 0.f) {
        // The rectangle keeps the upright size, so a rotated frame has its sides swapped in the
        // texture: 30x50 at (100,0) covers x 100 to 150 and y 0 to 30.
        const float storedW = out.rotated ? r.size.height : r.size.width;
        const float storedH = out.rotated ? r.size.width : r.size.height;
        if (r.origin.x + storedW > textureSize.width || r.origin.y + storedH > textureSize.height) return false;
    }
    return true;
}

SpriteFrameCache* g_instance = nullptr;

}  // namespace

bool parseRectString(const std::string& text, Rect& out) {
    Cursor c(text);
    // Left unset here: they are read only after the whole chain has succeeded. On failure out
    // keeps its old value.
    float x, y, w, h;
    if (!(c.expect('{') && pair(c, x, y) && c.expect(',') && pair(c, w, h) && c.expect('}') && c.atEnd()))
        return false;
    out = Rect(x, y, w, h);
    return true;
}

bool parseVecString(const std::string& text, Vec2& out) {
    Cursor c(text);
    float x, y;
    if (!(pair(c, x, y) && c.atEnd())) return false;
    out = Vec2(x, y);
    return true;
}

// Builds into a local and moves it out at the very end, so one bad frame rejects the whole atlas
// and leaves out untouched. "format" may be absent, but when present it must be the integer 2.
bool parseAtlas(const ValueMap& plist, AtlasDescription& out) {
    AtlasDescription atlas;
    const Value* meta = find(plist, "metadata");
    if (!meta || meta->getType() != Value::Type::MAP) return false;
    const ValueMap& mm = meta->asValueMap();
    if (const Value* format = find(mm, "format")) {
        if (format->getType() != Value::Type::INTEGER || format->asInt() != 2) return false;
    }
    const Value* file = find(mm, "textureFileName");
    // Joined to the atlas's folder: a path of its own or a ".." would read elsewhere.
    if (!file || file->getType() != Value::Type::STRING || !FileUtils::isPlainRelativeName(file->asString()))
        return false;
    atlas.textureFileName = file->asString();
    // Read before the frames, because readFrame measures each of them against this size.
    if (const Value* size = find(mm, "size")) {
        Vec2 s;
        if (size->getType() != Value::Type::STRING || !parseVecString(size->asString(), s) || s.x <= 0.f ||
            s.y <= 0.f)
            return false;
        atlas.textureSize = Size(s.x, s.y);
    }

    const Value* frames = find(plist, "frames");
    if (!frames || frames->getType() != Value::Type::MAP || frames->asValueMap().empty()) return false;
    atlas.frames.reserve(frames->asValueMap().size());
    for (const auto& entry : frames->asValueMap()) {
        AtlasFrame f;
        if (!readFrame(entry.first, entry.second, atlas.textureSize, f)) return false;
        atlas.frames.push_back(std::move(f));
    }
    out = std::move(atlas);
    return true;
}

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!g_instance) g_instance = new SpriteFrameCache();
    return g_instance;
}

// The destructor releases the cache's references; the next getInstance starts with an empty cache.
void SpriteFrameCache::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

SpriteFrameCache::~SpriteFrameCache() { removeAllFrames(); }

bool SpriteFrameCache::addAtlas(const std::string& plist) {
    FileUtils* fu = FileUtils::getInstance();
    const std::string path = fu->fullPathFor(plist);
    if (path.empty()) return false;
    AtlasDescription atlas;
    // Read once at launch: the prefetch already did.
    auto ahead = _prefetched.find(path);
    if (ahead != _prefetched.end()) {
        atlas = std::move(ahead->second);
        // Taken out before the picture is loaded, so if that load fails, a second addAtlas reads
        // the plist again.
        _prefetched.erase(ahead);
    } else if (!parseAtlas(fu->readPlist(path), atlas)) {
        return false;
    }
    // The slash stays with the folder: "ui/a.plist" gives "ui/", and a path without a slash gives
    // an empty folder.
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::vector<std::string> names;
    if (!addFromDescription(atlas, folder + atlas.textureFileName, &names)) return false;
    // Keyed by the name as passed in, unlike _prefetched, which uses the full path. Adding the
    // same plist twice lists its names twice; removeAtlas then finds the second copy gone and
    // skips it.
    auto& list = _framesByFile[plist];
    list.insert(list.end(), names.begin(), names.end());
    return true;
}

void SpriteFrameCache::prefetchAtlas(const std::string& plist) {
    if (!PictureDecoder::current()) return;  // nobody decodes ahead: not worth reading the plist twice
    FileUtils* fu = FileUtils::getInstance();
    const std::string path = fu->fullPathFor(plist);
    if (path.empty()) return;
    AtlasDescription atlas;
    if (!parseAtlas(fu->readPlist(path), atlas)) return;
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    FrameLoop::getInstance()->getTextureCache()->prefetchTexture(folder + atlas.textureFileName);
    // Must follow the prefetchTexture call, since the move empties the atlas whose picture name
    // that call needs.
    _prefetched[path] = std::move(atlas);
}

size_t SpriteFrameCache::prefetchedPixelBytes() const {
    size_t bytes = 0;
    for (const auto& entry : _prefetched)
        bytes += static_cast<size_t>(entry.second.textureSize.width) * static_cast<size_t>(entry.second.textureSize.height) * 4;
    return bytes;
}

bool SpriteFrameCache::addAtlasData(const char* data, size_t size, const std::string& texturePath) {
    if (!data) return false;
    AtlasDescription atlas;
    if (!parseAtlas(FileUtils::parsePlist(data, size), atlas)) return false;
    // With no name list, nothing goes into _framesByFile, so isAtlasLoaded does not report these
    // frames.
    return addFromDescription(atlas, texturePath, nullptr);
}

// Works in three passes: check all rectangles, make all frames, then add them. Nothing enters
// _frames before the last pass, which has no failure exit, so a false return leaves the cache's
// frames as they were.
bool SpriteFrameCache::addFromDescription(const AtlasDescription& atlas, const std::string& texturePath,
                                          std::vector<std::string>* names) {
    Texture* texture = FrameLoop::getInstance()->getTextureCache()->loadTexture(texturePath, atlas.textureSize);
    if (!texture) return false;
    // The picture decides in the end: frames must fit the pixels it really has.
    const float tw = static_cast<float>(texture->getPixelWidth());
    const float th = static_cast<float>(texture->getPixelHeight());
    for (const AtlasFrame& f : atlas.frames) {
        const float w = f.rotated ? f.rect.size.height : f.rect.size.width;
        const float h = f.rotated ? f.rect.size.width : f.rect.size.height;
        if (f.rect.origin.x + w > tw || f.rect.origin.y + h > th) return false;
    }
    // Holds borrowed pointers: the frames are autoreleased, and addFrame must retain them before
    // the pool drains.
    std::vector<SpriteFrame*> made;
    made.reserve(atlas.frames.size());
    for (const AtlasFrame& f : atlas.frames) {
        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, f.rect, f.rotated, f.offset, f.sourceSize);
        if (!frame) return false;  // autoreleased ones already made go with the pool
        made.push_back(frame);
    }
    for (size_t i = 0; i < made.size(); ++i) {
        addFrame(made[i], atlas.frames[i].name);
        if (names) names->push_back(atlas.frames[i].name);
    }
    return true;
}

void SpriteFrameCache::addFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Retained before the old frame is released: when the same frame is added again under its own
    // name, releasing first could destroy it.
    frame->retain();
    auto it = _frames.find(name);
    if (it != _frames.end()) {
        it->second->release();
        it->second = frame;
    } else {
        _frames.emplace(name, frame);
    }
}

SpriteFrame* SpriteFrameCache::findFrame(const std::string& name) const {
    auto it = _frames.find(name);
    return it == _frames.end() ? nullptr : it->second;
}

bool SpriteFrameCache::isAtlasLoaded(const std::string& plist) const {
    return _framesByFile.count(plist) != 0;
}

// Goes by name alone, whichever atlas put the present frame there.
void SpriteFrameCache::removeAtlas(const std::string& plist) {
    auto it = _framesByFile.find(plist);
    if (it == _framesByFile.end()) return;
    for (const std::string& name : it->second) removeFrame(name);
    _framesByFile.erase(it);
}

// Gives up just the cache's reference; a frame retained elsewhere lives on. An unknown name is
// ignored, which removeAtlas relies on.
void SpriteFrameCache::removeFrame(const std::string& name) {
    auto it = _frames.find(name);
    if (it == _frames.end()) return;
    it->second->release();
    _frames.erase(it);
}

void SpriteFrameCache::removeAllFrames() {
    for (auto& f : _frames) f.second->release();
    _frames.clear();
    _framesByFile.clear();
    // Plists read ahead are dropped too, so a later addAtlas parses its file afresh.
    _prefetched.clear();
}

}  // namespace engine
