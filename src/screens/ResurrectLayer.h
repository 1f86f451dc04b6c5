#pragma once
// The continue offer, added over the play scene whose board is full while a rewarded
// video is ready, and handed that game. A countdown shows 3, 2, 1 and 0 for a second each; when it runs out the
// window goes and the scene shows the game-over window. The continue button starts a video
// and freezes the countdown; the video's reward lets the game go on (the scene clears a
// third of the board), a failed report lets the countdown go on.
//
// A video that never reports back: pressing the button again starts another one, or,
// with none ready, lets the countdown go on. When the application comes back to the
// foreground with the video still unreported, the report is waited for kReportGrace
// seconds more; then the countdown goes on as after a failed report. A reward that comes
// later still counts while the window is up.

#include "engine/Button.h"
#include "engine/Layer.h"
#include "screens/PlayingGame.h"
#include "services/VideoAdsDelegate.h"

namespace engine {
class Label;
class Ref;
}  // namespace engine

class ResurrectLayer : public engine::ColorLayer, private VideoAdsDelegate {
public:
    static constexpr int kContinuePlacement = 4;
    static constexpr int kCountFrom = 3;
    static constexpr float kReportGrace = 1.f;

    // game: what the offer ends in, the game-over window or the game going on; with none
    // the window only goes.
    static ResurrectLayer* create(PlayingGame* game) {
        return engine::autoreleaseIfInit(new (std::nothrow) ResurrectLayer(game), &ResurrectLayer::init);
    }
    // The whole window; false only when the backdrop cannot be made.
    bool init() override;
    // Arrival: registers for videos, asks for one to load and starts the countdown.
    void onEntryFinished() override;
    void onExitStarted() override;

    void resurrectBtnTouchUpInside(engine::Ref* sender, engine::Button::EventType event);

    engine::Label* getCountLabel() const { return countLabel; }
    // A video this window started has not reported yet (the countdown is frozen).
    bool isWaitingForVideo() const { return waiting; }

protected:
    explicit ResurrectLayer(PlayingGame* game) : game(game) {}

private:
    void onCompleted(int status, int placement) override;
    void tick();
    void timeUp();
    // Stops waiting for the started video and lets the countdown go on.
    void stopWaiting();
    void onForeground();

    PlayingGame* game;
    engine::Label* countLabel = nullptr;
    int count = kCountFrom;
    bool started = false;
    bool waiting = false;
    bool videoStarted = false;  // the reports of placement 4 are for a video of this window
};
