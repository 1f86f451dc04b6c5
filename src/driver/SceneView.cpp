#include "driver/SceneView.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include "board/BlockSprite.h"
#include "board/GameScene.h"
#include "driver/DemoScene.h"
#include "driver/Json.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Node.h"
#include "engine/PageView.h"
#include "engine/Scene.h"
#include "screens/Toast.h"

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

// How the tile nodes and the cells agree, for tests that watch the board's integrity:
// tiles on the board layer, cells holding one, whether no tile sits in two cells, and
// whether every cell's tile is on the board layer at the cell's centre with its number.
void writeTileCheck(JsonWriter& json, GameScene* game) {
    int onBoard = 0;
    if (engine::Layer* layer = game->getBoardLayer())
        for (Node* child : layer->getChildren())
            if (dynamic_cast<BlockSprite*>(child)) ++onBoard;
    int inCells = 0;
    bool distinct = true, placed = true;
    const auto& blocks = game->getBlocks();
    const auto numbers = game->boardNumbers();
    for (size_t i = 0; i < blocks.size(); ++i) {
        BlockSprite* tile = blocks[i].tile;
        if (!tile) continue;
        ++inCells;
        for (size_t k = i + 1; k < blocks.size(); ++k)
            if (blocks[k].tile == tile) distinct = false;
        Vec2 d = tile->getPosition() - blocks[i].position;
        if (tile->getParent() != game->getBoardLayer() || std::fabs(d.x) > 0.01f || std::fabs(d.y) > 0.01f ||
            (i < numbers.size() && numbers[i] != tile->getNum()))
            placed = false;
    }
    json.key("boardTiles").beginObject();
    json.key("onBoard").value(onBoard);
    json.key("inCells").value(inCells);
    json.key("distinct").value(distinct);
    json.key("placed").value(placed);
    json.endObject();
}

}  // namespace

