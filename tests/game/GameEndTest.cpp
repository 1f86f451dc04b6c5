// The end of a game on the play scene, with the desktop Java side in a real JVM: the
// continue offer (countdown, the continue and its shuffle, reports of every kind, the
// video that never reports) and the game-over window (settlement, pictures, the double
// reward in 64 bits, the share reward, the interstitial, retry).

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "NearlyFullBoard.h"
#include "app/GameApp.h"
#include "board/BlockSprite.h"
#include "board/rules/GameEnd.h"
#include "board/rules/Geometry.h"
#include "engine/Button.h"
#include "engine/EventDispatcher.h"
#include "engine/Label.h"
#include "engine/FileUtils.h"
#include "engine/Platform.h"
#include "engine/SettingsStore.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "screens/MenuScene.h"
#include "screens/OverLayer.h"
#include "screens/ResurrectLayer.h"
#include "screens/Toast.h"
#include "services/InfoUtils.h"
#include "services/LocalLanguage.h"
#include "services/NxAdsVideoDelegate.h"
#include "services/Player.h"
#include "services/VideoAdsDelegate.h"
#include "services/desktop/DesktopJava.h"

using namespace engine;

namespace {

// Largest 64-bit score, 20 digits long: the ceiling for the doubled score and the widest number
// the score label has to hold.
constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
// Starting value of the fake wall clock, in seconds; the share test moves on from here by 3600 and
// 86400.
constexpr int64_t kNow = 1766455200;

// Depth-first search in which the root itself counts, so the first match in child order is
// returned. A null root gives null, which lets a test assert on the result instead of checking the
// tree first.
template <class T>
T* findNode(Node* root) {
    if (!root) return nullptr;
    if (auto* t = dynamic_cast<T*>(root)) return t;
    for (Node* child : root->getChildren())
        if (T* t = findNode<T>(child)) return t;
    return nullptr;
}

// Searches the whole subtree by name, parents before children. It is for nodes that may sit deeper
// than the direct children that named() looks at.
Node* findNamed(Node* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->getName() == name) return root;
    for (Node* child : root->getChildren())
        if (Node* hit = findNamed(child, name)) return hit;
    return nullptr;
}

// Compares frame pointers, not pixels, so the sprite must hold the very frame object kept in the
// cache. A name the cache doesn't know gives false; without the check on wanted, a sprite with no
// frame would match a missing picture.
bool shows(const Sprite* sprite, const std::string& frame) {
    SpriteFrame* wanted = SpriteFrameCache::getInstance()->findFrame(frame);
    return sprite && wanted && sprite->getFrame() == wanted;
}

