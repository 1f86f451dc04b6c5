#include "board/GameScene.h"

#include <new>
#include <string>

#include "board/BlockSprite.h"
#include "board/rules/Geometry.h"
#include "pieces/rules/Tray.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/ActionTimeline.h"
#include "engine/CSLoader.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Platform.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "services/AdUtils.h"
#include "services/CommonUtils.h"
#include "services/InfoUtils.h"
#include "services/Player.h"
#include "services/VideoAds.h"


using namespace engine;

namespace {

Sprite* spriteOrEmpty(const std::string& frame) {
    Sprite* s = Sprite::createWithSpriteFrameName(frame);
    return s ? s : Sprite::create();
}

// The help badge on a tool's top right corner, until the tool's introduction has been seen
// (its one-time flag in the "Base" record); nullptr once it has.
Sprite* addHelpBadge(Node* tool, const char* introKey) {
    if (!InfoUtils::getInstance()->valueForKey("Base", introKey).isNull()) return nullptr;
    Sprite* badge = spriteOrEmpty("game-props-help.png");
    const Size toolSize = tool->getContentSize();
    const Size size = badge->getContentSize();
    badge->setPosition(toolSize.width - size.width / 3, toolSize.height - size.height / 3);
    tool->addChild(badge);
    return badge;
}

// The recycle bin's animated content. Without the scene file the bin is still a working
// button, just without its animation.
Node* loadRecycleNode(ActionTimeline** timeline) {
    *timeline = nullptr;
    Node* node = CSLoader::createNode("recycle.csb");
    if (node) {
        ActionTimeline* tl = CSLoader::createTimeline("recycle.csb");
        if (tl) {
            node->runAction(tl);
            tl->gotoFrameAndPause(0);
            tl->retain();
            *timeline = tl;
        }
        return node;
    }
    return Node::create();
}

}  // namespace

