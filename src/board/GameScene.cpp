#include "board/GameScene.h"

#include <new>
#include <string>

#include "app/GameApp.h"
#include "board/BlockSprite.h"
#include "board/rules/Geometry.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Platform.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "pieces/PieceTray.h"
#include "pieces/ToolButtons.h"
#include "services/AdUtils.h"
#include "services/CommonUtils.h"
#include "services/Player.h"
#include "services/VideoAds.h"

using namespace engine;

GameScene* GameScene::create() {
    GameScene* scene = new (std::nothrow) GameScene();
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

GameScene::GameScene() = default;

GameScene::~GameScene() { VideoAds::removeDelegate(this); }

bool GameScene::init() {
    if (!Scene::init()) return false;

    // The tile engine takes the first random-source value of the process, the scene the next.
    BlockSprite::seedSharedEngine();
    randomEngine.seed(platform::readRandomSource());

    bestAtStart = Player::getScore();
    restoreSavedGame();

    const float top = CommonUtils::designMarginTopCompact();
    const float bottom = CommonUtils::designMarginBottom();
    const Size win = getContentSize();
    const float W = win.width;
    const float H = win.height;

    addChild(LayerColor::create(Color4B(25, 29, 41, 255)));

    Button* pause = Button::create("game-pause.png");
    if (pause->getBackground())
        pause->getBackground()->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    pause->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    pause->setTouchUpInsideCallback(
        [this](Ref* sender, Button::EventType event) { pauseBtnTouchUpInside(sender, event); });
    const float bw = pause->getContentSize().width;
    const float bh = pause->getContentSize().height;
    pause->setPosition(W - bw / 2 - 10, H - bh / 2 - 10 - top);
    pause->setName("pause");
    addChild(pause);
    pauseBtn = pause;
    const Vec2 pausePos = pause->getPosition();

    currentScoreLabel = Label::createWithSystemFont(std::to_string(score), CommonUtils::getSystemFont(true), 105);
    currentScoreLabel->setTextColor(Color4B::WHITE);
    currentScoreLabel->setAnchorPoint(Vec2::ANCHOR_MIDDLE_RIGHT);
    currentScoreLabel->setPosition(pausePos.x - (bw / 2 + 20), pausePos.y);
    addChild(currentScoreLabel);

    Sprite* cup = Sprite::createOrEmpty("game-cup.png");
    const Size cupSize = cup->getContentSize();
    cup->setPosition(cupSize.width / 2 + 20, pausePos.y);
    addChild(cup);

    Label* best = Label::createWithSystemFont(std::to_string(bestAtStart), CommonUtils::getSystemFont(true), 50);
    best->setTextColor(Color4B(118, 140, 189, 255));
    best->setAnchorPoint(Vec2::ANCHOR_MIDDLE_LEFT);
    best->setPosition(cup->getPositionX() + cupSize.width / 2 + 10, cup->getPositionY());
    addChild(best);

    boardLayer = BoardView::create();
    if (!boardLayer) return false;
    boardLayer->setPosition((W - rules::kBoardWidth) / 2,
                            pausePos.y - bh / 2 - 10 - rules::kBoardHeight - 20 - top);
    boardLayer->setTileAdded([this](BlockSprite* tile, int cell) { onTileAdded(tile, cell); });
    addChild(boardLayer);

    const float base = bottom + AdUtils::bannerHeight();
    spinSprite = Sprite::createOrEmpty("game-spin.png");
    spinSprite->setPosition(W / 2, (base + boardLayer->getPositionY()) * 3 / 5);
    spinSprite->setVisible(false);
    addChild(spinSprite);

    tools = std::make_unique<ToolButtons>(
        this, boardLayer, base,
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
        EventListenerCustom::create(GameApp::kBackgroundEvent, [this](EventCustom*) { save(); });
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    AdUtils::interstitialLoad();
    VideoAds::load();
    return true;
}

void GameScene::onTileAdded(BlockSprite* tile, int cell) {
    addBreakListener(tile, cell);
    if (tile->num == 8) introForMaxBlock(tile);
}

void GameScene::onEnterTransitionDidFinish() {
    Scene::onEnterTransitionDidFinish();
    VideoAds::addDelegate(this);
    VideoAds::load();
}

void GameScene::onExitTransitionDidStart() {
    VideoAds::removeDelegate(this);
    Scene::onExitTransitionDidStart();
}

int GameScene::getBlockIndex(const Vec2& point) const { return boardLayer->getBlockIndex(point); }

// ---- queries ----

bool GameScene::trayInfo(TrayInfo* info) const {
    Node* node = tray->getNextBlockNode();
    if (!node) return false;
    if (info) {
        info->tag = node->getTag();
        info->rotation = node->getRotation();
        info->nums = dealt.nums;
        Node* parent = node->getParent();
        info->position = parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
        info->dragging = tray->isDragging();
    }
    return true;
}

Node* GameScene::getNextBlockNode() const { return tray->getNextBlockNode(); }

Vec2 GameScene::boardOrigin() const { return boardLayer->convertToWorldSpace(Vec2::ZERO); }

Vec2 GameScene::cellWorldCentre(int cell) const {
    if (cell < 0 || cell >= rules::kCellCount) return Vec2::ZERO;
    return boardLayer->convertToWorldSpace(boardLayer->cellPosition(cell));
}

std::vector<Vec2> GameScene::trayTileWorldCentres() const { return tray->trayTileWorldCentres(); }

float GameScene::dragLift() const { return tray->dragLift(); }

bool GameScene::dragEndFor(const std::vector<int>& cells, Vec2* touchEnd) const {
    return tray->dragEndFor(cells, touchEnd);
}

std::string GameScene::getScoreLabelText() const {
    return currentScoreLabel ? currentScoreLabel->getString() : std::string();
}

Node* GameScene::getButton(const std::string& name) const {
    if (name == "pause") return pauseBtn;
    if (name == "recycle") return tools->getRecycleButton();
    if (name == "hammer") return tools->getHammerButton();
    return nullptr;
}
