#pragma once
// Where the play screen's fixed parts stand, for every scene that shows the board: the
// background, the pause button in the top right corner, the board centred below it and
// the tray's home (the spin indicator) between the board and the tool row. Each call
// builds its part and adds it to the scene.

namespace engine {
class Button;
class Node;
class Scene;
class Sprite;
}  // namespace engine

class BoardView;

class PlayLayout {
public:
    // The full-screen navy background.
    static void addBackground(engine::Scene* scene);
    // The pause button (named "pause"), placed; its press is the caller's to set.
    static engine::Button* addPauseButton(engine::Scene* scene);
    // The board view under the pause button; nullptr when it cannot be made.
    static BoardView* addBoard(engine::Scene* scene, const engine::Node* pauseButton);
    // The spin indicator at the tray's home, hidden, at local z-order z.
    static engine::Sprite* addSpinSprite(engine::Scene* scene, const BoardView* board, int z);
    // The bottom edge of the tool row: above the bottom margin and the banner strip.
    static float toolRowBase();
};