// Collects texts parent first, then children in their stored order. Callers compare the whole
// list, so adding, removing or reordering a label in a window changes the result. The root must
// not be null.
std::vector<std::string> labelsOf(Node* root) {
    std::vector<std::string> out;
    if (auto* label = dynamic_cast<Label*>(root)) out.push_back(label->getText());
    for (Node* child : root->getChildren()) {
        std::vector<std::string> more = labelsOf(child);
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

bool contains(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// Empty cells hold 0, so a full board gives 37 and one just continued gives 25.
int tiles(const std::array<int, 37>& board) {
    return static_cast<int>(std::count_if(board.begin(), board.end(), [](int v) { return v > 0; }));
}

}  // namespace

class GameEndTest : public GameFixture {
protected:
    // The base fixture goes first, then Java, then the clocks. If the virtual machine fails to
    // start, the ASSERT leaves SetUp with a fatal failure and the test body is not run, though
    // TearDown still is.
    void SetUp() override {
        GameFixture::SetUp();
        DesktopJava::Options options;
        options.driverMode = true;
        ASSERT_TRUE(DesktopJava::start(VEXEL_DESKTOP_JAR_FILE, options))
            << "no Java virtual machine could be started (JAVA_HOME or the default JDK), so the videos cannot be tested";
        // No video is the default here, so a full board goes straight to the game-over window.
        // Tests that want the continue offer set this to true before the last piece falls.
        DesktopJava::setVideoReady(false);
        // The lambda reads the member through this, so a test moves time by changing now. It must
        // be removed in TearDown, because the fixture object dies after the test.
        platform::setCurrentTimeFunction([this] { return now; });
        // Long past the coin sound's rate limit.
        platform::setProcessorClockFunction([] { return int64_t{100000000}; });
        // Taking the log also empties it; this drops the calls made during start-up so that tests
        // see only their own.
        DesktopJava::takeCallLog();
    }
    // Undoes everything global that a test may have changed. The language singleton is destroyed
    // after the device language is reset, so the next test builds its own, and the base fixture is
    // torn down last, mirroring SetUp.
    void TearDown() override {
        DesktopJava::stop();
        platform::setCurrentTimeFunction(nullptr);
        platform::setProcessorClockFunction(nullptr);
        platform::setDeviceLanguage("");
        LocalLanguage::destroyInstance();
        GameFixture::TearDown();
    }

    static std::map<int, int> nearlyFull(int* last) { return gametest::nearlyFullBoard(last); }

    // A game one piece from a full board, its piece waiting.
    GameScene* lastMove(uint64_t score) {
        // The board is stored before the scene starts, because the game picks it up as a saved
        // game. The wait matters too: a drop needs the piece to be in the tray.
        int last = 0;
        storeBoard(nearlyFull(&last), {last}, 0, score);
        GameScene* scene = startGame();
        waitForTray(scene);
        return scene;
    }
    // Places that piece; a move that merges nothing ends at the release.
    void fill(GameScene* scene) {
        // A failed ASSERT leaves only this helper, not the calling test. That is why callers still
        // check the window pointer themselves before using it.
        ASSERT_TRUE(dropOn(scene, {36}));
        EXPECT_TRUE(scene->isGameOver());
    }

    // Looks only at the scene's direct children, where the windows are attached, and returns null
    // when no such window is up. Tests use that null to prove that a window is absent or has
    // closed.
    template <class T>
    static T* windowOf(Node* scene) {
        for (Node* child : scene->getChildren())
            if (auto* t = dynamic_cast<T*>(child)) return t;
        return nullptr;
    }
    // Down and up at the node's world centre, no frame between (as the driver presses).
    void press(Node* node) {
        // A missing button is reported as a failure here, but the test carries on afterwards.
        ASSERT_NE(node, nullptr);
        const Size& s = node->getContentSize();
        // The centre is taken in the node's own coordinates and then converted, so the press also
        // lands on a button that is scaled at that moment, such as the pulsing double button.
        const Vec2 at = node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
        touchDown(at.x, at.y);
        touchUp(at.x, at.y);
    }
    // Passes a null window through as a null node, so press reports it as a failure instead of
    // crashing.
    static Node* named(Node* window, const char* name) { return window ? window->getChildByName(name) : nullptr; }
    // The platform's reward for the last video shown, delivered on the next frame.
    void reward() {
        // The report only queues the reward, so the frame that follows is part of the helper.
        // Tests that count frames must include it.
        ASSERT_TRUE(DesktopJava::reportReward());
        step();
    }
    // The bridge's delivery of a reward for another placement.
    static void deliver(int placement) {
        // The placement has to be set first, since the completion call carries none of its own and
        // the receivers tell rewards apart by it.
        NxAdsVideoDelegate::getInstance()->setPlacement(placement);
        NxAdsVideoDelegate::getInstance()->onCompleted();
    }
    static std::vector<std::string> calls() { return DesktopJava::takeCallLog(); }
    // Places pieces wherever they fit until the board is full again (merges included).
    void playUntilFull(GameScene* scene) {
        // The cap keeps a board that never fills from looping for ever. Turning a double uses up
        // one of the 400 passes as well. The final assertion catches a run that stopped at the
        // cap.
        for (int moves = 0; moves < 400 && !scene->isGameOver(); ++moves) {
            waitForTray(scene);
            GameScene::TrayInfo tray;
            ASSERT_TRUE(scene->trayInfo(&tray)) << "no piece on a board that is not full";
            const auto board = scene->boardNumbers();
            std::vector<int> cells;
            Vec2 end;
            // The inner break leaves only the neighbour loop; this loop stops because cells is no
            // longer empty.
            for (int a = 0; a < rules::kCellCount && cells.empty(); ++a) {
                if (board[a] != 0) continue;
                // A single piece fits any empty cell, so the first free one will do. A double
                // needs two free neighbours that it can reach as it is currently turned, which
                // dragEndFor decides.
                if (tray.nums.size() == 1) {
                    cells = {a};
                    break;
                }
                for (int b : rules::neighbours(a))
                    if (board[b] == 0 && scene->dragEndFor({a, b}, &end)) {
                        cells = {a, b};
                        break;
                    }
            }
            if (cells.empty()) {
                // No turn of the double fits now: turn it and look again.
                tap(tray.position.x, tray.position.y);
                advance(0.5f);
                // Going round again reads the tray and the board afresh, so the search runs with
                // the piece in its new turn.
                continue;
            }
            ASSERT_TRUE(dropOn(scene, cells));
            // Merges may take many frames. The wait is limited to 1200 of them, 20 seconds at 60
            // frames a second, so a move that never settles cannot hang the test.
            for (int i = 0; i < 1200 && scene->isMoveResolving(); ++i) step();
        }
        ASSERT_TRUE(scene->isGameOver());
    }

    // Each test gets a new fixture object, so time moved by one test doesn't carry over to the
    // next.
    int64_t now = kNow;
};

// The expected coins follow score / 100 + 1, capped at 50: 99 gives 1, 100 gives 2, 4899 gives 48
// + 1 = 49 and 4900 gives 50. The two huge scores check that the cap holds beyond 32 bits.
TEST_F(GameEndTest, AFullBoardWithoutAVideoSettlesOnceByTheCoinTable) {
    struct Case {
        uint64_t score, best;
        int coins;
    };
    for (const Case& c : {Case{0, 0, 1}, Case{99, 0, 1}, Case{100, 100, 2}, Case{4899, 5000, 49},
                          Case{4900, 10, 50}, Case{uint64_t{1} << 31, 7, 50}, Case{kMax, 0, 50}}) {
        SCOPED_TRACE(c.score);
        // The cases share one test body, so each needs a clean player again; the coin checks below
        // count from a balance of 50.
        freshStart();
        // The stored best is set before the game starts, because the window shows the best as it
        // was at that moment.
        Player::setScore(c.best);
        GameScene* scene = lastMove(c.score);
        // Proves that a saved game exists before the last move; otherwise the empty record
        // expected afterwards would show nothing.
        ASSERT_FALSE(savedRecord().empty());
        // Drops the sounds made so far, so that the count of "over" covers only the ending.
        takeSounds();
        fill(scene);

        EXPECT_EQ(windowOf<ResurrectLayer>(scene), nullptr);
        OverLayer* over = windowOf<OverLayer>(scene);
        ASSERT_NE(over, nullptr);
        EXPECT_EQ(savedRecord(), "");
        EXPECT_EQ(Player::getCoins(), 50 + c.coins);
        EXPECT_EQ(Player::getScore(), std::max(c.score, c.best));
        const std::vector<std::string> sounds = takeSounds();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "over"), 1);
        EXPECT_TRUE(contains(sounds, "coin_in"));
        for (const auto& e : audio.effects()) {
            if (e.path.find("over.mp3") != std::string::npos) {
                EXPECT_FLOAT_EQ(e.gain, 0.6f);
            }
        }
        // The score as it ended and the best as it was when the game began.
        EXPECT_EQ(labelsOf(over), (std::vector<std::string>{"Best", std::to_string(c.best), std::to_string(c.score)}));
        // Only a strictly higher score counts as new: with 100 against a best of 100 the ordinary
        // picture stays.
        EXPECT_TRUE(shows(over->getWordPicture(), c.score > c.best ? "word-en-new.png" : "word-en-over.png"));
        EXPECT_EQ(over->getDoubleButton(), nullptr);
        // Even the longest number stays on the screen.
        const Rect box = over->getScoreLabel()->getBoundingBox();
        EXPECT_GE(box.getMinX(), 0.f);
        EXPECT_LE(box.getMaxX(), over->getContentSize().width);

        // Settled once: nothing more is paid, written or saved, whatever comes later.
        frameLoop()->getEventDispatcher()->dispatchCustomEvent(GameApp::kBackgroundEvent);
        advance(3.f);
        // Runs the entry step once more by hand: the payment must not depend on it being called a
        // single time.
        over->onEntryFinished();
        EXPECT_EQ(savedRecord(), "");
        EXPECT_EQ(Player::getCoins(), 50 + c.coins);
        EXPECT_TRUE(takeSounds().empty());
    }
}

