/*
 * Turns a live scene graph into things a driver command can use: JSON fields, label texts, and
 * world points to tap or drag between. Queries start from a scene pointer, learn by dynamic_cast
 * which kind of scene it is, and keep nothing between calls. Windows are gathered in tree order,
 * and the last one counts as the topmost, which decides where buttons and labels are looked for
 * first. The tile and tray queries share one step that fetches the board, the tray and the cell
 * numbers.
 */
#include "driver/SceneView.h"

#include <cxxabi.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include "board/BlockSprite.h"
#include "board/BoardView.h"
#include "board/GameScene.h"
#include "driver/DemoScene.h"
#include "driver/Json.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Node.h"
#include "engine/PageView.h"
#include "engine/Scene.h"
#include "pieces/PieceTray.h"
#include "screens/Toast.h"
#include "tutorial/CourseScene.h"

namespace driver {
namespace {

using engine::Node;
using engine::Vec2;

// The midpoint is taken in the node's own coordinates and then converted: a 100 by 40 node gives
// (50, 20) before conversion.
Vec2 worldCentre(const Node* node) {
    const engine::Size& s = node->getContentSize();
    return node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}

// Depth first, a node before its children, so the first match in child order wins. A hidden node
// cuts off its whole subtree; ancestors of root are not looked at.
Node* findNamed(Node* root, const std::string& name) {
    if (!root || !root->isVisible()) return nullptr;
    if (root->getName() == name) return root;
    for (Node* child : root->getChildren())
        if (Node* hit = findNamed(child, name)) return hit;
    return nullptr;
}

// What the scenes with a board and a tray (the play scene, the tutorial) show of them.
struct Playfield {
    // Both pointers are borrowed from the scene and stay null until playfieldOf succeeds.
    BoardView* board = nullptr;
    PieceTray* tray = nullptr;
    // One number per cell; 0 means the cell is empty.
    std::array<int, 37> numbers{};
};

// A null scene fails both casts and gives false. On false *out is untouched, so callers must test
// the result before following board or tray.
bool playfieldOf(engine::Scene* scene, Playfield* out) {
    if (auto* game = dynamic_cast<GameScene*>(scene)) {
        *out = Playfield{game->getBoardLayer(), game->getTray(), game->boardNumbers()};
        return true;
    }
    if (auto* course = dynamic_cast<CourseScene*>(scene)) {
        *out = Playfield{course->getBoardLayer(), course->getTray(), course->boardNumbers()};
        return true;
    }
    return false;
}

// How the tile nodes and the cells agree, for tests that watch the board's integrity:
// tiles on the board layer, cells holding one, whether no tile sits in two cells, and
// whether every cell's tile is on the board layer at the cell's centre with its number.
void writeTileCheck(JsonWriter& json, const Playfield& field) {
    int onBoard = 0;
    // Counts direct children only; a tile hanging under another node shows up as a difference
    // between onBoard and inCells.
    for (Node* child : field.board->getChildren())
        if (dynamic_cast<BlockSprite*>(child)) ++onBoard;
    int inCells = 0;
    bool distinct = true, placed = true;
    const auto& blocks = field.board->getBlocks();
    for (size_t i = 0; i < blocks.size(); ++i) {
        BlockSprite* tile = blocks[i].tile;
        if (!tile) continue;
        ++inCells;
        // Starting at i + 1 compares each pair of cells once. Empty cells were skipped above, so
        // two null tiles never count as a shared one.
        for (size_t k = i + 1; k < blocks.size(); ++k)
            if (blocks[k].tile == tile) distinct = false;
        // A tile's position is relative to its parent, so the distance means something only
        // together with the parent test below. An offset of 0.005 passes, one of 0.02 clears
        // placed.
        Vec2 d = tile->getPosition() - blocks[i].position;
        if (tile->getParent() != field.board || std::fabs(d.x) > 0.01f || std::fabs(d.y) > 0.01f ||
            (i < field.numbers.size() && field.numbers[i] != tile->getNum()))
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
    // Dereferencing gives typeid the object's real class rather than Node, and needs the null
    // check above.
    const char* mangled = typeid(*node).name();
    int status = 0;
    // The demangler allocates its result with malloc, so it is copied into a string and then
    // released with free, which accepts null. If demangling fails the mangled name is used.
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && plain ? plain : mangled;
    std::free(plain);
    size_t colon = name.rfind("::");
    // Keeps what follows the last "::": in "engine::Scene" it is found at 6, and substr(8) gives
    // "Scene".
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

// Climbs from the node to the root. A null node gives true because the loop never runs, so callers
// rule null out first.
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
    // Mangled names put the length before each part, so a class in namespace engine contains
    // "6engine". The test needs the mangled form because className drops the namespace.
    bool engineClass = std::string(mangled).find("6engine") != std::string::npos;
    // The size test keeps the subtraction from wrapping and refuses a bare "Layer". "PauseLayer"
    // has 10 letters, so the compare starts at 5 and matches.
    return !engineClass && name.size() > 5 && name.compare(name.size() - 5, 5, "Layer") == 0;
}

// A window is pushed before those nested in it, which gives the bottom-first order. The starting
// node itself is not tested, so the scene is not in its own list.
void collectWindows(Node* node, std::vector<Node*>& out) {
    for (Node* child : node->getChildren()) {
        if (!child->isVisible()) continue;
        if (isWindowClass(child)) out.push_back(child);
        collectWindows(child, out);
    }
}

void collectLabels(Node* node, std::vector<std::string>& out) {
    if (!node->isVisible()) return;
    if (auto* label = dynamic_cast<engine::Label*>(node)) out.push_back(label->getText());
    // A paging view shows its current page only; the others lie outside its clip.
    if (auto* pages = dynamic_cast<engine::PageView*>(node)) {
        // The early return below keeps the child walk from adding the texts of the other pages.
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
        // Walks backwards, so with several toasts the one latest in the tree is chosen.
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            if (auto* toast = dynamic_cast<Toast*>(*it)) {
                *centre = worldCentre(toast->getBar());
                return true;
            }
        *error = "no toast is on screen";
        return false;
    }
    std::vector<Node*> screens = windowNodes(scene);
    // With the scene in front, the backward loop tries it last, after every window. A null scene
    // finds nothing and ends in the error.
    screens.insert(screens.begin(), scene);
    for (auto it = screens.rbegin(); it != screens.rend(); ++it) {
        Node* hit = nullptr;
        // The play scene is asked through its own lookup first; the search by node name serves
        // windows, other scenes and names that lookup does not know.
        if (auto* game = dynamic_cast<GameScene*>(*it)) hit = game->getButton(name);
        if (!hit) hit = findNamed(*it, name);
        if (hit) {
            // getButton's result has not been through findNamed's visibility test, and findNamed
            // ignores ancestors. A hidden hit moves the search on to the next screen down instead
            // of ending it.
            if (!isShown(hit)) continue;
            *centre = worldCentre(hit);
            return true;
        }
    }
    *error = "no button \"" + name + "\" is on screen";
    return false;
}

void writeSceneFields(JsonWriter& json, engine::Scene* scene) {
    Playfield field;
    const bool hasBoard = playfieldOf(scene, &field);
    if (hasBoard) {
        json.key("board").beginArray();
        for (int n : field.numbers) json.value(n);
        json.endArray();
        PieceTray::TrayInfo tray;
        // The key is written before the branch, so "tray" is present either way, as an object or
        // as null when no piece waits.
        json.key("tray");
        if (field.tray->trayInfo(&tray)) {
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
        // The board layer's local (0, 0) in world points.
        Vec2 origin = field.board->convertToWorldSpace(Vec2::ZERO);
        json.key("boardOrigin").beginArray().value(origin.x).value(origin.y).endArray();
    }
    if (auto* game = dynamic_cast<GameScene*>(scene)) {
        json.key("score").value(static_cast<uint64_t>(game->getScore()));
        json.key("scoreLabel").value(game->getScoreLabelText());
        json.key("bestAtStart").value(static_cast<uint64_t>(game->getBestAtStart()));
        json.key("comboCount").value(game->getComboCount());
        json.key("comboPoints").value(static_cast<uint64_t>(game->getComboPoints()));
        json.key("maxNum").value(game->getMaxNum());
        json.key("gameOver").value(game->isGameOver());
        json.key("breakMode").value(game->isBreakModeOn());
    }
    if (auto* course = dynamic_cast<CourseScene*>(scene))
        json.key("courseStep").value(static_cast<int64_t>(course->getCourseStep()));
    // Needs the same guard as above, since field.board is null without a playfield.
    if (hasBoard) writeTileCheck(json, field);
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
    // Only the last window is read, so a window nested in another hides the outer one's labels
    // from the result.
    Node* top = windows.empty() ? scene : windows.back();
    if (top) collectLabels(top, out);
    return out;
}

// cell indexes the 37 numbers directly, so the caller must keep it within 0 to 36.
bool tileCentre(engine::Scene* scene, int cell, Vec2* centre, std::string* error) {
    Playfield field;
    if (!playfieldOf(scene, &field)) {
        *error = "the running scene has no board";
        return false;
    }
    if (field.numbers[static_cast<size_t>(cell)] == 0) {
        *error = "cell " + std::to_string(cell) + " holds no tile";
        return false;
    }
    *centre = field.board->cellWorldCentre(cell);
    return true;
}

namespace {

// Fills *tray and returns the tray itself, so placeDrag can ask the same object where a drag must
// end. The two failures get different messages: no tray in this scene, or a tray with no piece.
PieceTray* sceneTray(engine::Scene* scene, PieceTray::TrayInfo* tray, std::string* error) {
    Playfield field;
    if (!playfieldOf(scene, &field)) {
        *error = "the running scene has no tray";
        return nullptr;
    }
    if (!field.tray->trayInfo(tray)) {
        *error = "no piece waits in the tray";
        return nullptr;
    }
    return field.tray;
}

}  // namespace

bool trayCentre(engine::Scene* scene, Vec2* centre, std::string* error) {
    PieceTray::TrayInfo tray;
    if (!sceneTray(scene, &tray, error)) return false;
    *centre = tray.position;
    return true;
}

bool trayNow(engine::Scene* scene, TrayNow* now) {
    Playfield field;
    PieceTray::TrayInfo tray;
    // The order matters: field.tray is valid only once playfieldOf has returned true. On false
    // *now keeps its old values.
    if (!playfieldOf(scene, &field) || !field.tray->trayInfo(&tray)) return false;
    now->rotation = tray.rotation;
    now->dragging = tray.dragging;
    now->tiles = static_cast<int>(tray.nums.size());
    return true;
}

bool placeDrag(engine::Scene* scene, const std::vector<int>& cells, Vec2* from, Vec2* to,
               std::string* error) {
    PieceTray::TrayInfo tray;
    PieceTray* piece = sceneTray(scene, &tray, error);
    if (!piece) return false;
    // Cells pair with tiles by index, so the counts must match before dragEndFor is asked. Two
    // tiles and three cells give "the piece has 2 tiles, not 3".
    if (cells.size() != tray.nums.size()) {
        *error = "the piece has " + std::to_string(tray.nums.size()) + (tray.nums.size() == 1 ? " tile" : " tiles") +
                 ", not " + std::to_string(cells.size());
        return false;
    }
    // Sets *to; *from is written only after this succeeds, and is the same point trayCentre
    // reports.
    if (!piece->dragEndFor(cells, to)) {
        *error = "the piece's current turn cannot cover those cells";
        return false;
    }
    *from = tray.position;
    return true;
}

}  // namespace driver
