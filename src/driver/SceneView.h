#pragma once
// What the driver knows about the game's scenes and windows: class names, the game
// fields of `state`, named buttons, and where tiles and the tray piece are. The rest
// of the driver stays generic.

#include <string>
#include <vector>

#include "engine/Types.h"

namespace engine {
class Node;
class Scene;
}

namespace driver {

class JsonWriter;

// Class name of a scene as `state` reports it ("GameScene", ...); "Scene" for others.
std::string sceneClassName(engine::Scene* scene);

// The windows and overlays on screen, bottom first (nested ones included).
std::vector<engine::Node*> windowNodes(engine::Scene* scene);
std::string windowClassName(engine::Node* window);

// The centre, in world points, of the button `name` on the topmost screen that has
// it (windows from the top, then the scene). False when no such button is on screen.
bool findButton(engine::Scene* scene, const std::string& name, engine::Vec2* centre,
                std::string* error);

// Writes the scene-specific members of `state` (board, tray, score, ...).
void writeSceneFields(JsonWriter& json, engine::Scene* scene);
// The texts of the visible labels of the topmost window, in tree order (scene when none).
std::vector<std::string> topmostLabels(engine::Scene* scene);

// Tile of a board cell: its world centre. False with *error when there is none.
bool tileCentre(engine::Scene* scene, int cell, engine::Vec2* centre, std::string* error);

// The tray piece: its world centre and the points of a drag that lands its tiles
// on `cells` (piece order). False with *error when there is no piece or the turn
// cannot cover the cells.
bool trayCentre(engine::Scene* scene, engine::Vec2* centre, std::string* error);
bool placeDrag(engine::Scene* scene, const std::vector<int>& cells, engine::Vec2* from,
               engine::Vec2* to, std::string* error);

// The node's class name without namespaces ("GameScene", "PauseLayer", ...).
std::string className(const engine::Node* node);

// The tray piece now: false when there is none.
struct TrayNow {
    float rotation = 0.f;
    bool dragging = false;
    int tiles = 0;
};
bool trayNow(engine::Scene* scene, TrayNow* now);

// Whether the node and every ancestor are visible.
bool isShown(const engine::Node* node);

}  // namespace driver