std::string className(const Node* node) {
    if (!node) return "";
    const char* mangled = typeid(*node).name();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && plain ? plain : mangled;
    std::free(plain);
    size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

bool isShown(const Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

std::string sceneClassName(engine::Scene* scene) { return className(scene); }

namespace {

// Windows and overlays: the game's popups (every "...Layer" class of the game; the
// engine's own layers are plain containers), toasts and hints.
bool isWindowClass(const Node* node) {
    const char* mangled = typeid(*node).name();
    std::string name = className(node);
    if (name == "Toast" || name == "Hint") return true;
    bool engineClass = std::string(mangled).find("6engine") != std::string::npos;
    return !engineClass && name.size() > 5 && name.compare(name.size() - 5, 5, "Layer") == 0;
}

void collectWindows(Node* node, std::vector<Node*>& out) {
    for (Node* child : node->getChildren()) {
        if (!child->isVisible()) continue;
        if (isWindowClass(child)) out.push_back(child);
        collectWindows(child, out);
    }
}

void collectLabels(Node* node, std::vector<std::string>& out) {
    if (!node->isVisible()) return;
    if (auto* label = dynamic_cast<engine::Label*>(node)) out.push_back(label->getString());
    // A paging view shows its current page only; the others lie outside its clip.
    if (auto* pages = dynamic_cast<engine::PageView*>(node)) {
        if (Node* page = pages->getPage(pages->getCurrentPageIndex())) collectLabels(page, out);
        return;
    }
    for (Node* child : node->getChildren()) collectLabels(child, out);
}

}  // namespace

std::vector<Node*> windowNodes(engine::Scene* scene) {
    std::vector<Node*> out;
    if (scene) collectWindows(scene, out);
    return out;
}

std::string windowClassName(Node* window) { return className(window); }

bool findButton(engine::Scene* scene, const std::string& name, Vec2* centre, std::string* error) {
    // A toast is dismissed by a tap anywhere; its bar is where a player would tap.
    if (name == "toast") {
        std::vector<Node*> windows = windowNodes(scene);
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            if (auto* toast = dynamic_cast<Toast*>(*it)) {
                *centre = worldCentre(toast->getBar());
                return true;
            }
        *error = "no toast is on screen";
        return false;
    }
    std::vector<Node*> screens = windowNodes(scene);
    screens.insert(screens.begin(), scene);
    for (auto it = screens.rbegin(); it != screens.rend(); ++it) {
        Node* hit = nullptr;
        if (auto* game = dynamic_cast<GameScene*>(*it)) hit = game->getButton(name);
        if (!hit) hit = findNamed(*it, name);
        if (hit) {
            if (!isShown(hit)) continue;
            *centre = worldCentre(hit);
            return true;
        }
    }
    *error = "no button \"" + name + "\" is on screen";
    return false;
}

void writeSceneFields(JsonWriter& json, engine::Scene* scene) {
    if (auto* game = dynamic_cast<GameScene*>(scene)) {
        json.key("board").beginArray();
        for (int n : game->boardNumbers()) json.value(n);
        json.endArray();
        GameScene::TrayInfo tray;
        json.key("tray");
        if (game->trayInfo(&tray)) {
            json.beginObject();
            json.key("tag").value(tray.tag);
            json.key("rotation").value(tray.rotation);
            json.key("nums").beginArray();
            for (int n : tray.nums) json.value(n);
            json.endArray();
            json.key("x").value(tray.position.x);
            json.key("y").value(tray.position.y);
            json.key("dragging").value(tray.dragging);
            json.endObject();
        } else {
            json.null();
        }
        Vec2 origin = game->boardOrigin();
        json.key("boardOrigin").beginArray().value(origin.x).value(origin.y).endArray();
        json.key("score").value(static_cast<int64_t>(game->getScore()));
        json.key("scoreLabel").value(game->getScoreLabelText());
        json.key("bestAtStart").value(static_cast<int64_t>(game->getBestAtStart()));
        json.key("comboCount").value(game->getComboCount());
        json.key("comboPoints").value(static_cast<int64_t>(game->getComboPoints()));
        json.key("maxNum").value(game->getMaxNum());
        json.key("gameOver").value(game->isGameOver());
        json.key("breakMode").value(game->isBreakModeOn());
        writeTileCheck(json, game);
    }
    if (auto* demo = dynamic_cast<DemoScene*>(scene)) {
        const DemoScene::Counts& c = demo->counts();
        json.key("demo").beginObject();
        json.key("frontTaps").value(c.frontTaps);
        json.key("backTaps").value(c.backTaps);
        json.key("moves").value(c.moves);
        json.key("cancels").value(c.cancels);
        json.key("backKeys").value(c.backKeys);
        json.key("backgrounds").value(c.backgrounds);
        json.key("toastCallbacks").value(c.toastCallbacks);
        json.endObject();
    }
}

std::vector<std::string> topmostLabels(engine::Scene* scene) {
    std::vector<std::string> out;
    std::vector<Node*> windows = windowNodes(scene);
    Node* top = windows.empty() ? scene : windows.back();
    if (top) collectLabels(top, out);
    return out;
}

bool tileCentre(engine::Scene* scene, int cell, Vec2* centre, std::string* error) {
    auto* game = dynamic_cast<GameScene*>(scene);
    if (!game) {
        *error = "the running scene has no board";
        return false;
    }
    if (game->boardNumbers()[static_cast<size_t>(cell)] == 0) {
        *error = "cell " + std::to_string(cell) + " holds no tile";
        return false;
    }
    *centre = game->cellWorldCentre(cell);
    return true;
}

namespace {

GameScene* sceneWithTray(engine::Scene* scene, GameScene::TrayInfo* tray, std::string* error) {
    auto* game = dynamic_cast<GameScene*>(scene);
    if (!game) {
        *error = "the running scene has no tray";
        return nullptr;
    }
    if (!game->trayInfo(tray)) {
        *error = "no piece waits in the tray";
        return nullptr;
    }
    return game;
}

}  // namespace

bool trayCentre(engine::Scene* scene, Vec2* centre, std::string* error) {
    GameScene::TrayInfo tray;
    if (!sceneWithTray(scene, &tray, error)) return false;
    *centre = tray.position;
    return true;
}

bool trayNow(engine::Scene* scene, TrayNow* now) {
    auto* game = dynamic_cast<GameScene*>(scene);
    GameScene::TrayInfo tray;
    if (!game || !game->trayInfo(&tray)) return false;
    now->rotation = tray.rotation;
    now->dragging = tray.dragging;
    now->tiles = static_cast<int>(tray.nums.size());
    return true;
}

bool placeDrag(engine::Scene* scene, const std::vector<int>& cells, Vec2* from, Vec2* to,
               std::string* error) {
    GameScene::TrayInfo tray;
    GameScene* game = sceneWithTray(scene, &tray, error);
    if (!game) return false;
    if (cells.size() != tray.nums.size()) {
        *error = "the piece has " + std::to_string(tray.nums.size()) + (tray.nums.size() == 1 ? " tile" : " tiles") +
                 ", not " + std::to_string(cells.size());
        return false;
    }
    if (!game->dragEndFor(cells, to)) {
        *error = "the piece's current turn cannot cover those cells";
        return false;
    }
    *from = tray.position;
    return true;
}

}  // namespace driver