// Both "zh" and "zh-TW" lead to the Chinese pictures, while "fr" falls back to the English ones.
// The scores 10 and 11 against a best of 10 pick between the ordinary and the new-best picture,
// and a ready video picks the offer window instead.
TEST_F(GameEndTest, TheWordPicturesFollowTheLanguage) {
    struct Case {
        const char* language;
        uint64_t score, best;
        bool video;
        const char* frame;
    };
    for (const Case& c : {Case{"en", 10, 10, false, "word-en-over.png"}, Case{"zh", 10, 10, false, "word-cn-over.png"},
                          Case{"zh-TW", 11, 10, false, "word-cn-new.png"}, Case{"fr", 11, 10, false, "word-en-new.png"},
                          Case{"zh", 0, 0, true, "word-cn-resurrection.png"},
                          Case{"en", 0, 0, true, "word-en-resurrection.png"}}) {
        SCOPED_TRACE(std::string(c.language) + " " + c.frame);
        freshStart();
        platform::setDeviceLanguage(c.language);
        // The language object must be dropped after the device language changes, so that the next
        // use creates one for the new language.
        LocalLanguage::destroyInstance();
        Player::setScore(c.best);
        DesktopJava::setVideoReady(c.video);
        GameScene* scene = lastMove(c.score);
        fill(scene);
        // The two windows have different pointer types, so one side is cast to Node* to give the
        // conditional a common type.
        Node* window = c.video ? static_cast<Node*>(windowOf<ResurrectLayer>(scene)) : windowOf<OverLayer>(scene);
        ASSERT_NE(window, nullptr);
        bool found = false;
        // Children that aren't sprites become null in the cast, and shows answers false for null.
        for (Node* child : window->getChildren()) found |= shows(dynamic_cast<Sprite*>(child), c.frame);
        EXPECT_TRUE(found);
    }
}

TEST_F(GameEndTest, TheCountdownShowsThreeToZeroThenTheGameOverWindow) {
    DesktopJava::setVideoReady(true);
    GameScene* scene = lastMove(250);
    fill(scene);
    ResurrectLayer* offer = windowOf<ResurrectLayer>(scene);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(windowOf<OverLayer>(scene), nullptr);
    // Nothing is settled while the offer is up; the background writes the game as it
    // stands, the full board and the move's pending points, no piece.
    EXPECT_EQ(Player::getCoins(), 50);
    frameLoop()->getEventDispatcher()->dispatchCustomEvent(GameApp::kBackgroundEvent);
    const auto saved = rules::parseSavedGame(savedRecord());
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->score, 250u);
    EXPECT_EQ(tiles(rules::savedBoard(*saved)), 37);
    EXPECT_TRUE(saved->nextNums.empty());
    EXPECT_EQ(saved->nextTag, 0);
    EXPECT_EQ(saved->comboCount, scene->getComboCount());
    EXPECT_EQ(saved->comboPoints, scene->getComboPoints());
    EXPECT_TRUE(contains(calls(), "videoLoad"));

    Label* count = offer->getCountLabel();
    for (int shown = 3; shown >= 0; --shown) {
        SCOPED_TRACE(shown);
        EXPECT_EQ(count->getText(), std::to_string(shown));
        EXPECT_FLOAT_EQ(count->getScale(), 1.2f);
        step(30);
        EXPECT_NEAR(count->getScale(), 1.f, 1e-4);
        step(29);
        EXPECT_EQ(count->getText(), std::to_string(shown));
        EXPECT_NEAR(count->getScale(), 0.8f + 0.4f / 60.f, 1e-4);
        if (shown > 0) step(1);
    }
    // The fourth second ends the offer and the game.
    EXPECT_EQ(windowOf<ResurrectLayer>(scene), offer);
    step(1);
    EXPECT_EQ(windowOf<ResurrectLayer>(scene), nullptr);
    ASSERT_NE(windowOf<OverLayer>(scene), nullptr);
    EXPECT_EQ(Player::getCoins(), 53);
    EXPECT_EQ(savedRecord(), "");
    EXPECT_TRUE(scene->isGameOver());
}

