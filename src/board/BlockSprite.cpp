/*
 * Builds a numbered tile from a tinted square with child pictures on it, and animates its growth
 * and explosion. Creation stores the number and then runs init, which reads it for the tint, the
 * picture and an 8's glow. addOne changes the number at once and lets actions bring the look after
 * it: a growth ends in numAnimate, an 8 goes to explode. prepareGrowth, prepareExplosion and
 * giveGlow stock parts ahead of time; addOne, explode and numAnimate spend them, and build what is
 * not in stock.
 */
#include "board/BlockSprite.h"

#include <cstdio>
#include <new>
#include <string>

#include "board/rules/Merge.h"
#include "board/rules/Random.h"
#include "engine/ClippingNode.h"
#include "engine/InstantAction.h"
#include "engine/IntervalAction.h"
#include "engine/Platform.h"
#include "engine/SpriteFrameCache.h"
#include "services/AudioEngine.h"

using namespace engine;

namespace {

using rules::kMaxNumber;

// Valid until the next call on the same thread; one buffer, so growing a tile or showing
// a dealt number makes no string.
const std::string& numberFrame(int n) {
    thread_local std::string name;
    char text[32];
    std::snprintf(text, sizeof text, "game-square-%d.png", n);
    name.assign(text);
    return name;
}

// Below 1 becomes 1 and above kMaxNumber becomes kMaxNumber: 0 gives 1, 12 gives 8.
int clampNumber(int n) { return n > kMaxNumber ? kMaxNumber : (n < 2 ? 1 : n); }

}  // namespace

BlockSprite::~BlockSprite() = default;

void BlockSprite::seedSharedEngine() {
    static bool sourceSet = false;
    if (!sourceSet) {
        sourceSet = true;
        // Installed before sharedEngine() below, so that call finds the source in place.
        rules::setSharedSeedSource([] { return engine::platform::readRandomSource(); });
    }
    rules::sharedEngine();
}

int BlockSprite::randomNum(int n) {
    seedSharedEngine();
    return rules::randomNum(n);
}

BlockSprite* BlockSprite::createWithNum(int n) {
    return engine::autoreleaseIfInit(new (std::nothrow) BlockSprite(), &BlockSprite::initWithNum, n);
}

bool BlockSprite::initWithNum(int n) {
    // Must precede init(), which chooses tint, picture and glow from num; otherwise the tile would
    // be set up as a 1.
    num = clampNumber(n);
    return init();
}

bool BlockSprite::setNum(int n) {
    const int shown = clampNumber(n);
    SpriteFrame* picture = SpriteFrameCache::getInstance()->findFrame(numberFrame(shown));
    // Both refusals come before the first change, so false leaves the tile as it was. An 8 is
    // refused because numAnimate would hang a second glow on its number picture.
    if (!picture || num == kMaxNumber) return false;
    num = shown;
    const Color3B colour = getBGColor(num);
    setColor(colour);
    extSprite->setColor(colour);
    numSprite->setFrame(picture);
    numAnimate();
    return true;
}

BlockSprite* BlockSprite::create(int n) { return createWithNum(randomNum(n)); }

Color3B BlockSprite::getBGColor(int n) {
    switch (n) {
        case 1: return {126, 60, 150};
        case 2: return {239, 116, 39};
        case 3: return {232, 76, 87};
        case 4: return {23, 168, 215};
        case 5: return {0, 188, 166};
        case 6: return {239, 196, 39};
        case 7: return {119, 198, 109};
        default: return {255, 255, 255};
    }
}

bool BlockSprite::init() {
    // Sprite's initWith* functions call init() again, so the frame is set by hand.
    SpriteFrame* square = SpriteFrameCache::getInstance()->findFrame("game-square-bg.png");
    if (!square || !Sprite::init()) return false;
    setFrame(square);
    // The square's tint and its vanishing in an explosion are its own; the number
    // picture, the glow and the flashes keep their colours and stay visible.
    setCascadeColorEnabled(false);
    setCascadeOpacityEnabled(false);
    const Color3B colour = getBGColor(num);
    setColor(colour);

    // The size is the one the square's frame gave. The connector gets a plain position because
    // showConnector and slideConnector move it relative to that.
    const Size size = getContentSize();
    extSprite = Sprite::createOrEmpty("game-square-ext.png");
    extSprite->setColor(colour);
    extSprite->setPosition(size.width / 2, size.height / 2);
    addChild(extSprite, -1);
    extSprite->setVisible(false);

    numSprite = Sprite::createOrEmpty(numberFrame(num));
    numSprite->setNormalizedPosition(Vec2(0.5f, 0.5f));
    addChild(numSprite, 1);
    // Room for an 8's glow, so that becoming an 8 later allocates nothing for it.
    numSprite->reserveChildren(2);

    // Gives a tile created as an 8 its glow; numSprite has to exist by now, since the glow becomes
    // its child.
    numAnimate();

    hammerMark = Sprite::createOrEmpty("game-props-hammer2.png");
    hammerMark->setNormalizedPosition(Vec2(0.5f, 0.5f));
    addChild(hammerMark, 9);
    hammerMark->setOpacity(0);
    // Fully transparent outside break mode: kept out of the draw walk until then.
    hammerMark->setVisible(false);
    return true;
}

