#pragma once
// Named sprite frames loaded from atlas property lists ("texture.plist"), whose
// picture is looked up beside the plist. Loading validates the whole file before
// adding anything: a damaged atlas adds no frame at all.

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/SpriteFrame.h"
#include "engine/Value.h"

namespace engine {

// One frame entry of an atlas, as read (pixels).
struct AtlasFrame {
    std::string name;
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size sourceSize;
};

struct AtlasDescription {
    std::string textureFileName;
    Size textureSize;  // ZERO when the file does not say
    std::vector<AtlasFrame> frames;
};

// Reads a parsed atlas plist; false when anything required is missing or malformed
// (no frames dict, a frame without a valid rectangle, no picture name or one that is
// not a plain relative name, a frame outside the stated picture size). Pure: no file access.
bool parseAtlas(const ValueMap& plist, AtlasDescription& out);
// "{{x,y},{w,h}}" and "{x,y}"; false for anything else (extra text, non-finite numbers).
bool parseRectString(const std::string& text, Rect& out);
bool parseVecString(const std::string& text, Vec2& out);

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // The plist is found through FileUtils; its picture is taken from the plist's folder.
    // False (and nothing added) for a missing or damaged plist or a missing picture.
    // Frames whose names are already present are replaced.
    bool addAtlas(const std::string& plist);
    // Starts decoding the plist's picture ahead of addAtlas (see
    // TextureCache::prefetchTexture) and keeps the plist as read for it; adds nothing. A
    // damaged plist is left to that call.
    void prefetchAtlas(const std::string& plist);
    // The RGBA bytes the pictures of the atlases prefetched and not yet added will take,
    // by the sizes their plists state.
    size_t prefetchedPixelBytes() const;
    // The same from plist bytes, with the picture given as a full path.
    bool addAtlasData(const char* data, size_t size, const std::string& texturePath);
    void addFrame(SpriteFrame* frame, const std::string& name);

    // nullptr when missing. The cache keeps its own reference.
    SpriteFrame* findFrame(const std::string& name) const;
    bool isAtlasLoaded(const std::string& plist) const;

    // Drops the frames a plist added (by its name as passed in).
    void removeAtlas(const std::string& plist);
    void removeAllFrames();
    size_t size() const { return _frames.size(); }

private:
    void removeFrame(const std::string& name);
    SpriteFrameCache() = default;
    ~SpriteFrameCache();
    bool addFromDescription(const AtlasDescription& atlas, const std::string& texturePath,
                            std::vector<std::string>* names);

    std::unordered_map<std::string, SpriteFrame*> _frames;
    std::unordered_map<std::string, std::vector<std::string>> _framesByFile;
    // Plists read by prefetchAtlas, by full path, until addAtlas takes them.
    std::unordered_map<std::string, AtlasDescription> _prefetched;
};

}  // namespace engine
