// The score label, the floating gain and the count-up.

#include <string>
#include <vector>

#include "board/GameScene.h"
#include "board/rules/Merge.h"
#include "engine/InstantAction.h"
#include "engine/IntervalAction.h"
#include "engine/Label.h"
#include "services/CommonUtils.h"

using namespace engine;

namespace {

constexpr int kCountSteps = 6;

}  // namespace

void GameScene::showScore(const std::string& text) {
    currentScoreLabel->setText(text);
    currentScoreLabel->shrinkToWidth(scoreRoom);
}

void GameScene::changeScore(unsigned long long points) {
    if (points == 0) return;
    // The score moves at once so that a save during the animation already holds it.
    score = rules::saturatingAdd(score, points);
    Shown gain = moveGain.node && moveGainPoints == points ? std::move(moveGain) : makeScoreGain(points);
    moveGain = Shown();
    moveGainPoints = 0;
    addChild(gain.node.get());
    gain.node->runAction(gain.motion.get());
}

GameScene::Shown GameScene::makeScoreGain(unsigned long long points) {
    Label* gain = Label::create("+" + std::to_string(points), CommonUtils::getSystemFont(true), 72);
    gain->setAnchorPoint(currentScoreLabel->getAnchorPoint());
    gain->setPosition(currentScoreLabel->getPosition() + Vec2(-10, -220));

    auto display = Callback::create([this, points] {
        const unsigned long long step = points / kCountSteps;
        if (step == 0) {
            showScore(std::to_string(score));
            return;
        }
        const unsigned long long base = score - points;
        currentScoreLabel->stopAllActions();
        std::vector<FiniteAction*> countUp;
        for (int k = 1; k <= kCountSteps; ++k) {
            const std::string text = std::to_string(base + step * static_cast<unsigned long long>(k));
            countUp.push_back(Callback::create([this, text] { showScore(text); }));
            countUp.push_back(Wait::create(1.f / 24.f));
        }
        // Ends on the score of that moment, so overlapping gains settle on the exact value.
        countUp.push_back(Callback::create([this] { showScore(std::to_string(score)); }));
        currentScoreLabel->runAction(Sequence::create(countUp));
    });
    FiniteAction* motion = Sequence::create(MoveBy::create(0.5f, Vec2(0, 120)), display, Wait::create(0.25f),
                                            FadeOut::create(0.25f), RemoveFromParent::create(), nullptr);
    return Shown{gain, motion};
}
