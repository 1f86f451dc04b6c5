/*
 * Turns scene XML into a plain description, then builds a node tree or a timeline from such a
 * description. parseSceneFile() runs the Parser on a scratch description and hands it over only on
 * success; the loaders that take a file name go through loadFile() first. The Parser reads the
 * node tree before timelines and labels, because a track is checked against the names gathered
 * from the nodes. The first fault returns false up through all the calls and ends the parse.
 */
#include "engine/SceneFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <set>
#include <unordered_map>
#include <utility>

#include <pugixml.hpp>

#include "engine/FileUtils.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

namespace engine {

namespace {

// Far beyond any real scene; they keep hostile files from costing much.
constexpr int kMaxDepth = 64;
constexpr size_t kMaxNodes = 4096;
// Counted over the whole file, not for each timeline.
constexpr size_t kMaxKeys = 65536;
constexpr int kMaxDuration = 1000000;
constexpr float kMaxFps = 1000.f;
// Compared with the absolute value in parseFloat(): -1000000 passes, 1000001 fails.
constexpr float kMaxMagnitude = 1e6f;

// from_chars ignores the locale and skips no leading blanks, and the r.ptr test demands that the
// whole text was used. So 1.5 passes, while 1.5px, a leading blank and an empty text fail. out
// changes only on success.
bool parseFloat(const char* text, float& out) {
    const char* end = text + std::strlen(text);
    float v = 0.f;
    auto r = std::from_chars(text, end, v);
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v) || std::fabs(v) > kMaxMagnitude) return false;
    out = v;
    return true;
}

// Both bounds are inclusive. A number too big for int is reported through r.ec, so it fails
// instead of wrapping around.
bool parseInt(const char* text, int lo, int hi, int& out) {
    const char* end = text + std::strlen(text);
    int v = 0;
    auto r = std::from_chars(text, end, v);
    if (r.ec != std::errc() || r.ptr != end || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool parseBool(const char* text, bool& out) {
    if (!std::strcmp(text, "1") || !std::strcmp(text, "true")) {
        out = true;
        return true;
    }
    if (!std::strcmp(text, "0") || !std::strcmp(text, "false")) {
        out = false;
        return true;
    }
    return false;
}

// Takes exactly three whole numbers joined by single commas, with no blanks: 255,128,0 passes; 1,2
// and 1,2,3,4 fail.
bool parseColor(const char* text, Color3B& out) {
    int c[3];
    const char* p = text;
    const char* end = text + std::strlen(text);
    for (int i = 0; i < 3; ++i) {
        auto r = std::from_chars(p, end, c[i]);
        // r.ec has to be tested first: after a failed read c[i] is still unset.
        if (r.ec != std::errc() || c[i] < 0 || c[i] > 255) return false;
        p = r.ptr;
        if (i < 2) {
            if (p == end || *p != ',') return false;
            ++p;
        }
    }
    if (p != end) return false;
    out = Color3B(static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]), static_cast<uint8_t>(c[2]));
    return true;
}

// No text content anywhere: only elements (comments and declarations are not kept).
bool onlyElements(const pugi::xml_node& n) {
    // Looks at direct children only; node() and timeline() repeat the check for their own
    // elements.
    for (pugi::xml_node c : n.children())
        if (c.type() != pugi::node_element) return false;
    return true;
}

// Good for one file only: the name sets, the key count and _out build up from call to call. A
// failed scene() leaves _out half filled, so the caller must pass a description it can throw away.
class Parser {
public:
    explicit Parser(SceneDescription& out) : _out(out) {}

