// The score label, the floating gain and the count-up.

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "board/GameScene.h"
#include "board/rules/Merge.h"
#include "engine/InstantAction.h"
#include "engine/IntervalAction.h"
#include "engine/Label.h"
#include "engine/Ref.h"
#include "services/CommonUtils.h"

using namespace engine;

namespace {

constexpr int kCountSteps = 6;
constexpr size_t kLongestScore = 20;  // digits of the largest unsigned 64-bit value

// The count-up's texts: one per step, then the score it ends on.
using CountTexts = std::array<std::string, kCountSteps + 1>;

// Writes the score's digits into text, within its room.
const std::string& formatScore(std::string& text, unsigned long long value) {
    char digits[kLongestScore + 1];
    std::snprintf(digits, sizeof digits, "%llu", value);
    text.assign(digits);
    return text;
}

}  // namespace

void GameScene::showScore(const std::string& text) {
    currentScoreLabel->setText(text);
    currentScoreLabel->shrinkToWidth(scoreRoom);
}

void GameScene::changeScore(unsigned long long points) {
    if (points == 0) return;
    // The score moves at once so that a save during the animation already holds it.
    const unsigned long long from = score;
    score = rules::saturatingAdd(score, points);
    Shown gain = moveGain.node && moveGainPoints == points ? std::move(moveGain) : makeScoreGain(points, from);
    moveGain = Shown();
    moveGainPoints = 0;
    addChild(gain.node.get());
    gain.node->runAction(gain.motion.get());
}

GameScene::Shown GameScene::makeScoreGain(unsigned long long points, unsigned long long from) {
    Label* gain = Label::create("+" + std::to_string(points), CommonUtils::getSystemFont(true), 72);
    gain->setAnchorPoint(currentScoreLabel->getAnchorPoint());
    gain->setPosition(currentScoreLabel->getPosition() + Vec2(-10, -220));
    gain->getTexture();  // drawn with the move's parts, not in the frame it first shows

    // The count-up's steps are made now; its texts are written when it runs, from the score
    // of that moment, into strings with room for any score.
    auto texts = std::make_shared<CountTexts>();
    for (std::string& text : *texts) text.reserve(kLongestScore);
    const unsigned long long step = points / kCountSteps;
    // The scores it will count through: a text with another number of digits needs a
    // picture of another size, made now.
    {
        std::string text;
        size_t digits = currentScoreLabel->getText().size();
        for (int k = step != 0 ? 0 : kCountSteps; k <= kCountSteps; ++k) {
            const unsigned long long shown = rules::saturatingAdd(from, k < kCountSteps ? step * (k + 1) : points);
            if (formatScore(text, shown).size() != digits) currentScoreLabel->prepareText(text);
            digits = text.size();
        }
    }
    RefPtr<FiniteAction> countUp;
    if (step != 0) {
        std::vector<FiniteAction*> steps;
        for (int k = 0; k < kCountSteps; ++k) {
            steps.push_back(Callback::create([this, texts, k] { showScore((*texts)[k]); }));
            steps.push_back(Wait::create(1.f / 24.f));
        }
        // Ends on the score of that moment, so overlapping gains settle on the exact value.
        steps.push_back(Callback::create([this, texts] { showScore(formatScore(texts->back(), score)); }));
        countUp = Sequence::create(steps);
    }

    auto display = Callback::create([this, points, step, texts, countUp] {
        if (!countUp) {
            showScore(formatScore(texts->back(), score));
            return;
        }
        const unsigned long long base = score - points;
        currentScoreLabel->stopAllActions();
        for (int k = 0; k < kCountSteps; ++k)
            formatScore((*texts)[k], base + step * static_cast<unsigned long long>(k + 1));
        currentScoreLabel->runAction(countUp.get());
    });
    FiniteAction* motion = Sequence::create(MoveBy::create(0.5f, Vec2(0, 120)), display, Wait::create(0.25f),
                                            FadeOut::create(0.25f), RemoveFromParent::create(), nullptr);
    return Shown{gain, motion};
}
