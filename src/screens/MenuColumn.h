#pragma once
// The column of wide menu buttons that the pause and settings windows share, and the
// sound switch both of them offer.

#include <string>
#include <vector>

#include "engine/Button.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

namespace menucolumn {

constexpr float kButtonWidth = 535.f;
constexpr float kButtonHeight = 130.f;
// The column's container sits this far above the panel's bottom edge.
constexpr float kColumnBottom = 45.f;

struct Entry {
    std::string icon;     // atlas frame
    std::string textKey;  // string-table key
    std::string name;     // node name (what the driver presses)
};

// Builds the buttons of `entries` (tag = index, top to bottom) in a container at
// (0, kColumnBottom) inside `window`, touching each other, centred on the window. Every
// button calls `handler`. *icons receives each button's icon sprite, in tag order.
// False when a button cannot be made.
bool build(engine::Node* window, const std::vector<Entry>& entries, const engine::Button::Handler& handler,
           std::vector<engine::Sprite*>* icons);

// build(), keeping only the icon of the sound entry (tag soundTag) in *soundIcon.
bool buildWithSound(engine::Node* window, const std::vector<Entry>& entries, const engine::Button::Handler& handler,
                    int soundTag, engine::Sprite** soundIcon);
// A column button's press: plays the click and gives the button's tag (-1 for no node).
int pressedTag(engine::Ref* sender);

// The sound entry, its icon showing the stored sound switch.
Entry soundEntry();
// Switches sound and music together to the opposite of the sound switch, in the store
// and in the sound engine, and shows the new state on `icon`.
void toggleSound(engine::Sprite* icon);

}  // namespace menucolumn