    // Goes through the children twice: first to find the one root and refuse unknown elements,
    // then for timelines and labels. That way a timeline may stand before the node it targets.
    bool scene(const pugi::xml_node& root) {
        if (std::strcmp(root.name(), "scene") != 0 || !onlyElements(root)) return false;
        bool hasDuration = false;
        for (pugi::xml_attribute a : root.attributes()) {
            const char* n = a.name();
            if (!std::strcmp(n, "fps")) {
                // The range is above 0, up to and including kMaxFps.
                if (!parseFloat(a.value(), _out.fps) || !(_out.fps > 0.f) || _out.fps > kMaxFps) return false;
            } else if (!std::strcmp(n, "duration")) {
                if (!parseInt(a.value(), 0, kMaxDuration, _out.duration)) return false;
                hasDuration = true;
            } else {
                return false;
            }
        }
        pugi::xml_node tree;
        for (pugi::xml_node c : root.children()) {
            const char* n = c.name();
            if (!std::strcmp(n, "node") || !std::strcmp(n, "sprite")) {
                if (tree) return false;  // exactly one root
                tree = c;
            } else if (std::strcmp(n, "timeline") != 0 && std::strcmp(n, "label") != 0) {
                return false;
            }
        }
        // Parent -1 marks the root; its depth counts as 0.
        if (!tree || !node(tree, -1, 0)) return false;
        int lastFrame = 0;
        for (pugi::xml_node c : root.children()) {
            if (!std::strcmp(c.name(), "timeline")) {
                if (!timeline(c)) return false;
                // timeline() has just added a track with at least one key, and key frames strictly
                // rise, so the last key holds the track's highest frame.
                lastFrame = std::max(lastFrame, _out.tracks.back().keys.back().frame);
            } else if (!std::strcmp(c.name(), "label")) {
                if (!label(c)) return false;
                lastFrame = std::max(lastFrame, _out.labels.back().end);
            }
        }
        // Without a duration attribute the scene lasts until its latest key or label end. With
        // keys up to frame 30 and a label ending at 40 that is 40; a given duration of 35 would
        // fail the load instead.
        if (!hasDuration) _out.duration = lastFrame;
        return lastFrame <= _out.duration;
    }

private:
    // Adds the element before its children, so a parent's index is below those of its children;
    // loadNodeTree() depends on that order. Depth starts at 0, so 64 nested levels pass and the
    // 65th fails.
    bool node(const pugi::xml_node& e, int parent, int depth) {
        if (depth >= kMaxDepth || _out.nodes.size() >= kMaxNodes || !onlyElements(e)) return false;
        SceneNodeDescription d;
        d.sprite = !std::strcmp(e.name(), "sprite");
        d.parent = parent;
        bool hasAnchorX = false, hasAnchorY = false;
        for (pugi::xml_attribute a : e.attributes()) {
            const char* n = a.name();
            const char* v = a.value();
            bool ok = true;
            if (!std::strcmp(n, "name")) {
                d.name = v;
                // insert().second is false for a name already taken. A node without a name must
                // leave the attribute out, since an empty one fails.
                ok = !d.name.empty() && _names.insert(d.name).second;
            } else if (!std::strcmp(n, "x")) {
                ok = parseFloat(v, d.position.x);
            } else if (!std::strcmp(n, "y")) {
                ok = parseFloat(v, d.position.y);
            } else if (!std::strcmp(n, "scaleX")) {
                ok = parseFloat(v, d.scaleX);
            } else if (!std::strcmp(n, "scaleY")) {
                ok = parseFloat(v, d.scaleY);
            } else if (!std::strcmp(n, "rotation")) {
                ok = parseFloat(v, d.rotation);
            } else if (!std::strcmp(n, "opacity")) {
                float o = 0.f;
                ok = parseFloat(v, o) && o >= 0.f && o <= 255.f;
                // Rounds to the nearest step, so 127.5 becomes 128. A value out of range is
                // converted too, but the ok test below then drops the whole description.
                d.opacity = static_cast<uint8_t>(std::lround(o));
            } else if (!std::strcmp(n, "anchorX")) {
                ok = parseFloat(v, d.anchor.x);
                hasAnchorX = true;
            } else if (!std::strcmp(n, "anchorY")) {
                ok = parseFloat(v, d.anchor.y);
                hasAnchorY = true;
            } else if (!std::strcmp(n, "z")) {
                ok = parseInt(v, -1000000, 1000000, d.z);
            } else if (!std::strcmp(n, "tag")) {
                ok = parseInt(v, -1, 1 << 30, d.tag);
            } else if (!std::strcmp(n, "visible")) {
                ok = parseBool(v, d.visible);
            } else if (d.sprite && !std::strcmp(n, "frame")) {
                // Not checked against the frame cache here, so parsing needs no loaded pictures.
                d.frame = v;
            } else if (d.sprite && (!std::strcmp(n, "colour") || !std::strcmp(n, "color"))) {
                ok = parseColor(v, d.color);
                d.hasColor = true;
            } else {
                ok = false;
            }
            if (!ok) return false;
        }
        // When one axis is given, the other takes the default of its kind: a sprite with anchorX 0
        // gets (0, 0.5), a plain node with anchorY 1 gets (0, 1). With neither, hasAnchor stays
        // false and the node keeps the anchor it was created with.
        if (hasAnchorX || hasAnchorY) {
            if (!hasAnchorX) d.anchor.x = d.sprite ? 0.5f : 0.f;
            if (!hasAnchorY) d.anchor.y = d.sprite ? 0.5f : 0.f;
            d.hasAnchor = true;
        }
        const int index = static_cast<int>(_out.nodes.size());
        // Must come before the move below, which leaves d.name unspecified. Unnamed nodes are not
        // entered, so no timeline can target them.
        if (!d.name.empty()) _sprites[d.name] = d.sprite;
        _out.nodes.push_back(std::move(d));
        for (pugi::xml_node c : e.children()) {
            if (std::strcmp(c.name(), "node") != 0 && std::strcmp(c.name(), "sprite") != 0) return false;
            if (!node(c, index, depth + 1)) return false;
        }
        return true;
    }

