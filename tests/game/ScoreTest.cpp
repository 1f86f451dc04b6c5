// The score label's count-up after a gain, and the floating "+N".

#include "GameFixture.h"
#include "engine/HeadlessBackend.h"
#include "engine/Label.h"
#include "engine/sdl/TtfTextService.h"
#include "services/Player.h"

using namespace engine;

// Drives a play scene through score gains and checks three things: the label's delayed count-up,
// the rising "+N" label, and how long scores share the row with the best. A test starts from a
// stored score, calls changeScore, then steps frames while reading label texts. The score itself
// changes at once and the label catches up later, so the two are checked separately. Tests that
// look labels up by their text do so before the count-up rewrites it.
class ScoreTest : public GameFixture {
protected:
    GameScene* startWithScore(unsigned long long score) {
        storeBoard({}, {1}, 0, score);
        GameScene* scene = startGame();
        waitForTray(scene);
        return scene;
    }
    // The label's texts frame by frame for `seconds`, repeats collapsed.
    std::vector<std::string> watchLabel(GameScene* scene, float seconds, int* firstChange = nullptr) {
        std::vector<std::string> seen{scene->getScoreLabelText()};
        const int frames = static_cast<int>(seconds * 60);
        for (int i = 1; i <= frames; ++i) {
            step();
            if (scene->getScoreLabelText() != seen.back()) {
                if (firstChange && seen.size() == 1) *firstChange = i;
                seen.push_back(scene->getScoreLabelText());
            }
        }
        return seen;
    }
    // Searches the scene's direct children only and returns the first match, or null when no gain
    // is floating.
    Label* floatingLabel(GameScene* scene) {
        for (Node* child : scene->getChildren())
            if (auto* l = dynamic_cast<Label*>(child); l && !l->getText().empty() && l->getText()[0] == '+')
                return l;
        return nullptr;
    }
};