// The parts belong to no node yet, so the returned Glow's references keep them alive until
// numAnimate attaches them. Each step of the turn is 60 / 24 = 2.5 degrees, a full circle taking 6
// s.
BlockSprite::Glow BlockSprite::makeGlow() {
    Glow glow;
    Sprite* light = Sprite::createOrEmpty("game-square-8-light.png");
    // 60 degrees a second, in steps of 1/24 s: a still board with 8s redraws 24 times a
    // second, in the same frames as a waiting double's spin. Started when the glow is shown:
    // its steps count from then.
    glow.turn = TurnInSteps::create(60.f, 24.f);
    ClippingNode* clip = ClippingNode::create(Sprite::createOrEmpty("game-square-8-mask.png"));
    clip->setAlphaThreshold(0.01f);
    clip->setNormalizedPosition(Vec2(0.5f, 0.5f));
    clip->addChild(light);
    glow.clip = clip;
    glow.light = light;
    Sprite* shade = Sprite::createOrEmpty("game-square-8-shade.png");
    shade->setNormalizedPosition(Vec2(0.5f, 0.5f));
    glow.shade = shade;
    return glow;
}

void BlockSprite::giveGlow(Glow glow) {
    readyGlow = std::move(glow);
    // The glow's clip and shade join the number picture.
    numSprite->reserveChildren(numSprite->getChildCount() + 2);
}

// Adds a glow on each call for an 8, so it must run once per tile that becomes one. Clearing
// readyGlow marks the stocked glow as spent.
void BlockSprite::numAnimate() {
    if (num != kMaxNumber) return;
    Glow glow = readyGlow ? std::move(readyGlow) : makeGlow();
    readyGlow = Glow();
    glow.light->runAction(glow.turn.get());
    numSprite->addChild(glow.clip.get());
    numSprite->addChild(glow.shade.get());
}

// getNum() gives the new number at once, while the picture follows: a 3 is a 4 immediately, its
// tint takes 0.25 s, and the number stays hidden for 0.125 s and then grows to full size in
// another 0.125 s.
bool BlockSprite::addOne() {
    const int grown = rules::addOne(num);
    if (!grown) {
        explode();
        return false;
    }
    num = grown;
    const Color3B c = getBGColor(num);
    extSprite->setColor(c);
    // Prepared parts are used unless still running from an earlier growth.
    Growth* ready = num < kGrowthSlots && growths[num].tint ? &growths[num] : nullptr;
    // An action still running from an earlier growth cannot be started again, so a new one is made
    // in that case.
    if (ready && !ready->tint->isRunning()) {
        if (ready->frame) numSprite->setFrame(ready->frame.get());
        runAction(ready->tint.get());
    } else {
        numSprite->setFrame(numberFrame(num));
        runAction(TintTo::create(0.25f, c.r, c.g, c.b));
    }
    numSprite->setScale(0.1f);
    numSprite->setVisible(false);
    if (reveal && !reveal->isRunning())
        numSprite->runAction(reveal.get());
    else
        numSprite->runAction(makeReveal());
    return true;
}

// The callback holds the tile by bare pointer, so this action belongs on the tile's own number
// picture only. It reads num when it fires, which adds the glow only if the tile is an 8 by then.
FiniteAction* BlockSprite::makeReveal() {
    return Sequence::create(Wait::create(0.125f), Show::create(), ScaleTo::create(0.125f, 1.f),
                            Callback::create([this] { numAnimate(); }), nullptr);
}

// Slot 0 is unused and numbers outside 1..8 are ignored. One reveal serves every number because
// nothing in it depends on n; repeated calls keep what is already made.
void BlockSprite::prepareGrowth(int n) {
    if (n < 1 || n >= kGrowthSlots) return;
    if (!reveal) reveal = makeReveal();
    if (n == kMaxNumber && !readyGlow) giveGlow(makeGlow());
    Growth& g = growths[n];
    if (g.tint) return;
    const Color3B c = getBGColor(n);
    g.tint = TintTo::create(0.25f, c.r, c.g, c.b);
    g.frame = SpriteFrameCache::getInstance()->findFrame(numberFrame(n));
}

