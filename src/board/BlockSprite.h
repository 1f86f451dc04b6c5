#pragma once
// A numbered tile: the square tinted with its number's colour, the number picture,
// the connector shown while it merges, the 8's glow, and the blinking hammer mark.
// Tiles are autoreleased nodes owned by whatever they are added to.

#include "engine/Sprite.h"
#include "engine/Types.h"

class BlockSprite : public engine::Sprite {
public:
    // A random number for a game whose highest number so far is n: 1 for n < 2 (no draw),
    // else 1 + a binomial count of n - 1 fair trials, from the process-wide tile engine.
    static int randomNum(int n);
    // A tile numbered n clamped into 1..8; nullptr when its picture cannot be set up.
    static BlockSprite* createWithNum(int n);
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
    // Grows by one and returns true; an 8 starts its explosion (the tile removes itself
    // 0.625 s later) and returns false.
    bool addOne();
    // Starts (on) or stops the blinking hammer mark; off hides it at once.
    void inBreakMode(bool on);

    int getNum() const { return num; }

    int num = 1;
    engine::Sprite* extSprite = nullptr;   // connector, behind the square
    engine::Sprite* numSprite = nullptr;   // number picture; parent of the 8's glow
    engine::Sprite* hammerMark = nullptr;  // break-mode mark, on top

protected:
    BlockSprite() = default;
    ~BlockSprite() override;

private:
    bool initWithNum(int n);
    void explode();
};
