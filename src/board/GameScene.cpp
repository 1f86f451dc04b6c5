#include "board/GameScene.h"

#include <new>
#include <string>

#include "board/BlockSprite.h"
#include "board/PlayLayout.h"
#include "board/rules/Geometry.h"
#include "engine/Application.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/FrameLoop.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Platform.h"
#include "engine/Sprite.h"
#include "pieces/PieceTray.h"
#include "pieces/ToolButtons.h"
#include "services/AdUtils.h"
#include "services/CommonUtils.h"
#include "services/Player.h"
#include "services/VideoAds.h"

using namespace engine;

namespace {

constexpr size_t kBusiestNodes = 128;
// A full board draws about 180 commands; 8s' glows, their hint and a move's parts add to it.
constexpr size_t kBusiestCommands = 512;

}  // namespace

GameScene* GameScene::create() {
    return engine::autoreleaseIfInit(new (std::nothrow) GameScene(), &GameScene::init);
}

// The constructor and destructor are defined here because the header only forward-declares
// ToolButtons, and destroying its unique_ptr needs the full type.
GameScene::GameScene() = default;

// onExitStarted also removes the delegate; this covers a scene destroyed without leaving the
// screen that way.
GameScene::~GameScene() { VideoAds::removeDelegate(this); }

bool GameScene::init() {
    if (!Scene::init()) return false;
    // A full board's tiles and the move's banners, gain and piece, with room to spare.
    FrameLoop::getInstance()->reserve(kBusiestNodes, kBusiestCommands);

    // The tile engine takes the first random-source value of the process, the scene the next.
    BlockSprite::seedSharedEngine();
    randomEngine.seed(platform::readRandomSource());

    bestAtStart = Player::getScore();
    restoreSavedGame();

    PlayLayout::addBackground(this);

    Button* pause = PlayLayout::addPauseButton(this);
    pause->setTouchUpInsideCallback(
        [this](Ref* sender, Button::EventType event) { pauseBtnTouchUpInside(sender, event); });
    pauseBtn = pause;
    const float bw = pause->getContentSize().width;
    const Vec2 pausePos = pause->getPosition();

    currentScoreLabel = Label::create(std::string(), CommonUtils::getSystemFont(true), 105);
    currentScoreLabel->setTextColor(Color4B::WHITE);
    currentScoreLabel->setAnchorPoint(Vec2::ANCHOR_MIDDLE_RIGHT);
    currentScoreLabel->setPosition(pausePos.x - (bw / 2 + 20), pausePos.y);
    addChild(currentScoreLabel);

    Sprite* cup = Sprite::createOrEmpty("game-cup.png");
    const Size cupSize = cup->getContentSize();
    cup->setPosition(cupSize.width / 2 + 20, pausePos.y);
    addChild(cup);

    Label* best = Label::create(std::to_string(bestAtStart), CommonUtils::getSystemFont(true), 50);
    best->setTextColor(Color4B(118, 140, 189, 255));
    best->setAnchorPoint(Vec2::ANCHOR_MIDDLE_LEFT);
    best->setPosition(cup->getPositionX() + cupSize.width / 2 + 10, cup->getPositionY());
    addChild(best);
    // The best score and the score share the row between the cup and the pause button;
    // the best takes at most half of it (shrunk beyond), the score the rest.
    const float row = currentScoreLabel->getPositionX() - best->getPositionX() - 30;
    best->shrinkToWidth(row / 2);
    scoreRoom = row - best->getContentSize().width * best->getScale();
    showScore(std::to_string(score));

    boardLayer = PlayLayout::addBoard(this, pause);
    if (!boardLayer) return false;
    boardLayer->setTileAdded([this](BlockSprite* tile, int cell) { onTileAdded(tile, cell); });

    spinSprite = PlayLayout::addSpinSprite(this, boardLayer, 0);

    tools = std::make_unique<ToolButtons>(
        this, boardLayer, PlayLayout::toolRowBase(),
        [this](Ref* sender, Button::EventType event) { deleteBtnTouchUpInside(sender, event); },
        [this](Ref* sender, Button::EventType event) { breakBtnTouchUpInside(sender, event); });

    // A move's actions still hold its tiles: the hammer waits until the move has ended.
    tools->setBreakAllowed([this] { return !moveResolving; });

    tray = std::make_unique<PieceTray>(this, boardLayer, spinSprite);
    PieceTray::Hooks hooks;
    hooks.touchBegins = [this] {
        if (isBreakModeOn()) breakMode(false);
        return true;
    };
    hooks.previewFits = [this](const std::vector<int>& cells) { return rules::dropFits(board, cells); };
    hooks.placed = [this](const std::vector<int>& cells) { placed(cells); };
    tray->setHooks(std::move(hooks));

    // Tiles that cannot be made leave their cells looking empty; the board keeps the numbers.
    boardLayer->showBoard(board);

    complexCheck(rules::occupiedCells(board));

    auto* listener =
        CustomEventListener::create(engine::Application::kBackgroundEvent, [this](CustomEvent*) { save(); });
    FrameLoop::getInstance()->getEventDispatcher()->addNodeListener(listener, this);

    AdUtils::interstitialLoad();
    VideoAds::load();
    return true;
}

void GameScene::onTileAdded(BlockSprite* tile, int cell) {
    addBreakListener(tile, cell);
    if (tile->getNum() == rules::kMaxNumber) introForMaxBlock(tile);
}

// Paired with onExitStarted: the scene is registered for video results only between the two.
void GameScene::onEntryFinished() {
    Scene::onEntryFinished();
    VideoAds::addDelegate(this);
    VideoAds::load();
}

void GameScene::onExitStarted() {
    VideoAds::removeDelegate(this);
    Scene::onExitStarted();
}

int GameScene::getBlockIndex(const Vec2& point) const { return boardLayer->getBlockIndex(point); }

// ---- queries ----

bool GameScene::trayInfo(TrayInfo* info) const { return tray->trayInfo(info); }

Node* GameScene::getNextBlockNode() const { return tray->getNextBlockNode(); }

Vec2 GameScene::boardOrigin() const { return boardLayer->convertToWorldSpace(Vec2::ZERO); }

Vec2 GameScene::cellWorldCentre(int cell) const { return boardLayer->cellWorldCentre(cell); }

std::vector<Vec2> GameScene::trayTileWorldCentres() const { return tray->trayTileWorldCentres(); }

float GameScene::dragLift() const { return tray->dragLift(); }

bool GameScene::dragEndFor(const std::vector<int>& cells, Vec2* touchEnd) const {
    return tray->dragEndFor(cells, touchEnd);
}

std::string GameScene::getScoreLabelText() const {
    return currentScoreLabel ? currentScoreLabel->getText() : std::string();
}

// An unknown name gives nullptr. The two tool names need tools, so ask after a successful init.
Node* GameScene::getButton(const std::string& name) const {
    if (name == "pause") return pauseBtn;
    if (name == "recycle") return tools->getRecycleButton();
    if (name == "hammer") return tools->getHammerButton();
    return nullptr;
}