    // Reads the attributes before the keys, because key() needs the property to know which
    // attributes a key may have. A track without keys is refused, so scene() can rely on
    // keys.back().
    bool timeline(const pugi::xml_node& e) {
        if (!onlyElements(e)) return false;
        TimelineTrack t;
        bool hasTarget = false, hasProperty = false;
        for (pugi::xml_attribute a : e.attributes()) {
            const char* n = a.name();
            const char* v = a.value();
            if (!std::strcmp(n, "target")) {
                t.target = v;
                hasTarget = true;
            } else if (!std::strcmp(n, "property")) {
                static const std::pair<const char*, TimelineProperty> kProps[] = {
                    {"position", TimelineProperty::Position}, {"scale", TimelineProperty::Scale},
                    {"rotation", TimelineProperty::Rotation}, {"opacity", TimelineProperty::Opacity},
                    {"visible", TimelineProperty::Visible},   {"frame", TimelineProperty::Frame}};
                auto it = std::find_if(std::begin(kProps), std::end(kProps),
                                       [&](const auto& p) { return !std::strcmp(p.first, v); });
                if (it == std::end(kProps)) return false;
                t.property = it->second;
                hasProperty = true;
            } else {
                return false;
            }
        }
        if (!hasTarget || !hasProperty) return false;
        auto target = _sprites.find(t.target);
        if (target == _sprites.end()) return false;
        // Plain nodes have no picture to swap, so a frame track needs a sprite as its target.
        if (t.property == TimelineProperty::Frame && !target->second) return false;
        // One track for each pair of target and property: a second rotation track on the same node
        // fails, while rotation beside scale passes.
        if (!_tracks.insert({t.target, static_cast<int>(t.property)}).second) return false;
        for (pugi::xml_node k : e.children()) {
            // _keys is not reset between timelines; the 65537th key of the file fails.
            if (std::strcmp(k.name(), "key") != 0 || ++_keys > kMaxKeys) return false;
            TimelineKey key;
            // The local variable hides the method of the same name, hence this->.
            if (!this->key(k, t.property, key)) return false;
            // Frames must strictly rise: 0, 5, 9 passes, while 0, 5, 5 and 0, 5, 3 fail.
            if (!t.keys.empty() && key.frame <= t.keys.back().frame) return false;
            t.keys.push_back(std::move(key));
        }
        if (t.keys.empty()) return false;
        _out.tracks.push_back(std::move(t));
        return true;
    }