// What a relaunch finds after a kill at the end of a game (a new store and scene stand in
// for the new process): the game saved under the offer ends again, with the offer when a
// video is ready and else the game-over window that pays once; a game paid but not yet
// deleted (the deletion failed, as a kill before it would leave it) pays nothing more and
// is offered no continue.
TEST_F(GameEndTest, ARelaunchOnAFinishedGameEndsItAgainAndPaysOnce) {
    for (bool video : {true, false}) {
        SCOPED_TRACE(video);
        freshStart();
        DesktopJava::setVideoReady(true);
        GameScene* scene = lastMove(730);
        fill(scene);
        ASSERT_NE(windowOf<ResurrectLayer>(scene), nullptr);
        frameLoop()->getEventDispatcher()->dispatchCustomEvent(GameApp::kBackgroundEvent);
        const std::string record = savedRecord();

        InfoUtils::destroyInstance();
        SettingsStore::destroyInstance();
        DesktopJava::setVideoReady(video);
        scene = startGame();
        ASSERT_NE(scene, nullptr);
        EXPECT_TRUE(scene->isGameOver());
        EXPECT_EQ(scene->getScore(), 730u);
        EXPECT_EQ(tiles(scene->boardNumbers()), 37);
        if (video) {
            ASSERT_NE(windowOf<ResurrectLayer>(scene), nullptr);
            EXPECT_EQ(Player::getCoins(), 50);
            EXPECT_EQ(savedRecord(), record);
            continue;
        }
        ASSERT_NE(windowOf<OverLayer>(scene), nullptr);
        EXPECT_EQ(Player::getCoins(), 50 + 8);
        EXPECT_EQ(Player::getScore(), 730u);
        EXPECT_EQ(savedRecord(), "");
    }

    // The finished game written and paid, then the deletion of the saved game fails (the
    // first write of the saved game is its side file and rename).
    freshStart();
    GameScene* scene = lastMove(730);
    int gameWrites = 0;
    FileUtils::setWriteFailurePredicateForTesting([&gameWrites](const std::string& path) {
        return path.find("VexelInfoGame.plist") != std::string::npos && ++gameWrites > 2 ? EIO : 0;
    });
    fill(scene);
    ASSERT_NE(windowOf<OverLayer>(scene), nullptr);
    EXPECT_EQ(Player::getCoins(), 58);
    // Relaunched twice with the deletion still failing, then once with it succeeding.
    for (int relaunch = 0; relaunch < 3; ++relaunch) {
        SCOPED_TRACE(relaunch);
        if (relaunch == 2) FileUtils::setWriteFailurePredicateForTesting(nullptr);
        InfoUtils::destroyInstance();
        SettingsStore::destroyInstance();
        DesktopJava::setVideoReady(true);
        scene = startGame();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(windowOf<ResurrectLayer>(scene), nullptr);
        ASSERT_NE(windowOf<OverLayer>(scene), nullptr);
        EXPECT_EQ(Player::getCoins(), 58);
        EXPECT_EQ(Player::getScore(), 730u);
    }
    EXPECT_EQ(savedRecord(), "");
    // The next game is a new one and pays again, though it ends just like the last.
    DesktopJava::setVideoReady(false);
    scene = lastMove(730);
    fill(scene);
    EXPECT_TRUE(scene->isFinished());
    EXPECT_EQ(Player::getCoins(), 66);
}

