#pragma once
// Scene files (*.csb, our own XML text): one node tree of plain nodes and sprites
// by frame name, plus key-frame tracks that animate it.
//
//   <scene fps="24" duration="48">
//     <node name="root" x=".." y=".." scaleX scaleY rotation opacity anchorX anchorY z visible tag>
//       <sprite name="bin" frame="a.png" colour="r,g,b" .../>   (nodes and sprites nest)
//     </node>
//     <timeline target="bin" property="position|scale|rotation|opacity|visible|frame">
//       <key frame="0" x=".." y=".."/>  (position, scale)   <key frame="3" value=".."/> (others)
//       optional ease="linear|in|out|inout" on a key: the stretch that ends there
//     </timeline>
//     <label name="open" frame="0" end="10"/>
//   </scene>
//
// The whole file is checked before anything is built: bad XML, unknown elements or
// attributes, bad or out-of-range numbers, duplicate node names, a track aimed at no
// node, keys out of order or beyond the duration all fail the load (nullptr). A
// sprite frame that is not in the SpriteFrameCache gives an empty sprite.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/Timeline.h"
#include "engine/Types.h"

namespace engine {

class Node;

struct SceneNodeDescription {
    bool sprite = false;
    std::string name;
    std::string frame;  // sprites only
    Vec2 position;
    float scaleX = 1.f;
    float scaleY = 1.f;
    float rotation = 0.f;
    uint8_t opacity = 255;
    bool hasAnchor = false;  // else the kind's default: centre for sprites, (0, 0) for nodes
    Vec2 anchor;
    bool hasColor = false;
    Color3B color;
    int z = 0;
    int tag = -1;
    bool visible = true;
    int parent = -1;  // index into SceneDescription::nodes; -1 for the root
};

struct SceneDescription {
    float fps = 24.f;
    int duration = 0;  // frames
    std::vector<SceneNodeDescription> nodes;  // nodes[0] is the root; parents come first
    std::vector<TimelineTrack> tracks;
    std::vector<TimelineLabel> labels;
};

// Checks and reads scene-file bytes; false (out untouched) for anything damaged. Pure.
bool parseSceneFile(const char* data, size_t size, SceneDescription& out);

class SceneFile {
public:
    // The file is found through FileUtils. nullptr for a missing or damaged file.
    // The node is autoreleased; its root keeps the file's root name.
    static Node* loadNodeTree(const std::string& file);
    // A fresh timeline for the file's tracks (not playing, at frame 0), autoreleased.
    static Timeline* loadTimeline(const std::string& file);

    static Node* loadNodeTree(const SceneDescription& scene);
    static Timeline* loadTimeline(const SceneDescription& scene);
};

}  // namespace engine
