#pragma once
// A launched game on the headless engine: design 768 x 1366, the real assets and atlas,
// a fresh writable directory per test (real store files), the recording audio player,
// and fixed random-source values. Helpers set up saved games and drive the tray piece
// through the real touch dispatch.

#include <map>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "board/GameScene.h"
#include "board/rules/SavedGame.h"
#include "engine/RecordingAudioPlayer.h"

class GameFixture : public EngineFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // A new environment within one test (for tables of whole games).
    void freshStart() {
        TearDown();
        SetUp();
    }

    // 37 numbers with the given cells filled.
    static std::vector<int> boardWith(const std::map<int, int>& cells);
    // Stores the record the next play scene restores.
    void storeRecord(const std::string& text);
    void storeGame(const rules::SavedGame& game) { storeRecord(rules::formatSavedGame(game)); }
    // A game between moves: this board, score, and the tray piece to come.
    void storeBoard(const std::map<int, int>& cells, std::vector<int> trayNums, int trayTag = 0,
                    unsigned long long score = 0);
    std::string savedRecord();
    // Marks the 8's hint and the tools' help as seen (the default) or as never seen.
    void introduceEverything(bool seen);

    // Creates the play scene and runs it (nullptr on failure).
    GameScene* startGame();
    // Steps frames until the pop-in of the current piece has ended (at most 1 s).
    void waitForTray(PieceTray* tray);
    void waitForTray(GameScene* scene) { waitForTray(scene->getTray()); }

    // Effect names (no folder, no suffix) started since the last call.
    std::vector<std::string> takeSounds();

    // Picks the tray piece up at `grab` from its centre and drags it so that its tiles end
    // over `cells`, leaving the finger down. False when the piece cannot cover them.
    bool dragTo(PieceTray* tray, const std::vector<int>& cells, engine::Vec2 grab = engine::Vec2::ZERO);
    // dragTo, then lifts the finger there.
    bool dropOn(PieceTray* tray, const std::vector<int>& cells, engine::Vec2 grab = engine::Vec2::ZERO);
    bool dragTo(GameScene* scene, const std::vector<int>& cells) { return dragTo(scene->getTray(), cells); }
    bool dropOn(GameScene* scene, const std::vector<int>& cells) { return dropOn(scene->getTray(), cells); }

    engine::RecordingAudioPlayer audio;
    std::string dataDir;

private:
    size_t soundsSeen_ = 0;
};
