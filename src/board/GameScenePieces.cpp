// The scene's side of the tray and the tools: what is dealt, and what a break means for
// the board. The parts themselves live in src/pieces.

#include "board/BlockSprite.h"
#include "board/GameScene.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/FrameLoop.h"
#include "engine/InstantAction.h"
#include "engine/IntervalAction.h"
#include "engine/Platform.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"
#include "engine/Touch.h"
#include "pieces/MaxTileIntro.h"
#include "pieces/PieceTray.h"
#include "pieces/ToolButtons.h"
#include "pieces/rules/Tray.h"
#include "screens/HelpLayer.h"
#include "screens/MaxIntroLayer.h"
#include "screens/PauseLayer.h"
#include "services/AudioEngine.h"
#include "services/CommonUtils.h"
#include "services/InfoUtils.h"
#include "services/LocalLanguage.h"
#include "services/VideoAds.h"

using namespace engine;

// Deals and swaps the player's piece and runs the two tools paid for with a video, the recycle bin
// and the hammer. createNextBlockSprites uses up a saved piece first, otherwise deals one for the
// board, and hands dealt to the tray. A tool button opens its help while its badge is there, and
// later asks for a video; onCompleted turns the reward into a recycle or break mode. A recycle
// that comes during a move, or with no piece out, waits in recyclePending for the next deal.
void GameScene::createNextBlockSprites() {
    if (!savedNextNums.empty()) {
        dealt = rules::restorePiece(savedNextNums, savedNextTag);
        savedNextNums.clear();
    } else {
        BlockSprite::seedSharedEngine();
        rules::dealPieceInto(board, maxNum, randomEngine, dealt);
    }
    tray->createNextBlockSprites(dealt);
    if (recyclePending) {
        // Reset before the call: recycle sets the flag again if the tray has no piece, and its
        // callback comes back through this method.
        recyclePending = false;
        recycle();
    }
}

// Empties the tray and the numbers behind it together; a save made before the next deal then
// stores no piece and tag 0.
void GameScene::clearNextBlockSprites() {
    tray->clearNextBlockSprites();
    dealt.clear();
}

void GameScene::clearMaskBlocks() { tray->clearMaskBlocks(); }

void GameScene::spinSpriteShow() { tray->spinSpriteShow(); }

void GameScene::spinSpriteHide() { tray->spinSpriteHide(); }

bool GameScene::isBreakModeOn() const { return tools->isBreakModeOn(); }

void GameScene::breakMode(bool on) { tools->breakMode(on); }

void GameScene::addBreakListener(BlockSprite* tile, int cellIndex) {
    tools->addBreakListener(tile, cellIndex, [this](int cell) { breakTile(cell); });
}

void GameScene::breakTile(int cell) {
    // A move's actions still hold its tiles: nothing breaks until it has ended.
    if (moveResolving || cell < 0 || cell >= rules::kCellCount || board[cell] == 0) return;
    // Number and tile go together, 0 being an empty cell to the rules. A break earns no points and
    // starts no merge check.
    board[cell] = 0;
    boardLayer->breakTile(cell);
}

void GameScene::onCompleted(int status, int placement) {
    if (placement != kRecyclePlacement && placement != kHammerPlacement) return;
    if (status == 3) CommonUtils::showMsg(LocalLanguage::getInstance()->localizedString("VideoTips"), 3.f, nullptr);
    if (status == 0) {
        // A reward arms the hammer; a second report of the same video changes nothing.
        if (placement == kHammerPlacement)
            breakMode(true);
        else
            recycle();
    }
    // Whatever the status of a tool's video, the next one is loaded so that the tools can offer
    // it.
    VideoAds::load();
}