TEST_F(ScoreTest, GainsCountUpInSixStepsAndSettleOnTheScore) {
    struct Case { unsigned long long points; std::vector<std::string> texts; };
    // The step is a sixth of the gain, rounded down, and any remainder comes as one last change:
    // 31 gives six steps of 5 up to 130, then 131. For 5 the sixth rounds down to 0, so the label
    // goes straight to 105.
    const Case cases[] = {
        {5, {"100", "105"}},
        {30, {"100", "105", "110", "115", "120", "125", "130"}},
        {31, {"100", "105", "110", "115", "120", "125", "130", "131"}},
        {600, {"100", "200", "300", "400", "500", "600", "700"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        freshStart();
        GameScene* scene = startWithScore(100);
        ASSERT_EQ(scene->getScoreLabelText(), "100");
        scene->changeScore(c.points);
        EXPECT_EQ(scene->getScore(), 100 + c.points);  // at once, for a save during the show
        int firstChange = 0;
        EXPECT_EQ(watchLabel(scene, 1.5f, &firstChange), c.texts);
        // The label lags 0.5 s behind the score.
        EXPECT_GE(firstChange, 30);
        EXPECT_LE(firstChange, 31);
    }
}

// The pictures a count-up's longer texts need are made with the gain, so its frames make
// none: across one more digit, across two, and with none to gain.
TEST_F(ScoreTest, ACountUpMakesItsPicturesWithTheGain) {
    TtfTextService ttf;
    ASSERT_TRUE(ttf.isReady());
    TextService::setCurrent(&ttf);
    const struct {
        unsigned long long from, points;
        const char* last;
    } cases[] = {{95, 10, "105"}, {5, 1200, "1205"}, {100, 600, "700"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " + " << c.points);
        freshStart();
        GameScene* scene = startWithScore(c.from);
        scene->changeScore(c.points);
        step();
        // Counted one frame after the gain, so pictures made by the gain and its first frame are
        // included and only later ones would fail the check.
        const int made = backend()->texturesMade();
        const std::vector<std::string> texts = watchLabel(scene, 1.5f);
        EXPECT_EQ(texts.back(), c.last);
        // More than two texts proves that intermediate values were shown; without them an
        // unchanged picture count would prove little.
        EXPECT_GT(texts.size(), 2u);
        EXPECT_EQ(backend()->texturesMade(), made);
    }
    // The service is a local of this test, so it must be unset before it goes out of scope.
    TextService::setCurrent(nullptr);
}

TEST_F(ScoreTest, TheGainFloatsUpAndFades) {
    GameScene* scene = startWithScore(100);
    scene->changeScore(0);
    EXPECT_EQ(floatingLabel(scene), nullptr);

    scene->changeScore(42);
    Label* gain = floatingLabel(scene);
    ASSERT_NE(gain, nullptr);
    // Holds a reference so the label can still be queried after the scene has dropped it, as the
    // last check does.
    RefPtr<Label> keep(gain);
    EXPECT_EQ(gain->getText(), "+42");
    const Vec2 start = gain->getPosition();
    const Node* scoreLabel = nullptr;
    // The score label is recognised by its old text, which works because the count-up has not
    // begun yet.
    for (Node* child : scene->getChildren())
        if (auto* l = dynamic_cast<Label*>(child); l && l->getText() == "100") scoreLabel = l;
    ASSERT_NE(scoreLabel, nullptr);
    EXPECT_EQ(start, scoreLabel->getPosition() + Vec2(-10, -220));
    EXPECT_EQ(gain->getAnchorPoint(), scoreLabel->getAnchorPoint());

    advance(0.5f);
    EXPECT_NEAR(gain->getPositionY(), start.y + 120, 0.01f);
    EXPECT_EQ(gain->getOpacity(), 255);
    // 0.875 s after the gain the label is partly faded but still attached; by 1.025 s it must be
    // gone.
    advance(0.25f + 0.125f);
    EXPECT_LT(gain->getOpacity(), 255);
    EXPECT_EQ(gain->getParent(), scene);
    advance(0.15f);
    EXPECT_EQ(gain->getParent(), nullptr);
}

TEST_F(ScoreTest, OverlappingGainsSettleOnTheExactScore) {
    GameScene* scene = startWithScore(100);
    scene->changeScore(30);
    // The second gain arrives inside the first one's 0.5 s lag. Only the final text is checked,
    // 100 + 30 + 12 = 142, not the route to it.
    advance(0.25f);
    scene->changeScore(12);
    const std::vector<std::string> texts = watchLabel(scene, 2.f);
    EXPECT_EQ(texts.back(), "142");
    EXPECT_EQ(scene->getScore(), 142u);
}

TEST_F(ScoreTest, LongScoresShrinkToShareTheRowWithTheBest) {
    struct Case { unsigned long long best, start, gain; bool scoreShrinks, bestShrinks; };
    // The last case ends exactly on the largest 64-bit value, 18446744073709551000 + 615, so the
    // sum does not wrap. In the middle one only the score shrinks, reaching nine digits beside a
    // best of eight.
    const Case cases[] = {
        {98765ull, 5ull, 12340ull, false, false},
        {98765432ull, 5ull, 123456789ull, true, false},
        {18446744073709551615ull, 18446744073709551000ull, 615ull, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.best);
        freshStart();
        // The best is stored after the fresh start and before the scene exists, so that the scene
        // shows it from the beginning.
        Player::setScore(c.best);
        GameScene* scene = startWithScore(c.start);
        Label* score = nullptr;
        Label* best = nullptr;
        for (Node* child : scene->getChildren())
            if (auto* l = dynamic_cast<Label*>(child)) {
                if (l->getText() == std::to_string(c.start)) score = l;
                if (l->getText() == std::to_string(c.best)) best = l;
            }
        ASSERT_TRUE(score && best);
        // Taken before the gain, as the reference for the check that shrinking leaves the right
        // edge in place.
        const float right = score->getPositionX();
        scene->changeScore(c.gain);
        EXPECT_EQ(watchLabel(scene, 1.5f).back(), std::to_string(c.start + c.gain));
        EXPECT_EQ(score->getScale() < 1.f, c.scoreShrinks);
        EXPECT_EQ(best->getScale() < 1.f, c.bestShrinks);
        EXPECT_GT(score->getScale(), 0.2f);
        EXPECT_GT(best->getScale(), 0.2f);
        // 30 units apart at the least, the score's right edge still beside the pause button.
        EXPECT_GE(score->getBoundingBox().getMinX() - best->getBoundingBox().getMaxX(), 30.f - 0.5f);
        EXPECT_NEAR(score->getBoundingBox().getMaxX(), right, 0.01f);
    }
}