GameScene* GameScene::create() {
    GameScene* scene = new (std::nothrow) GameScene();
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

GameScene::~GameScene() {
    VideoAds::removeDelegate(this);
    if (recycleTimeline) recycleTimeline->release();
}

bool GameScene::init() {
    if (!Scene::init()) return false;

    // The tile engine takes the first random-source value of the process, the scene the next.
    BlockSprite::seedSharedEngine();
    randomEngine.seed(platform::readRandomSource());

    score = 0;
    bestAtStart = Player::getScore();
    comboCount = 0;
    comboPoints = 0;
    gameOver = false;
    breakModeOn = false;
    carriedValue1 = 10;
    carriedValue2 = 10;
    maxNum = 2;

    std::vector<int> boardList;
    restoreSavedGame(boardList);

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

    Sprite* cup = spriteOrEmpty("game-cup.png");
    const Size cupSize = cup->getContentSize();
    cup->setPosition(cupSize.width / 2 + 20, pausePos.y);
    addChild(cup);

    Label* best = Label::createWithSystemFont(std::to_string(bestAtStart), CommonUtils::getSystemFont(true), 50);
    best->setTextColor(Color4B(118, 140, 189, 255));
    best->setAnchorPoint(Vec2::ANCHOR_MIDDLE_LEFT);
    best->setPosition(cup->getPositionX() + cupSize.width / 2 + 10, cup->getPositionY());
    addChild(best);

    boardLayer = Layer::create();
    boardLayer->setContentSize(Size(rules::kBoardWidth, rules::kBoardHeight));
    boardLayer->setPosition((W - rules::kBoardWidth) / 2,
                            pausePos.y - bh / 2 - 10 - rules::kBoardHeight - 20 - top);
    addChild(boardLayer);

    buildBoard(boardList);

    const float base = bottom + AdUtils::bannerHeight();
    spinSprite = spriteOrEmpty("game-spin.png");
    spinSprite->setPosition(W / 2, (base + boardLayer->getPositionY()) * 3 / 5);
    spinSprite->setVisible(false);
    addChild(spinSprite);

    buildToolButtons(base);

    complexCheck(rules::occupiedCells(currentBoard()));

    auto* listener = EventListenerCustom::create(kBackgroundEvent, [this](EventCustom*) { save(); });
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    AdUtils::interstitialLoad();
    VideoAds::load();
    return true;
}

void GameScene::buildBoard(const std::vector<int>& boardList) {
    const bool restore = boardList.size() == static_cast<size_t>(rules::kCellCount);
    blocks.clear();
    blocks.reserve(rules::kCellCount);
    for (int i = 0; i < rules::kCellCount; ++i) {
        const rules::Point centre = rules::cellCentre(i);
        Sprite* bg = spriteOrEmpty("game-square-bg-bg.png");
        bg->setPosition(centre.x, centre.y);
        boardLayer->addChild(bg);

        Block block;
        block.index = i;
        for (int n : rules::neighbours(i)) block.neighbours.push_back(n);
        block.position = bg->getPosition();
        blocks.push_back(block);

        if (restore && boardList[i] >= 1) {
            BlockSprite* tile = BlockSprite::createWithNum(boardList[i]);
            if (tile) putTile(tile, i);
        }
    }
}

void GameScene::putTile(BlockSprite* tile, int cell) {
    tile->setPosition(blocks.at(cell).position);
    boardLayer->addChild(tile);
    blocks[cell].tile = tile;
    addBreakListener(tile, cell);
    if (tile->num == 8) introForMaxBlock(tile);
}

void GameScene::buildToolButtons(float base) {
    const Size win = getContentSize();

    // Recycle: the bin picture with the scene file's animation on it, optionally badged.
    recycleBtn = Button::create();
    recycleBtn->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    Sprite* bin = spriteOrEmpty("game-recycle-bg.png");
    const Size binSize = bin->getContentSize();
    Node* content = loadRecycleNode(&recycleTimeline);
    content->setPosition(binSize.width / 2, binSize.height / 2);
    bin->addChild(content);
    recycleHelpBadge = addHelpBadge(bin, "DeleteIntro");
    recycleBtn->setPreferredSize(binSize);
    const Size rs = recycleBtn->getContentSize();
    bin->setPosition(rs.width / 2, rs.height - binSize.height / 2);
    recycleBtn->addChild(bin);
    recycleBtn->setTouchUpInsideCallback(
        [this](Ref* sender, Button::EventType event) { deleteBtnTouchUpInside(sender, event); });
    recycleBtn->setPosition(rs.width / 2 + 20, base + rs.height / 2);
    recycleBtn->setName("recycle");
    addChild(recycleBtn);
    recycleTarget = recycleBtn->convertToWorldSpace(bin->getPosition());

    // Hammer, mirroring the bin on the right.
    hammerBtn = Button::create();
    hammerBtn->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    hammerSprite = spriteOrEmpty("game-hammer.png");
    const Size hammerSize = hammerSprite->getContentSize();
    hammerHelpBadge = addHelpBadge(hammerSprite, "BreakIntro");
    hammerBtn->setPreferredSize(hammerSize);
    const Size hs = hammerBtn->getContentSize();
    hammerSprite->setPosition(hs.width / 2, hs.height - hammerSize.height / 2);
    hammerBtn->addChild(hammerSprite);
    hammerBtn->setTouchUpInsideCallback(
        [this](Ref* sender, Button::EventType event) { breakBtnTouchUpInside(sender, event); });
    hammerBtn->setPosition(win.width - recycleBtn->getPositionX(), base + hs.height / 2);
    hammerBtn->setName("hammer");
    addChild(hammerBtn);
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

void GameScene::over() {
    // The game-over window arrives with the end-of-game screens; until then the scene waits.
}

void GameScene::onCompleted(int status, int placement) {
    // The tools' rewards (placements 1 and 2) arrive with the tools; other placements
    // belong to other windows.
    (void)status;
    (void)placement;
}

void GameScene::pauseBtnTouchUpInside(Ref*, Button::EventType) { CommonUtils::playClickSound(); }

void GameScene::deleteBtnTouchUpInside(Ref*, Button::EventType) { CommonUtils::playClickSound(); }

void GameScene::breakBtnTouchUpInside(Ref*, Button::EventType) { CommonUtils::playClickSound(); }

void GameScene::introForMaxBlock(BlockSprite* tile) {
    // The 8's explanation window and its one-time hint come with the 8 introduction.
    (void)tile;
}

void GameScene::showIntroForMaxBlock() {}

// ---- board queries ----

rules::Board GameScene::currentBoard() const {
    rules::Board board{};
    for (size_t i = 0; i < blocks.size() && i < board.size(); ++i)
        board[i] = blocks[i].tile ? blocks[i].tile->num : 0;
    return board;
}

int GameScene::getBlockIndex(const Vec2& point) const {
    // blocks hold the same centres as the rules' geometry, so its cell test is ours.
    return rules::cellAt(point.x, point.y);
}

// ---- queries ----

std::array<int, 37> GameScene::boardNumbers() const { return currentBoard(); }

bool GameScene::trayInfo(TrayInfo* info) const {
    if (!nextBlockNode) return false;
    if (info) {
        info->tag = nextBlockNode->getTag();
        info->rotation = nextBlockNode->getRotation();
        info->nums.clear();
        for (BlockSprite* tile : nextBlockSprites) info->nums.push_back(tile->num);
        Node* parent = nextBlockNode->getParent();
        info->position = parent ? parent->convertToWorldSpace(nextBlockNode->getPosition())
                                : nextBlockNode->getPosition();
        info->dragging = nextBlockNode->getLocalZOrder() == 999;
    }
    return true;
}

Vec2 GameScene::boardOrigin() const { return boardLayer->convertToWorldSpace(Vec2::ZERO); }

Vec2 GameScene::cellWorldCentre(int cell) const {
    if (cell < 0 || cell >= static_cast<int>(blocks.size())) return Vec2::ZERO;
    return boardLayer->convertToWorldSpace(blocks[cell].position);
}

std::vector<Vec2> GameScene::trayTileWorldCentres() const {
    std::vector<Vec2> centres;
    for (BlockSprite* tile : nextBlockSprites) {
        Node* parent = tile->getParent();
        centres.push_back(parent ? parent->convertToWorldSpace(tile->getPosition()) : tile->getPosition());
    }
    return centres;
}

float GameScene::dragLift() const {
    if (!nextBlockNode) return 0.f;
    return rules::dragLift(nextBlockNode->getRotation(), static_cast<int>(nextBlockSprites.size()));
}

bool GameScene::dragEndFor(const std::vector<int>& cells, Vec2* touchEnd) const {
    if (!nextBlockNode || cells.size() != nextBlockSprites.size() || cells.empty()) return false;
    for (int c : cells)
        if (c < 0 || c >= rules::kCellCount) return false;
    const int count = static_cast<int>(cells.size());
    const rules::Point centre = rules::pieceCentreFor(cells);
    if (rules::cellsUnder(centre, count, nextBlockNode->getRotation()) != cells) return false;
    const Vec2 world = boardLayer->convertToWorldSpace(Vec2(centre.x, centre.y));
    Node* parent = nextBlockNode->getParent();
    const Vec2 inParent = parent ? parent->convertToNodeSpace(world) : world;
    if (touchEnd) *touchEnd = Vec2(inParent.x, inParent.y - dragLift());
    return true;
}

std::string GameScene::getScoreLabelText() const {
    return currentScoreLabel ? currentScoreLabel->getString() : std::string();
}

Node* GameScene::getButton(const std::string& name) const {
    if (name == "pause") return pauseBtn;
    if (name == "recycle") return recycleBtn;
    if (name == "hammer") return hammerBtn;
    return nullptr;
}