void GameScene::recycle() {
    Node* node = tray->getNextBlockNode();
    if (!node || moveResolving) {
        // The reward is not lost: the piece dealt when the move ends goes instead.
        recyclePending = true;
        return;
    }
    AudioEngine::getInstance()->playEffect("delete", 0.6f, false);
    Button* bin = tools->getRecycleButton();
    bin->setEnabled(false);
    // The piece stops reacting now, but dealt keeps its numbers until the callback, so a save
    // during the flight still holds the old piece.
    FrameLoop::getInstance()->getEventDispatcher()->removeNodeListeners(node);
    Node* parent = node->getParent();
    // MoveTo works in the parent's space, so the bin's position is converted from world
    // coordinates first.
    const Vec2 target = parent ? parent->convertToNodeSpace(tools->getRecycleTarget()) : tools->getRecycleTarget();
    const float sixth = 1.f / 6.f;
    node->runAction(Sequence::create(Parallel::create(ScaleTo::create(sixth, 0.f), MoveTo::create(sixth, target), nullptr),
                                     Callback::create([this, bin] {
                                         // Clearing comes first, because it empties dealt, which
                                         // the new deal then fills.
                                         clearNextBlockSprites();
                                         createNextBlockSprites();
                                         bin->setEnabled(true);
                                     }),
                                     nullptr));
    spinSpriteHide();
    if (Timeline* timeline = tools->getRecycleTimeline()) timeline->playFrom(0, false);
    if (isBreakModeOn()) breakMode(false);
}

void GameScene::pauseBtnTouchUpInside(Ref*, Button::EventType) {
    CommonUtils::playClickSound();
    if (PauseLayer* pause = PauseLayer::create(this)) addChild(pause);
}

namespace {

// The toast that stands in for a video nobody has: "NoVideo", then the share dialog.
void noVideoThenShare() {
    LocalLanguage* strings = LocalLanguage::getInstance();
    CommonUtils::showMsg(strings->localizedString("NoVideo"), 1.5f, [] {
        LocalLanguage* s = LocalLanguage::getInstance();
        CommonUtils::share(Vec2::ZERO, LocalLanguage::fill(s->localizedString("AppShareWord"), {s->localizedString("AppName")}),
                           nullptr, true);
    });
}

}  // namespace

// Returns true when the press was spent on the help. badge refers to the caller's own pointer, so
// setting it to null lets the next press through to the tool itself.
bool GameScene::openToolHelp(Sprite*& badge, const char* introKey, int page) {
    if (!badge) return false;
    InfoUtils::getInstance()->setStringForKey("Base", introKey, std::to_string(platform::currentTime()));
    if (HelpLayer* help = HelpLayer::create()) {
        help->startPage = page;
        addChild(help);
    }
    badge->removeFromParent();
    badge = nullptr;
    return true;
}

// The first that applies uses up the press: the help, a video or, with none ready, the message
// that leads to sharing.
void GameScene::deleteBtnTouchUpInside(Ref*, Button::EventType) {
    CommonUtils::playClickSound();
    if (openToolHelp(tools->recycleHelpBadge(), "DeleteIntro", 0)) return;
    if (VideoAds::isReady())
        VideoAds::show(kRecyclePlacement);
    else
        noVideoThenShare();
}

void GameScene::breakBtnTouchUpInside(Ref*, Button::EventType) {
    CommonUtils::playClickSound();
    if (openToolHelp(tools->hammerHelpBadge(), "BreakIntro", 1)) return;
    // An armed hammer is put away without a video; only an unarmed one asks for it.
    if (isBreakModeOn())
        breakMode(false);
    else if (VideoAds::isReady())
        VideoAds::show(kHammerPlacement);
    else
        noVideoThenShare();
}

// complexCheck prepares intros for the tiles at the steps' targets before the steps play. One is
// used only if it was made for this very tile and its taps are not registered yet; otherwise the
// intro is built on the spot.
void GameScene::introForMaxBlock(BlockSprite* tile) {
    // The hammer's listener came first on every tile, so an armed hammer keeps its band.
    for (MaxTileIntro::Prepared& ready : moveIntros)
        if (ready.tile == tile && ready.taps && !ready.taps->isRegistered()) {
            MaxTileIntro::introduce(tile, tile->getNum(), [this] { showIntroForMaxBlock(); }, ready);
            return;
        }
    MaxTileIntro::introduce(tile, tile->getNum(), [this] { showIntroForMaxBlock(); });
}

void GameScene::showIntroForMaxBlock() {
    if (MaxIntroLayer* intro = MaxIntroLayer::create()) addChild(intro);
}
