#pragma once
// One picture inside a texture: the region, whether it is stored turned, and how
// it was trimmed. Stored in pixels; the design-unit getters divide by the content
// scale factor (hd 1, fhd 2), so the same frame name has the same size in both.

#include "engine/Ref.h"
#include "engine/Texture.h"
#include "engine/Types.h"

namespace engine {

class SpriteFrame : public Ref {
public:
    // rect: the region in the texture in pixels; when rotated, rect.size is the upright
    // size and the stored region is rect.size.height wide, turned 90 degrees clockwise.
    // offset: centre of the trimmed image relative to the original's centre (pixels, y up).
    // originalSize: the untrimmed size; ZERO means rect.size (nothing trimmed).
    static SpriteFrame* createWithTexture(Texture* texture, const Rect& rectInPixels,
                                          bool rotated = false, const Vec2& offsetInPixels = Vec2::ZERO,
                                          const Size& originalSizeInPixels = Size::ZERO);
    // The whole texture.
    static SpriteFrame* createWithTexture(Texture* texture);
    ~SpriteFrame() override;

    Texture* getTexture() const { return _texture; }
    const Rect& getRectInPixels() const { return _rect; }
    bool isRotated() const { return _rotated; }

    // Design units (pixels / content scale factor).
    Size getOriginalSize() const;
    // Where the trimmed image sits inside the original, in design units (origin bottom-left).
    Rect getTrimmedRectInOriginal() const;

    // Texture coordinates (0..1, (0,0) top-left of the texture) of the upright image's
    // corners, in the order bottom-left, bottom-right, top-right, top-left.
    void getCornerUVs(Vec2 out[4]) const;

    SpriteFrame* clone() const;  // autoreleased

private:
    SpriteFrame() = default;
    bool init(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset, const Size& original);

    Texture* _texture = nullptr;
    Rect _rect;
    bool _rotated = false;
    Vec2 _offset;
    Size _originalSize;
};

}  // namespace engine
