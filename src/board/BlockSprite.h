#pragma once
// A numbered tile: the square tinted with its number's colour, the number picture,
// the connector shown while it merges, the 8's glow, and the blinking hammer mark.
// Tiles are autoreleased nodes owned by whatever they are added to.

#include "engine/Action.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Types.h"

class BlockSprite : public engine::Sprite {
public:
    // A random number for a game whose highest number so far is n: 1 for n < 2 (no draw),
    // else 1 + a binomial count of n - 1 fair trials, from the process-wide tile engine.
    static int randomNum(int n);
    // A tile numbered n clamped into 1..8; nullptr when its picture cannot be set up.
    static BlockSprite* createWithNum(int n);
    // Shows number n (clamped) on a tile made and not changed since, as createWithNum(n)
    // would have; false (nothing changed) when its picture is missing or the tile is an 8.
    bool setNum(int n);
    // A tile numbered randomNum(n).
    static BlockSprite* create(int n);
    // The square's colour of a number; white for 8 and anything outside 1..7.
    static engine::Color3B getBGColor(int n);
    // Seeds the process-wide tile engine from the platform's random source unless it is
    // seeded already. The launch and every play scene call it before seeding anything else,
    // so the first random-source value always goes to the tiles.
    static void seedSharedEngine();

    bool init() override;

    // Builds the glow of an 8; nothing for other numbers.
    void numAnimate();
    // Shows rules::addOne on the tile: grows by one and returns true, or, for an 8, starts
    // its explosion (the tile removes itself 0.625 s later) and returns false.
    bool addOne();
    // Makes ahead what addOne needs to show the tile growing into n (an 8's glow too), so
    // that the frames it grows in allocate nothing.
    void prepareGrowth(int n);
    // Makes ahead what addOne needs to show the tile exploding (its flashes, their motions,
    // the tiles it clears excepted), and showBurningEight's picture.
    void prepareExplosion();

    // The 8's glow, made apart from any tile: a tile given one shows it when it next
    // becomes an 8 (setNum, addOne) instead of making its own.
    struct Glow {
        engine::RefPtr<engine::Node> clip;
        engine::RefPtr<engine::Node> light;
        engine::RefPtr<engine::Action> turn;
        engine::RefPtr<engine::Node> shade;
        explicit operator bool() const { return clip != nullptr; }
    };
    static Glow makeGlow();
    void giveGlow(Glow glow);
    bool hasGlowReady() const { return static_cast<bool>(readyGlow); }
    // Starts (on) or stops the blinking hammer mark; off hides it at once.
    void inBreakMode(bool on);

    // The connector towards the cell it flows into (`towards`: from the tile to that cell,
    // `angle`: the merge's angle), the number picture hidden; or the connector gone again.
    void showConnector(const engine::Vec2& towards, float angle);
    void hideConnector();
    // The connector sliding by `by` over `seconds`, as an action of the tile.
    engine::FiniteAction* slideConnector(float seconds, const engine::Vec2& by);
    // An 8 about to melt into an explosion: the plain coloured 8, no glow.
    void showBurningEight();
    // Sets the number picture's turn, or turns it by `degrees` over `seconds`.
    void setNumRotation(float degrees);
    void turnNum(float seconds, float degrees);

    int getNum() const { return num; }
    const engine::Sprite* getExtSprite() const { return extSprite; }
    const engine::Sprite* getNumSprite() const { return numSprite; }
    const engine::Sprite* getHammerMark() const { return hammerMark; }

protected:
    BlockSprite() = default;
    ~BlockSprite() override;

private:
    static constexpr int kGrowthSlots = 9;  // numbers 1..8 by their value
    bool initWithNum(int n);
    void explode();
    engine::FiniteAction* makeReveal();

    // What prepareGrowth made: the tint into each number and the number picture's reveal.
    struct Growth {
        engine::RefPtr<engine::FiniteAction> tint;
        engine::RefPtr<engine::SpriteFrame> frame;
    };
    Growth growths[kGrowthSlots];
    engine::RefPtr<engine::FiniteAction> reveal;
    Glow readyGlow;
    // What prepareExplosion made.
    static constexpr int kFlashes = 3;
    struct Explosion {
        engine::RefPtr<engine::FiniteAction> motion;
        engine::RefPtr<engine::Node> flashes[kFlashes];
        engine::RefPtr<engine::FiniteAction> flashMotions[kFlashes];
        engine::RefPtr<engine::SpriteFrame> burning;
    };
    Explosion explosion;
    void showBurningFrame();

    int num = 1;
    engine::Sprite* extSprite = nullptr;   // connector, behind the square
    engine::Sprite* numSprite = nullptr;   // number picture; parent of the 8's glow
    engine::Sprite* hammerMark = nullptr;  // break-mode mark, on top
};
