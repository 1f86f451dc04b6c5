#pragma once
// The window that ends a game, added over the play scene that holds the finished game and
// handed that game. The play scene settles the game (coins, best, the saved game deleted)
// as it adds this window; on arrival "over" plays. It then shows the final score and the best as it
// was when the game began, the new-record or game-over words, the crown with fireworks,
// home, share and retry, and the double offer when a video is ready at that moment. It
// takes every touch while it is up and stays until home or retry replaces the scene.

#include <cstdint>

#include "engine/Button.h"
#include "engine/Layer.h"
#include "screens/PlayingGame.h"
#include "services/VideoAdsDelegate.h"

namespace engine {
class Label;
class Ref;
class Sprite;
}  // namespace engine

class OverLayer : public engine::ColorLayer, private VideoAdsDelegate {
public:
    static constexpr int kDoublePlacement = 3;

    // game: the finished game it settles and shows; with none there is nothing to settle
    // and it shows 0 and the stored best.
    static OverLayer* create(PlayingGame* game = nullptr) {
        return engine::autoreleaseIfInit(new (std::nothrow) OverLayer(game), &OverLayer::init);
    }
    // Backdrop and touch blocker; false only when the backdrop cannot be made.
    bool init() override;
    // Arrival: settles the game and builds the content (once, however often it enters).
    void onEntryFinished() override;
    void onExitStarted() override;

    void homeBtnTouchUpInside(engine::Ref* sender, engine::Button::EventType event);
    void shareBtnTouchUpInside(engine::Ref* sender, engine::Button::EventType event);
    void retryBtnTouchUpInside(engine::Ref* sender, engine::Button::EventType event);
    void doubleBtnTouchUpInside(engine::Ref* sender, engine::Button::EventType event);

    // The number the big label shows (doubled once the reward came).
    uint64_t getShownScore() const { return shownScore; }
    engine::Label* getScoreLabel() const { return scoreLabel; }
    // nullptr when no video was ready at arrival, or once the reward has come.
    engine::Button* getDoubleButton() const { return doubleBtn; }
    engine::Sprite* getWordPicture() const { return wordPicture; }

protected:
    explicit OverLayer(PlayingGame* game) : game(game) {}

private:
    void onCompleted(int status, int placement) override;
    void build(uint64_t score, uint64_t best);
    void showScore(uint64_t score);

    PlayingGame* game;
    engine::Label* scoreLabel = nullptr;
    engine::Button* doubleBtn = nullptr;
    engine::Sprite* wordPicture = nullptr;
    uint64_t shownScore = 0;
    uint64_t finalScore = 0;
    uint64_t bestAtStart = 0;
    float scoreMaxWidth = 0.f;
    bool arrived = false;
};