TEST_F(GameEndTest, AContinueEmptiesTwelveCellsAndTheOfferComesBackOnTheNextFullBoard) {
    DesktopJava::setVideoReady(true);
    Player::setScore(9000);
    GameScene* scene = lastMove(1234);
    fill(scene);
    ResurrectLayer* offer = windowOf<ResurrectLayer>(scene);
    ASSERT_NE(offer, nullptr);
    // Seventy frames are one full second and ten frames more, so the count stands at 2 when the
    // video starts.
    step(70);
    calls();
    press(named(offer, "continue"));
    // The exact list fixes the order: readiness is asked at the press itself, and only then is the
    // video shown.
    EXPECT_EQ(calls(), (std::vector<std::string>{"videoIsReady", "videoShow"}));
    EXPECT_TRUE(offer->isWaitingForVideo());
    // Frozen while the video plays, however long it takes.
    advance(20.f);
    EXPECT_EQ(offer->getCountLabel()->getText(), "2");
    EXPECT_EQ(windowOf<ResurrectLayer>(scene), offer);

    reward();
    EXPECT_EQ(windowOf<ResurrectLayer>(scene), nullptr);
    EXPECT_EQ(windowOf<OverLayer>(scene), nullptr);
    EXPECT_EQ(tiles(scene->boardNumbers()), 37 - 12);
    int inCells = 0;
    for (const auto& block : scene->getBlocks()) {
        // Sprites and numbers are separate records of the same board, so a continue has to clear
        // both. A tile left on an emptied cell would fail here with its index.
        EXPECT_EQ(block.tile != nullptr, scene->boardNumbers()[block.index] > 0) << block.index;
        inCells += block.tile != nullptr;
    }
    EXPECT_EQ(inCells, 25);
    EXPECT_FALSE(scene->isGameOver());
    EXPECT_EQ(scene->getScore(), 1234u);
    // A continue isn't an ending: no coins are paid and the stored best stays at 9000.
    EXPECT_EQ(Player::getCoins(), 50);
    EXPECT_EQ(Player::getScore(), 9000u);
    EXPECT_TRUE(contains(calls(), "videoLoad"));
    waitForTray(scene);
    // With a null argument this only asks whether a piece is waiting.
    EXPECT_TRUE(scene->trayInfo(nullptr));
    // The latch is clear again, so the game saves again.
    frameLoop()->getEventDispatcher()->dispatchCustomEvent(GameApp::kBackgroundEvent);
    const auto saved = rules::parseSavedGame(savedRecord());
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->score, 1234u);
    EXPECT_EQ(std::count_if(saved->board.begin(), saved->board.end(), [](int v) { return v > 0; }), 25);

    // Full again with a video ready: the offer again, and another continue.
    playUntilFull(scene);
    offer = windowOf<ResurrectLayer>(scene);
    ASSERT_NE(offer, nullptr);
    press(named(offer, "continue"));
    reward();
    EXPECT_FALSE(scene->isGameOver());
    EXPECT_EQ(tiles(scene->boardNumbers()), 25);
    // Full with no video: the game-over window at once, which pays for the whole game.
    DesktopJava::setVideoReady(false);
    playUntilFull(scene);
    EXPECT_EQ(windowOf<ResurrectLayer>(scene), nullptr);
    ASSERT_NE(windowOf<OverLayer>(scene), nullptr);
    // Merges on the way may have raised the score, so the reward is worked out from the final one.
    // Counting from 50 also proves that neither continue paid anything.
    EXPECT_EQ(Player::getCoins(), 50 + rules::coinReward(scene->getScore()));
}

// Loads a board that is already full, so the game is over as soon as it starts, with no drop. The
// 15 pending points are discarded and not added: the score stays 40 and doesn't become 55.
TEST_F(GameEndTest, AContinueDropsThePendingPointsOfTheMoveThatFilledTheBoard) {
    // Written while a move resolved: no piece, two steps and 15 points pending, a full
    // board with nothing to merge.
    DesktopJava::setVideoReady(true);
    int last = 0;
    std::map<int, int> cells = nearlyFull(&last);
    // Fills the last free cell with the number that fits it, so the board is full and still has
    // nothing to merge.
    cells[36] = last;
    rules::SavedGame game;
    game.score = 40;
    game.comboCount = 2;
    game.comboPoints = 15;
    game.board = boardWith(cells);
    storeGame(game);
    GameScene* scene = startGame();
    ASSERT_TRUE(scene->isGameOver());
    EXPECT_EQ(scene->getComboCount(), 2);
    EXPECT_EQ(scene->getComboPoints(), 15u);
    ResurrectLayer* offer = windowOf<ResurrectLayer>(scene);
    ASSERT_NE(offer, nullptr);
    press(named(offer, "continue"));
    reward();
    EXPECT_EQ(scene->getComboCount(), 0);
    EXPECT_EQ(scene->getComboPoints(), 0u);
    EXPECT_EQ(scene->getScore(), 40u);
}

TEST_F(GameEndTest, TheOfferIgnoresOtherPlacementsAndResumesAfterAFailedReport) {
    DesktopJava::setVideoReady(true);
    GameScene* scene = lastMove(10);
    fill(scene);
    ResurrectLayer* offer = windowOf<ResurrectLayer>(scene);
    ASSERT_NE(offer, nullptr);
    press(named(offer, "continue"));
    calls();

    // The double's and the recycle's rewards are not this window's: still frozen, no
    // toast, and no reload from the window (the scene reloads for its recycle).
    for (int placement : {3, 1}) {
        SCOPED_TRACE(placement);
        deliver(placement);
        advance(2.f);
        EXPECT_EQ(windowOf<ResurrectLayer>(scene), offer);
        EXPECT_EQ(offer->getCountLabel()->getText(), "3");
        EXPECT_TRUE(offer->isWaitingForVideo());
        EXPECT_EQ(findNode<Toast>(scene), nullptr);
        EXPECT_EQ(tiles(scene->boardNumbers()), 37);
    }
    // Empties the log, which may hold the scene's own reload, so the next delivery can be checked
    // alone.
    calls();
    deliver(3);
    EXPECT_TRUE(calls().empty());

    // A failed video: "VideoTips" for 3 s, a reload, and the countdown goes on from 3.
    ((VideoAdsDelegate*)offer)->onCompleted(3, ResurrectLayer::kContinuePlacement);
    EXPECT_TRUE(contains(calls(), "videoLoad"));
    Toast* toast = findNode<Toast>(scene);
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->getLabel()->getText(), LocalLanguage::getInstance()->localizedString("VideoTips"));
    EXPECT_FALSE(offer->isWaitingForVideo());
    advance(1.f);
    EXPECT_EQ(offer->getCountLabel()->getText(), "2");
    // One second plus three makes the full four, so the offer has run out and the game-over window
    // is up.
    advance(3.f);
    EXPECT_NE(windowOf<OverLayer>(scene), nullptr);
}

