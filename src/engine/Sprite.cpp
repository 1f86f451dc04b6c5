/*
 * Shows a SpriteFrame as a quad, scaling and placing it through the node's transform. The create
 * functions pair a new sprite with one of the init functions, and these end in setFrame(), which
 * owns the frame reference, sets the content size and marks the node dirty. The sprite has no
 * texture pointer of its own: it reaches the texture through _frame, so changing the texture or
 * the region means making a new frame. draw() takes the corners from getQuad(), then adds
 * transform and colour.
 */
#include "engine/Sprite.h"

#include "engine/FileUtils.h"
#include "engine/FrameLoop.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace engine {

Sprite::Sprite() { setAnchorPoint(Vec2::ANCHOR_MIDDLE); }

Sprite::~Sprite() {
    if (_frame) _frame->release();
}

Sprite* Sprite::create() {
    return autoreleaseIfInit(new (std::nothrow) Sprite(), &Sprite::init);
}

Sprite* Sprite::create(const std::string& filename) {
    return autoreleaseIfInit(new (std::nothrow) Sprite(), &Sprite::initWithFile, filename);
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    return autoreleaseIfInit(new (std::nothrow) Sprite(), &Sprite::initWithTexture, texture);
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect, bool rotated) {
    return autoreleaseIfInit(new (std::nothrow) Sprite(), &Sprite::initWithTextureRect, texture, rect, rotated);
}

Sprite* Sprite::createWithFrame(SpriteFrame* frame) {
    return autoreleaseIfInit(new (std::nothrow) Sprite(), &Sprite::initWithFrame, frame);
}

Sprite* Sprite::createWithFrameName(const std::string& name) {
    return autoreleaseIfInit(new (std::nothrow) Sprite(), &Sprite::initWithFrameName, name);
}

Sprite* Sprite::createOrEmpty(const std::string& frameName) {
    Sprite* s = createWithFrameName(frameName);
    return s ? s : create();
}

bool Sprite::init() { return Node::init(); }

bool Sprite::initWithFile(const std::string& filename) {
    const std::string path = FileUtils::getInstance()->fullPathFor(filename);
    if (path.empty()) return false;
    Texture* texture = FrameLoop::getInstance()->getTextureCache()->loadTexture(path);
    return texture && initWithTexture(texture);
}

bool Sprite::initWithTexture(Texture* texture) {
    if (!texture || !Sprite::init()) return false;
    setTexture(texture);
    return true;
}

bool Sprite::initWithTextureRect(Texture* texture, const Rect& rect, bool rotated) {
    if (!texture || !Sprite::init()) return false;
    // A frame with an empty region comes first because setTextureRect() takes the texture from the
    // current frame and does nothing without one. If the real rect is then refused, the frame ends
    // up null and this returns false.
    setFrame(SpriteFrame::createWithTexture(texture, Rect::ZERO));
    setTextureRect(rect, rotated);
    return getFrame() != nullptr;
}

bool Sprite::initWithFrame(SpriteFrame* frame) {
    if (!frame || !Sprite::init()) return false;
    setFrame(frame);
    return true;
}

// An unknown name arrives as null, which initWithFrame() refuses.
bool Sprite::initWithFrameName(const std::string& name) {
    return initWithFrame(SpriteFrameCache::getInstance()->findFrame(name));
}

void Sprite::setFrame(SpriteFrame* frame) {
    // Setting the frame already held does nothing, so a content size changed since then is not put
    // back.
    if (frame == _frame) return;
    if (frame) frame->retain();
    if (_frame) _frame->release();
    _frame = frame;
    setContentSize(frame ? frame->getOriginalSize() : Size::ZERO);
    markDirty();
}

bool Sprite::setFrame(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->findFrame(name);
    if (!frame) return false;
    setFrame(frame);
    return true;
}

// Compares what is seen in the texture, not the pointers, so a clone counts as displayed; offset
// and original size are not compared. With a null on either side, only null matches null.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    if (!frame || !_frame) return frame == _frame;
    return frame->getTexture() == _frame->getTexture() &&
           frame->getRectInPixels() == _frame->getRectInPixels() &&
           frame->isRotated() == _frame->isRotated();
}

void Sprite::setTextureRect(const Rect& rect, bool rotated) {
    Texture* texture = getTexture();
    if (!texture) return;
    const float s = FrameLoop::getInstance()->getContentScaleFactor();
    const float k = s > 0.f ? s : 1.f;
    // Design units to pixels: at scale 2, origin (10, 20) and size 30 x 40 become (20, 40) and 60
    // x 80.
    Rect px(rect.origin * k, Size(rect.size.width * k, rect.size.height * k));
    // A negative size makes no frame, and the sprite is then left without one. Otherwise the new
    // frame retains the texture before the old frame lets go of it.
    setFrame(SpriteFrame::createWithTexture(texture, px, rotated));
}

void Sprite::setTexture(Texture* texture) {
    if (!texture) {
        setFrame(static_cast<SpriteFrame*>(nullptr));
        return;
    }
    setFrame(SpriteFrame::createWithTexture(texture));
}

bool Sprite::getQuad(Vertex out[4]) const {
    if (!_frame || !_frame->getTexture()) return false;
    Rect r = _frame->getTrimmedRectInOriginal();
    if (r.size.width <= 0.f || r.size.height <= 0.f) return false;
    Vec2 uv[4];
    _frame->getCornerUVs(uv);
    // Same corner order as getCornerUVs(); if the two differ, the picture shows turned or
    // mirrored.
    const Vec2 corners[4] = {Vec2(r.getMinX(), r.getMinY()), Vec2(r.getMaxX(), r.getMinY()),
                             Vec2(r.getMaxX(), r.getMaxY()), Vec2(r.getMinX(), r.getMaxY())};
    for (int i = 0; i < 4; ++i) {
        out[i].position = corners[i];
        out[i].uv = uv[i];
    }
    return true;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& transform, uint8_t displayedOpacity,
                  const Color3B& displayedColor) {
    Vertex corners[4];
    // Past this point _frame and its texture are known to be non-null, which addQuad below relies
    // on.
    if (!getQuad(corners)) return;
    const Color4B color(displayedColor, displayedOpacity);
    for (Vertex& v : corners) {
        // getQuad() fills only position and uv, in node space; transform and colour are added to
        // this local copy.
        v.position = transform.apply(v.position);
        v.color = color;
    }
    renderer.addQuad(corners, _frame->getTexture(), _blend);
}

}  // namespace engine
