/*
 * Describes a region of a texture and works out where it sits and which texture coordinates it
 * covers. init() checks and stores the values in pixels, and the frame keeps its texture retained
 * until it is destroyed. The size and position getters divide by the content scale on each call,
 * while the texture coordinates are ratios of pixels and need no scale.
 */
#include "engine/SpriteFrame.h"

#include "engine/FrameLoop.h"

namespace engine {

namespace {
float contentScale() {
    float s = FrameLoop::getInstance()->getContentScaleFactor();
    // Falls back to 1 because the getters divide by this.
    return s > 0.f ? s : 1.f;
}
}  // namespace

SpriteFrame* SpriteFrame::createWithTexture(Texture* texture, const Rect& rectInPixels, bool rotated,
                                            const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    return autoreleaseIfInit(new (std::nothrow) SpriteFrame(), &SpriteFrame::init, texture, rectInPixels, rotated,
                             offsetInPixels, originalSizeInPixels);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture* texture) {
    if (!texture) return nullptr;
    return createWithTexture(texture,
                             Rect(0, 0, static_cast<float>(texture->getPixelWidth()),
                                  static_cast<float>(texture->getPixelHeight())));
}

bool SpriteFrame::init(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
                       const Size& original) {
    // Written as a negated >= so that NaN is refused along with negative sizes. Zero is allowed:
    // Sprite::initWithTextureRect() starts from an empty region.
    if (!texture || !(rect.size.width >= 0.f) || !(rect.size.height >= 0.f)) return false;
    _texture = texture;
    _texture->retain();
    _rect = rect;
    _rotated = rotated;
    _offset = offset;
    // If either side is not positive, the whole original size is ignored and the frame counts as
    // untrimmed.
    _originalSize = (original.width > 0.f && original.height > 0.f) ? original : rect.size;
    return true;
}

SpriteFrame::~SpriteFrame() {
    if (_texture) _texture->release();
}

Size SpriteFrame::getOriginalSize() const {
    const float s = contentScale();
    return Size(_originalSize.width / s, _originalSize.height / s);
}

Rect SpriteFrame::getTrimmedRectInOriginal() const {
    const float s = contentScale();
    // Centres the region in the original, then shifts it. For an original of 100 x 80, a region of
    // 60 x 40 and offset (5, -10), x is 20 + 5 = 25 and y is 20 - 10 = 10; at scale 2 the result
    // is (12.5, 5) with size 30 x 20.
    const float x = (_originalSize.width - _rect.size.width) * 0.5f + _offset.x;
    const float y = (_originalSize.height - _rect.size.height) * 0.5f + _offset.y;
    return Rect(x / s, y / s, _rect.size.width / s, _rect.size.height / s);
}

void SpriteFrame::getCornerUVs(Vec2 out[4]) const {
    const float tw = _texture ? static_cast<float>(_texture->getPixelWidth()) : 0.f;
    const float th = _texture ? static_cast<float>(_texture->getPixelHeight()) : 0.f;
    // Avoids dividing by zero.
    if (tw <= 0.f || th <= 0.f) {
        for (int i = 0; i < 4; ++i) out[i] = Vec2::ZERO;
        return;
    }
    const float x = _rect.origin.x, y = _rect.origin.y;
    const float w = _rect.size.width, h = _rect.size.height;
    if (!_rotated) {
        // v grows downwards in the texture, so the picture's bottom edge is at y + h.
        out[0] = Vec2(x / tw, (y + h) / th);
        out[1] = Vec2((x + w) / tw, (y + h) / th);
        out[2] = Vec2((x + w) / tw, y / th);
        out[3] = Vec2(x / tw, y / th);
    } else {
        // Stored h wide and w tall, turned clockwise: the upright bottom-left corner is the
        // stored region's top-left, and so on round.
        out[0] = Vec2(x / tw, y / th);
        // In a 100 x 100 texture, a region at (10, 20) with upright size 30 x 40 covers x 10 to 50
        // and y 20 to 50, so the four corners are (0.1, 0.2), (0.1, 0.5), (0.5, 0.5) and (0.5,
        // 0.2).
        out[1] = Vec2(x / tw, (y + w) / th);
        out[2] = Vec2((x + h) / tw, (y + w) / th);
        out[3] = Vec2((x + h) / tw, y / th);
    }
}

SpriteFrame* SpriteFrame::clone() const {
    return createWithTexture(_texture, _rect, _rotated, _offset, _originalSize);
}

}  // namespace engine