TEST_F(GameEndTest, WithoutAVideoAtThePressTheToastShowsAndTheCountdownGoesOn) {
    DesktopJava::setVideoReady(true);
    GameScene* scene = lastMove(10);
    fill(scene);
    ResurrectLayer* offer = windowOf<ResurrectLayer>(scene);
    ASSERT_NE(offer, nullptr);
    // The video disappears after the offer is already open, so the press must ask about readiness
    // again instead of relying on the earlier answer.
    DesktopJava::setVideoReady(false);
    step(30);
    calls();
    press(named(offer, "continue"));
    EXPECT_FALSE(contains(calls(), "videoShow"));
    Toast* toast = findNode<Toast>(scene);
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->getLabel()->getText(), LocalLanguage::getInstance()->localizedString("NoVideo"));
    step(30);
    EXPECT_EQ(offer->getCountLabel()->getText(), "2");
    step(30);
    EXPECT_EQ(findNode<Toast>(scene), nullptr);  // gone after 1 s
    // 30 + 30 + 30 frames have passed, and 150 more reach the 240 that end the offer. The failed
    // press therefore cost the countdown no time.
    advance(2.5f);
    EXPECT_NE(windowOf<OverLayer>(scene), nullptr);
}

// Four ways out of a video that stays silent. The countdown is frozen at frame 90 each time, and
// either the game continues or the count picks up from there and ends at frame 240.
TEST_F(GameEndTest, AVideoThatNeverReportsBack) {
    GameApp app;
    struct Case {
        const char* name;
        // At most one of the first three flags is set per case; rewardInGrace has an effect only
        // together with foreground.
        bool pressAgainReady, pressAgainUnready, foreground, rewardInGrace;
    };
    for (const Case& c : {Case{"press again with a video", true, false, false, false},
                          Case{"press again without one", false, true, false, false},
                          Case{"back in the foreground, no report", false, false, true, false},
                          Case{"back in the foreground, the report comes late", false, false, true, true}}) {
        SCOPED_TRACE(c.name);
        freshStart();
        DesktopJava::setVideoReady(true);
        GameScene* scene = lastMove(10);
        fill(scene);
        ResurrectLayer* offer = windowOf<ResurrectLayer>(scene);
        ASSERT_NE(offer, nullptr);
        step(90);
        press(named(offer, "continue"));
        advance(30.f);
        ASSERT_EQ(windowOf<ResurrectLayer>(scene), offer) << "the countdown stays frozen";
        calls();

        if (c.pressAgainReady) {
            // Another video; still frozen, and its reward continues the game.
            press(named(offer, "continue"));
            EXPECT_TRUE(contains(calls(), "videoShow"));
            advance(10.f);
            EXPECT_EQ(offer->getCountLabel()->getText(), "2");
            reward();
            EXPECT_FALSE(scene->isGameOver());
            EXPECT_EQ(windowOf<ResurrectLayer>(scene), nullptr);
            // The offer is gone and the game goes on, so the countdown checks at the end of the
            // loop don't apply to this case.
            continue;
        }
        if (c.pressAgainUnready) {
            DesktopJava::setVideoReady(false);
            press(named(offer, "continue"));
            EXPECT_NE(findNode<Toast>(scene), nullptr);
        }
        if (c.foreground) {
            app.enterBackground();
            app.enterForeground();
            // The report may still be on its way: a second of grace, still frozen.
            step(59);
            EXPECT_TRUE(offer->isWaitingForVideo());
            EXPECT_EQ(offer->getCountLabel()->getText(), "2");
            if (c.rewardInGrace) {
                // The helper steps one frame itself, so this reward arrives on the 60th frame and
                // still has to win over the timeout.
                reward();
                EXPECT_FALSE(scene->isGameOver());
                EXPECT_EQ(windowOf<ResurrectLayer>(scene), nullptr);
                continue;
            }
            step(1);
            Toast* toast = findNode<Toast>(scene);
            ASSERT_NE(toast, nullptr);
            EXPECT_EQ(toast->getLabel()->getText(), LocalLanguage::getInstance()->localizedString("VideoTips"));
        }
        // The countdown goes on from where it froze: half a second of "2", then 1 and 0.
        EXPECT_FALSE(offer->isWaitingForVideo());
        // Thirty frames bring the count from 90 to 120, where 1 appears. Another 118 reach 238
        // with the offer still open, and the last two pass 240.
        advance(0.5f);
        EXPECT_EQ(offer->getCountLabel()->getText(), "1");
        step(118);
        EXPECT_EQ(windowOf<ResurrectLayer>(scene), offer);
        step(2);
        EXPECT_EQ(windowOf<ResurrectLayer>(scene), nullptr);
        EXPECT_NE(windowOf<OverLayer>(scene), nullptr);
    }
}

