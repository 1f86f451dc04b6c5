#include "driver/SceneView.h"

#include "driver/DemoScene.h"
#include "driver/Json.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace driver {
namespace {

using engine::Node;
using engine::Vec2;

Vec2 worldCentre(const Node* node) {
    const engine::Size& s = node->getContentSize();
    return node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}

Node* findNamed(Node* root, const std::string& name) {
    if (!root || !root->isVisible()) return nullptr;
    if (root->getName() == name) return root;
    for (Node* child : root->getChildren())
        if (Node* hit = findNamed(child, name)) return hit;
    return nullptr;
}

}  // namespace

bool isShown(const Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

std::string sceneClassName(engine::Scene* scene) {
    if (!scene) return "";
    if (dynamic_cast<DemoScene*>(scene)) return "DemoScene";
    return "Scene";
}

std::vector<Node*> windowNodes(engine::Scene*) { return {}; }

std::string windowClassName(Node*) { return "Node"; }

bool findButton(engine::Scene* scene, const std::string& name, Vec2* centre, std::string* error) {
    std::vector<Node*> screens = windowNodes(scene);
    screens.insert(screens.begin(), scene);
    for (auto it = screens.rbegin(); it != screens.rend(); ++it) {
        if (Node* hit = findNamed(*it, name)) {
            if (!isShown(hit)) continue;
            *centre = worldCentre(hit);
            return true;
        }
    }
    *error = "no button \"" + name + "\" is on screen";
    return false;
}

void writeSceneFields(JsonWriter& json, engine::Scene* scene) {
    if (auto* demo = dynamic_cast<DemoScene*>(scene)) {
        const DemoScene::Counts& c = demo->counts();
        json.key("demo").beginObject();
        json.key("frontTaps").value(c.frontTaps);
        json.key("backTaps").value(c.backTaps);
        json.key("moves").value(c.moves);
        json.key("cancels").value(c.cancels);
        json.key("backKeys").value(c.backKeys);
        json.key("backgrounds").value(c.backgrounds);
        json.endObject();
    }
}

std::vector<std::string> topmostLabels(engine::Scene*) { return {}; }

bool tileCentre(engine::Scene*, int, Vec2*, std::string* error) {
    *error = "the running scene has no board";
    return false;
}

bool trayCentre(engine::Scene*, Vec2*, std::string* error) {
    *error = "the running scene has no tray";
    return false;
}

bool placeDrag(engine::Scene*, const std::vector<int>&, Vec2*, Vec2*, std::string* error) {
    *error = "the running scene has no tray";
    return false;
}

}  // namespace driver