    // Position and scale keys need x and y, the other properties need value. A number ends up in
    // key.x, a frame name in key.text. An attribute of the wrong kind matches no branch and
    // reaches the last else, so x on a rotation key fails.
    bool key(const pugi::xml_node& e, TimelineProperty property, TimelineKey& key) {
        const bool pair = property == TimelineProperty::Position || property == TimelineProperty::Scale;
        bool hasFrame = false, hasX = false, hasY = false, hasValue = false;
        for (pugi::xml_attribute a : e.attributes()) {
            const char* n = a.name();
            const char* v = a.value();
            bool ok = true;
            if (!std::strcmp(n, "frame")) {
                ok = !hasFrame && parseInt(v, 0, kMaxDuration, key.frame);
                hasFrame = true;
            } else if (pair && !std::strcmp(n, "x")) {
                ok = parseFloat(v, key.x);
                hasX = true;
            } else if (pair && !std::strcmp(n, "y")) {
                ok = parseFloat(v, key.y);
                hasY = true;
            } else if (!pair && !std::strcmp(n, "value")) {
                hasValue = true;
                switch (property) {
                    case TimelineProperty::Rotation: ok = parseFloat(v, key.x); break;
                    case TimelineProperty::Opacity: ok = parseFloat(v, key.x) && key.x >= 0.f && key.x <= 255.f; break;
                    case TimelineProperty::Visible: {
                        bool b = false;
                        ok = parseBool(v, b);
                        // Visibility shares the numeric field: 1 for shown, 0 for hidden.
                        key.x = b ? 1.f : 0.f;
                        break;
                    }
                    // Only Frame gets here, since position and scale never enter the value branch.
                    default:
                        key.text = v;
                        ok = !key.text.empty();
                        break;
                }
            } else if (!std::strcmp(n, "ease")) {
                static const std::pair<const char*, TimelineEase> kEases[] = {
                    {"linear", TimelineEase::Linear}, {"in", TimelineEase::In},
                    {"out", TimelineEase::Out},       {"inout", TimelineEase::InOut}};
                auto it = std::find_if(std::begin(kEases), std::end(kEases),
                                       [&](const auto& p) { return !std::strcmp(p.first, v); });
                ok = it != std::end(kEases);
                // Without an ease attribute the key keeps the default of TimelineKey.
                if (ok) key.ease = it->second;
            } else {
                ok = false;
            }
            if (!ok) return false;
        }
        return hasFrame && (pair ? hasX && hasY : hasValue);
    }

    // All three attributes are required and children are refused. end may equal frame, which gives
    // a label of a single frame. Label names are unique among themselves but may match a node's
    // name, as the two sets are separate.
    bool label(const pugi::xml_node& e) {
        if (e.first_child()) return false;
        TimelineLabel l;
        bool hasName = false, hasStart = false, hasEnd = false;
        for (pugi::xml_attribute a : e.attributes()) {
            const char* n = a.name();
            bool ok = true;
            if (!std::strcmp(n, "name")) {
                l.name = a.value();
                ok = !l.name.empty() && _labels.insert(l.name).second;
                hasName = true;
            } else if (!std::strcmp(n, "frame")) {
                ok = parseInt(a.value(), 0, kMaxDuration, l.start);
                hasStart = true;
            } else if (!std::strcmp(n, "end")) {
                ok = parseInt(a.value(), 0, kMaxDuration, l.end);
                hasEnd = true;
            } else {
                ok = false;
            }
            if (!ok) return false;
        }
        if (!hasName || !hasStart || !hasEnd || l.end < l.start) return false;
        _out.labels.push_back(std::move(l));
        return true;
    }