// Whether the double is offered is settled when the window arrives. A video that finishes loading
// later must not make a button appear under the player's finger.
TEST_F(GameEndTest, AVideoReadyOnlyAfterArrivalAddsNoDoubleButton) {
    GameScene* scene = lastMove(300);
    fill(scene);
    OverLayer* over = windowOf<OverLayer>(scene);
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(over->getDoubleButton(), nullptr);
    DesktopJava::setVideoReady(true);
    ASSERT_TRUE(DesktopJava::reportVideoLoaded());
    advance(1.f);
    EXPECT_EQ(over->getDoubleButton(), nullptr);
    EXPECT_EQ(named(over, "double"), nullptr);
}

// The doubled score is capped, not wrapped: 2^63 - 1 gives 2^64 - 2, while 2^63 + 5 would wrap
// round to 10 and gives kMax instead. With 300 against a best of 450, the doubled 600 becomes the
// new best.
TEST_F(GameEndTest, TheDoubleRewardDoublesInSixtyFourBitsOnce) {
    struct Case {
        uint64_t score, stored;
        uint64_t doubled, best;
    };
    const uint64_t two31 = uint64_t{1} << 31;
    const uint64_t two63 = uint64_t{1} << 63;
    for (const Case& c : {Case{100, 1000, 200, 1000}, Case{300, 450, 600, 600}, Case{two31, 0, two31 * 2, two31 * 2},
                          Case{two63 - 1, 0, kMax - 1, kMax - 1}, Case{two63 + 5, 0, kMax, kMax}}) {
        SCOPED_TRACE(c.score);
        freshStart();
        DesktopJava::setVideoReady(true);
        Player::setScore(c.stored);
        GameScene* scene = lastMove(c.score);
        fill(scene);
        // The offer runs out with the video still ready: the window offers the double.
        advance(4.f);
        OverLayer* over = windowOf<OverLayer>(scene);
        ASSERT_NE(over, nullptr);
        Button* twice = over->getDoubleButton();
        ASSERT_NE(twice, nullptr);
        EXPECT_EQ(named(over, "double"), twice);
        // It pulses: 1.2 after half a second, back to 1 after a second.
        step(30);
        EXPECT_NEAR(twice->getScale(), 1.2f, 1e-4);
        step(30);
        EXPECT_NEAR(twice->getScale(), 1.f, 1e-4);
        // Taken after the settlement, because doubling the score must not pay any more coins.
        const int64_t coins = Player::getCoins();
        Sprite* picture = over->getWordPicture();
        calls();
        press(twice);
        EXPECT_EQ(calls(), (std::vector<std::string>{"videoIsReady", "videoShow"}));
        EXPECT_EQ(NxAdsVideoDelegate::getInstance()->getPlacement(), OverLayer::kDoublePlacement);

        // The second report checks that doubling happens once: 100 becomes 200 and must not go on
        // to 400.
        for (int report = 0; report < 2; ++report) {
            SCOPED_TRACE(report);
            reward();
            EXPECT_EQ(over->getShownScore(), c.doubled);
            EXPECT_EQ(over->getScoreLabel()->getText(), std::to_string(c.doubled));
            EXPECT_EQ(Player::getScore(), c.best);
            EXPECT_EQ(over->getDoubleButton(), nullptr);
            EXPECT_EQ(named(over, "double"), nullptr);
            EXPECT_EQ(Player::getCoins(), coins);
            EXPECT_EQ(over->getWordPicture(), picture);
            // The picture is judged by the score before doubling, so 300 against 450 keeps the
            // ordinary one although 600 is now the best.
            EXPECT_TRUE(shows(picture, c.score > c.stored ? "word-en-new.png" : "word-en-over.png"));
            EXPECT_TRUE(contains(calls(), "videoLoad"));
            const Rect box = over->getScoreLabel()->getBoundingBox();
            EXPECT_GE(box.getMinX(), 0.f);
            EXPECT_LE(box.getMaxX(), over->getContentSize().width);
        }
    }
}

TEST_F(GameEndTest, TheDoubleButtonWithoutAVideoAndAfterAFailure) {
    DesktopJava::setVideoReady(true);
    GameScene* scene = lastMove(70);
    fill(scene);
    advance(4.f);
    OverLayer* over = windowOf<OverLayer>(scene);
    ASSERT_NE(over, nullptr);
    // The button was created while a video was ready; taking it away now makes the press itself
    // discover that there is none.
    DesktopJava::setVideoReady(false);
    calls();
    press(over->getDoubleButton());
    EXPECT_FALSE(contains(calls(), "videoShow"));
    Toast* toast = findNode<Toast>(scene);
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->getLabel()->getText(), LocalLanguage::getInstance()->localizedString("NoVideo"));
    advance(1.f);
    EXPECT_EQ(findNode<Toast>(scene), nullptr);

    // Reports for other placements change nothing; a failure keeps the offer.
    for (int placement : {4, 1, 2}) deliver(placement);
    ((VideoAdsDelegate*)over)->onCompleted(3, OverLayer::kDoublePlacement);
    toast = findNode<Toast>(scene);
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->getLabel()->getText(), LocalLanguage::getInstance()->localizedString("VideoTips"));
    // After a failure the button stays and the score is still 70, so the player can try again.
    EXPECT_NE(over->getDoubleButton(), nullptr);
    EXPECT_EQ(over->getShownScore(), 70u);
}

