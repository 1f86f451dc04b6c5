#pragma once
// The launched application on the headless engine: the real launch (home scene first),
// the real assets and atlas, a fresh writable directory per test (real store files),
// the recording sound player. Buttons are pressed by name through the real touch
// dispatch, on the topmost screen that has them, as a player (or the driver) would.

#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "app/GameApp.h"
#include "engine/RecordingAudioPlayer.h"
#include "engine/Types.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

class GameScene;
class MenuScene;

class HomeFixture : public EngineFixture {
protected:

    void SetUp() override;
    void TearDown() override;

    // Sets the device frame, then runs the launch sequence.
    bool launch(float frameWidth = 1080.f, float frameHeight = 1920.f);
    // Ends this "process" (nothing is written on the way out) and launches a new one on
    // the same store, with fresh singletons.
    bool relaunch();

    // The topmost screen's visible node of that name (windows from the top, then the
    // scene); nullptr when none is shown.
    engine::Node* button(const std::string& name) const;
    // Taps the named button at its world centre; a failing expectation when absent.
    void press(const std::string& name);
    static engine::Vec2 centreOf(const engine::Node* node);

    engine::Scene* running() const;
    std::string runningClass() const;
    bool tutorialRunning() const { return runningClass() == "CourseScene"; }
    GameScene* game() const;
    MenuScene* home() const;
    // Class names of the game's windows on screen, bottom first, nested ones included.
    std::vector<std::string> windows() const;

    // The first-play record is there: play starts the game, not the tutorial.
    void markPlayedBefore();
    // A game between moves: these board numbers (cell order), score, and a single 1 to come.
    void storeGame(const std::vector<int>& board, unsigned long long score);
    std::string savedRecord() const;

    // Plays the waiting piece onto `cells` through the tray's touch handlers, then lets
    // the move end. False when the piece cannot cover those cells.
    bool placePiece(const std::vector<int>& cells);
    // Frames until the tray piece is idle (at most 2 s).
    void waitForTray();

    // Effect names (no folder, no suffix) started since the last call.
    std::vector<std::string> takeSounds();

    std::unique_ptr<GameApp> app;
    engine::RecordingAudioPlayer audio;
    std::string dataDir;

private:
    void resetSingletons();
    size_t soundsSeen_ = 0;
};
