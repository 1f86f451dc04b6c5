#pragma once
// Windows and overlays on a plain running scene: the headless engine with the real
// assets and atlas, a fresh writable directory per test (real store files), the
// recording sound player, and a probe beneath everything that counts what reaches it.

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/RecordingAudioPlayer.h"
#include "engine/Types.h"

namespace engine {
class Node;
class Scene;
class Sprite;
}  // namespace engine

class ScreensFixture : public EngineFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // What reached the full-screen listener under everything (it claims every touch
    // offered to it and never swallows).
    struct Probe {
        int began = 0, ended = 0, cancelled = 0;
        int keyPresses = 0, keyReleases = 0;
    };

    // Effect names (no folder, no suffix) started since the last call.
    std::vector<std::string> takeSounds();

    // The world centre of a node's content.
    static engine::Vec2 centreOf(const engine::Node* node);
    // Down and up at a world point, no frame between (as the driver taps).
    void tapAt(const engine::Vec2& p);
    void tapOn(const engine::Node* node) { tapAt(centreOf(node)); }
    // Whether the sprite shows the named atlas frame.
    static bool shows(const engine::Sprite* sprite, const std::string& frame);
    // The direct children of `parent` of class T.
    template <class T>
    static std::vector<T*> childrenOfType(const engine::Node* parent);
    // The first node of class T under root (root included), in tree order.
    template <class T>
    static T* findFirst(engine::Node* root);

    engine::Scene* scene = nullptr;
    Probe probe;
    engine::RecordingAudioPlayer audio;
    std::string dataDir;

private:
    size_t soundsSeen_ = 0;
};

#include "engine/Node.h"

template <class T>
std::vector<T*> ScreensFixture::childrenOfType(const engine::Node* parent) {
    std::vector<T*> out;
    for (engine::Node* child : parent->getChildren())
        if (auto* t = dynamic_cast<T*>(child)) out.push_back(t);
    return out;
}

template <class T>
T* ScreensFixture::findFirst(engine::Node* root) {
    if (auto* t = dynamic_cast<T*>(root)) return t;
    for (engine::Node* child : root->getChildren())
        if (T* hit = findFirst<T>(child)) return hit;
    return nullptr;
}