TEST_F(GameEndTest, ArrivalAsksForANativeAdAndAnInterstitialHalfASecondLater) {
    GameScene* scene = lastMove(5);
    // Emptied before the last piece falls, so the next reading holds only what the ending asked
    // for.
    calls();
    fill(scene);
    std::vector<std::string> arrival = calls();
    EXPECT_TRUE(contains(arrival, "nativeLoad"));
    EXPECT_FALSE(contains(arrival, "interstitialShow"));
    step(29);
    EXPECT_FALSE(contains(calls(), "interstitialShow"));
    // The 30th frame is the half second. The exact comparison that follows also proves that the
    // interstitial is asked for once and nothing else with it.
    step(1);
    EXPECT_EQ(calls(), std::vector<std::string>{"interstitialShow"});
}

TEST_F(GameEndTest, TheShareRewardIsPaidOnlyWhenTheShareIsDoneAndOncePerDay) {
    GameScene* scene = lastMove(4321);
    fill(scene);
    OverLayer* over = windowOf<OverLayer>(scene);
    ASSERT_NE(over, nullptr);
    // Read after the settlement, so the checks below measure only the share reward of 5 coins.
    const int64_t settled = Player::getCoins();
    calls();

    press(named(over, "overShare"));
    EXPECT_EQ(calls(), (std::vector<std::string>{
                           "appShare I just played Vexel and scored 4321 points. Can you beat me? "
                           "https://vexelgames.com/vexel"}));
    step(5);
    EXPECT_EQ(Player::getCoins(), settled) << "not before the platform reports the share";
    EXPECT_FALSE(Player::isShareToday());
    ASSERT_TRUE(DesktopJava::reportShareDone());
    step();
    EXPECT_EQ(Player::getCoins(), settled + 5);
    EXPECT_TRUE(Player::isShareToday());

    // The same day: the share goes out, its report pays nothing.
    now += 3600;
    press(named(over, "overShare"));
    ASSERT_TRUE(DesktopJava::reportShareDone());
    step();
    EXPECT_EQ(Player::getCoins(), settled + 5);
    // A day later it pays again.
    now += 86400;
    press(named(over, "overShare"));
    ASSERT_TRUE(DesktopJava::reportShareDone());
    step();
    EXPECT_EQ(Player::getCoins(), settled + 10);
}

TEST_F(GameEndTest, RetryStartsAnEmptyGameAndLeavesNoSavedGame) {
    GameScene* scene = lastMove(77);
    fill(scene);
    OverLayer* over = windowOf<OverLayer>(scene);
    ASSERT_NE(over, nullptr);
    frameLoop()->getEventDispatcher()->dispatchCustomEvent(GameApp::kBackgroundEvent);
    EXPECT_EQ(savedRecord(), "");
    calls();
    press(named(over, "retry"));
    EXPECT_TRUE(contains(calls(), "nativeRemove"));
    // The new scene takes over on the next frame, so the running scene can be read only after this
    // step.
    step();
    auto* next = dynamic_cast<GameScene*>(frameLoop()->getRunningScene());
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, scene);
    EXPECT_EQ(tiles(next->boardNumbers()), 0);
    EXPECT_EQ(next->getScore(), 0u);
    // The settlement had stored 77 as the best before the retry, so the new game starts with it.
    EXPECT_EQ(next->getBestAtStart(), 77u);
    EXPECT_EQ(savedRecord(), "");
}

TEST_F(GameEndTest, HomeLeavesNoSavedGameAndTheNextPlayStartsEmpty) {
    // Not the first play of the install: play starts a game, not the tutorial.
    InfoUtils::getInstance()->setStringForKey(MenuScene::kFirstPlayRecord, MenuScene::kFirstPlayKey, "1766455200");
    GameScene* scene = lastMove(500);
    fill(scene);
    OverLayer* over = windowOf<OverLayer>(scene);
    ASSERT_NE(over, nullptr);
    calls();
    press(named(over, "overHome"));
    EXPECT_TRUE(contains(calls(), "nativeRemove"));
    step();
    Scene* home = frameLoop()->getRunningScene();
    ASSERT_NE(dynamic_cast<MenuScene*>(home), nullptr);
    EXPECT_EQ(savedRecord(), "");
    // Going to the background from the menu must not bring back a saved game either.
    frameLoop()->getEventDispatcher()->dispatchCustomEvent(GameApp::kBackgroundEvent);
    EXPECT_EQ(savedRecord(), "");

    // The whole menu tree is searched, so the button may sit at any depth.
    press(findNamed(home, "play"));
    step();
    auto* next = dynamic_cast<GameScene*>(frameLoop()->getRunningScene());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(tiles(next->boardNumbers()), 0);
    EXPECT_EQ(next->getScore(), 0u);
}