// Shifts are relative and add up, so call it once per merge. `towards` is subtracted: with (50, 0)
// the connector moves 50 to the left.
void BlockSprite::showConnector(const Vec2& towards, float angle) {
    extSprite->setVisible(true);
    extSprite->setPosition(extSprite->getPosition() - towards);
    extSprite->setRotation(extSprite->getRotation() - angle);
    numSprite->setVisible(false);
}

void BlockSprite::hideConnector() { extSprite->setVisible(false); }

FiniteAction* BlockSprite::slideConnector(float seconds, const Vec2& by) {
    return AimedAction::create(extSprite, MoveBy::create(seconds, by));
}

void BlockSprite::showBurningEight() {
    // Stopping the actions also cancels a reveal in progress, whose callback would otherwise put a
    // glow back on.
    numSprite->stopAllActions();
    numSprite->removeAllChildren();
    showBurningFrame();
}

void BlockSprite::showBurningFrame() {
    if (explosion.burning)
        numSprite->setFrame(explosion.burning.get());
    else
        numSprite->setFrame("game-square-8-color.png");
}

void BlockSprite::setNumRotation(float degrees) { numSprite->setRotation(degrees); }

void BlockSprite::turnNum(float seconds, float degrees) { numSprite->runAction(RotateBy::create(seconds, degrees)); }

void BlockSprite::prepareExplosion() {
    if (explosion.motion) return;
    const float beat = 1.f / 12.f;
    // The pulse takes 3/12 s, the wait 0.25 s and the shrinking 0.125 s, so the tile removes
    // itself after 0.625 s.
    explosion.motion = Sequence::create(
        AimedAction::create(numSprite,
                            Sequence::create(ScaleTo::create(beat, 1.f), ScaleTo::create(beat, 1.2f),
                                             ScaleTo::create(beat, 1.f), Wait::create(0.25f), nullptr)),
        ScaleTo::create(0.125f, 0.f), RemoveFromParent::create(), nullptr);
    for (int i = 0; i < kFlashes; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "game-bomb-%d.png", i + 1);
        Sprite* flash = Sprite::createOrEmpty(name);
        flash->setNormalizedPosition(Vec2(0.5f, 0.5f));
        flash->setVisible(false);
        flash->setScale(0.3f);
        FiniteAction* last = i < 2 ? static_cast<FiniteAction*>(ScaleTo::create(1.f / 24.f, 1.6f))
                                   : static_cast<FiniteAction*>(ScaleTo::create(0.125f, 0.8f));
        explosion.flashes[i] = flash;
        // Flash i starts i/12 s late. The first two end after 10/24 s and the third after 12/24 s,
        // all before the tile is removed.
        explosion.flashMotions[i] =
            Sequence::create(Wait::create(i / 12.f), Show::create(), ScaleTo::create(5.f / 24.f, 2.f),
                             Wait::create((2 - i) / 12.f), last, RemoveFromParent::create(), nullptr);
    }
    explosion.burning = SpriteFrameCache::getInstance()->findFrame("game-square-8-color.png");
    reserveChildren(getChildCount() + kFlashes);
}

void BlockSprite::explode() {
    // Hides only the square: opacity does not cascade, so the number picture and the flashes stay
    // visible.
    setOpacity(0);
    extSprite->setVisible(false);
    numSprite->removeAllChildren();
    showBurningFrame();
    numSprite->setScale(1.2f);

    prepareExplosion();
    // Moved out because the parts serve one explosion. showBurningFrame has to run before this,
    // while the stocked picture is still in the member.
    Explosion ready = std::move(explosion);
    explosion = Explosion();
    runAction(ready.motion.get());
    for (int i = 0; i < kFlashes; ++i) {
        ready.flashes[i]->runAction(ready.flashMotions[i].get());
        addChild(ready.flashes[i].get());
    }

    AudioEngine::getInstance()->playEffect("bomb", 1.f, false);
}

void BlockSprite::inBreakMode(bool on) {
    // Stopping the old blink first keeps repeated calls from stacking several on the mark.
    hammerMark->stopAllActions();
    hammerMark->setOpacity(0);
    hammerMark->setVisible(on);
    if (on)
        hammerMark->runAction(
            RepeatForever::create(Sequence::create(FadeIn::create(0.5f), FadeOut::create(0.5f), nullptr)));
}
