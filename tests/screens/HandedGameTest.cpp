// The windows over a game read it and act on it through what they are handed: each one
// works over a plain scene, with a small game of the test's own beneath.

#include <functional>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "board/rules/SavedGame.h"
#include "engine/FrameLoop.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "screens/MenuScene.h"
#include "screens/OverLayer.h"
#include "screens/PauseLayer.h"
#include "screens/PlayingGame.h"
#include "screens/ResurrectLayer.h"
#include "services/InfoUtils.h"
#include "services/Player.h"

using namespace engine;

namespace {

struct HandedGame : PlayingGame {
    unsigned long long score = 0;
    unsigned long long best = 0;
    int saves = 0, overs = 0, resurrects = 0;

    unsigned long long getScore() const override { return score; }
    unsigned long long getBestAtStart() const override { return best; }
    void save() override { ++saves; }
    void over() override { ++overs; }
    std::vector<int> resurrect() override {
        ++resurrects;
        return {};
    }
};

Node* findNamed(Node* root, const std::string& name) {
    if (root->getName() == name) return root;
    for (Node* child : root->getChildren())
        if (Node* hit = findNamed(child, name)) return hit;
    return nullptr;
}

}  // namespace

class HandedGameTest : public ScreensFixture {
protected:
    HandedGame game;
};

// The game settles itself as it opens the window (the play scene's over()): the window
// only shows what it was handed.
TEST_F(HandedGameTest, GameOverShowsTheGameItWasHandedAndLeavesItsSettlementToIt) {
    ASSERT_TRUE(InfoUtils::getInstance()->setStringForKey(rules::kSaveRecord, rules::kSaveKey, "saved"));
    game.score = 120;
    game.best = 80;
    OverLayer* over = OverLayer::create(&game);
    ASSERT_NE(over, nullptr);
    scene->addChild(over);
    step();
    EXPECT_EQ(over->getShownScore(), 120u);
    EXPECT_EQ(over->getScoreLabel()->getText(), "120");
    EXPECT_EQ(InfoUtils::getInstance()->stringForKey(rules::kSaveRecord, rules::kSaveKey), "saved");
    EXPECT_EQ(Player::getScore(), 0u);
    EXPECT_EQ(Player::getCoins(), 50);
    EXPECT_EQ(game.saves + game.overs + game.resurrects, 0);
}

TEST_F(HandedGameTest, AContinueOfferRunningOutEndsTheGameItWasHanded) {
    ResurrectLayer* offer = ResurrectLayer::create(&game);
    ASSERT_NE(offer, nullptr);
    scene->addChild(offer);
    advance(ResurrectLayer::kCountFrom + 0.5f);
    EXPECT_EQ(game.overs, 0);
    advance(1.f);
    EXPECT_EQ(game.overs, 1);
    EXPECT_EQ(game.resurrects, 0);
    EXPECT_TRUE(childrenOfType<ResurrectLayer>(scene).empty());
}

TEST_F(HandedGameTest, PauseHomeSavesTheGameItWasHandedOnTheWayOut) {
    PauseLayer* pause = PauseLayer::create(&game);
    ASSERT_NE(pause, nullptr);
    scene->addChild(pause);
    step(30);
    Node* home = findNamed(pause, "home");
    ASSERT_NE(home, nullptr);
    tapOn(home);
    step();
    EXPECT_EQ(game.saves, 1);
    EXPECT_NE(dynamic_cast<MenuScene*>(frameLoop()->getRunningScene()), nullptr);
}