    SceneDescription& _out;
    std::set<std::string> _names;
    std::set<std::string> _labels;
    std::unordered_map<std::string, bool> _sprites;  // node name -> is a sprite
    // Target name and property number of the tracks read so far.
    std::set<std::pair<std::string, int>> _tracks;
    size_t _keys = 0;
};

// False for a missing, empty or damaged file alike; out then keeps its old value. data must
// outlive the parse, which gets only a pointer into it.
bool loadFile(const std::string& file, SceneDescription& out) {
    if (file.empty()) return false;
    const Data data = FileUtils::getInstance()->readData(file);
    if (data.empty()) return false;
    return parseSceneFile(reinterpret_cast<const char*>(data.data()), data.size(), out);
}

}  // namespace

bool parseSceneFile(const char* data, size_t size, SceneDescription& out) {
    if (!data || size == 0) return false;
    pugi::xml_document doc;
    // The encoding is fixed instead of being guessed from the bytes. parse_default drops text made
    // only of blanks, so indentation passes onlyElements().
    if (!doc.load_buffer(data, size, pugi::parse_default, pugi::encoding_utf8)) return false;
    if (!onlyElements(doc)) return false;
    pugi::xml_node root = doc.first_child();
    // pugixml accepts several top-level elements, so a second one has to be refused here.
    if (!root || root.next_sibling()) return false;
    // Takes whatever a failed parse leaves behind, so that out stays untouched.
    SceneDescription parsed;
    if (!Parser(parsed).scene(root)) return false;
    out = std::move(parsed);
    return true;
}

// Reads and parses the file anew on each call. Code that needs both the tree and the timeline can
// parse once and use the overloads that take a description.
Node* SceneFile::loadNodeTree(const std::string& file) {
    SceneDescription scene;
    return loadFile(file, scene) ? loadNodeTree(scene) : nullptr;
}

Timeline* SceneFile::loadTimeline(const std::string& file) {
    SceneDescription scene;
    return loadFile(file, scene) ? loadTimeline(scene) : nullptr;
}

// made runs parallel to scene.nodes, so a parent index fits both lists.
Node* SceneFile::loadNodeTree(const SceneDescription& scene) {
    if (scene.nodes.empty()) return nullptr;
    std::vector<Node*> made;
    made.reserve(scene.nodes.size());
    for (const SceneNodeDescription& d : scene.nodes) {
        // A parent must come earlier in the list: for the entry at index 3, parents up to 2 pass,
        // while 3 or more gives nullptr. Parsed files already keep this order; a description
        // filled in by other code may not.
        if (d.parent >= static_cast<int>(made.size())) return nullptr;
        Node* n = nullptr;
        if (d.sprite) {
            // An empty sprite results either from a missing frame name or from
            // createWithFrameName() returning nullptr.
            Sprite* s = d.frame.empty() ? nullptr : Sprite::createWithFrameName(d.frame);
            n = s ? s : Sprite::create();
        } else {
            n = Node::create();
        }
        if (!n) return nullptr;
        n->setName(d.name);
        n->setPosition(d.position);
        n->setScale(d.scaleX, d.scaleY);
        n->setRotation(d.rotation);
        n->setOpacity(d.opacity);
        if (d.hasAnchor) n->setAnchorPoint(d.anchor);
        if (d.hasColor) n->setColor(d.color);
        n->setVisible(d.visible);
        n->setTag(d.tag);
        // The z order goes in with addChild(); the root has no parent yet, so it stores its own.
        if (d.parent >= 0) made[static_cast<size_t>(d.parent)]->addChild(n, d.z);
        else n->setLocalZOrder(d.z);
        made.push_back(n);
    }
    return made.front();
}

// Tracks name their targets as text, so no node tree has to exist yet.
Timeline* SceneFile::loadTimeline(const SceneDescription& scene) {
    return Timeline::create(scene.fps, scene.duration, scene.tracks, scene.labels);
}

}  // namespace engine
