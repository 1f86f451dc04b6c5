/*
 * Turns a sprite frame into up to nine textured quads that fill the node's content size.
 * appendQuads() cuts both axes into low cap, middle and high cap, clips each slice to the part of
 * the picture left after trimming, and emits a quad in node space. draw() then moves those quads
 * to world space, colours them and hands them to the renderer. The sprite holds a reference to its
 * frame for as long as it uses it.
 */
#include "engine/NineSliceSprite.h"

#include <algorithm>

#include "engine/SpriteFrameCache.h"

namespace engine {

namespace {

// One axis of a quad: the source range and the range it is drawn to.
struct Span {
    float src0, src1;  // in the original picture
    float dst0, dst1;  // in the node
};

// The part of one slice that the trimmed picture covers; false when none does.
bool visiblePart(float a, float b, float c, float d, float t0, float t1, Span& out) {
    if (d - c <= 0.f) return false;
    // Handled apart because the scale below divides by b - a.
    if (b - a <= 0.f) {
        // A zero-wide stretchable band: one line of texels spread over the slice.
        if (a < t0 || a > t1) return false;
        out = {a, a, c, d};
        return true;
    }
    // With a slice 0..30 drawn to 0..60 and a picture trimmed to start at 10, k is 2 and the
    // result is source 10..30 drawn to 20..60, so the trimmed margin stays empty.
    const float va = std::max(a, t0), vb = std::min(b, t1);
    if (vb <= va) return false;
    const float k = (d - c) / (b - a);
    out = {va, vb, c + (va - a) * k, c + (vb - a) * k};
    return true;
}

// Caps keep their size until the node is smaller than both together; then they shrink alike.
void capsFor(float size, float low, float high, float& outLow, float& outHigh) {
    const float caps = low + high;
    // Caps of 20 and 30 in a size of 25 become 10 and 15. The middle slice then has no width and
    // visiblePart() drops it.
    if (caps > size && caps > 0.f) {
        outLow = low * size / caps;
        outHigh = high * size / caps;
    } else {
        outLow = low;
        outHigh = high;
    }
}

}  // namespace

NineSliceSprite::NineSliceSprite() { setAnchorPoint(Vec2::ANCHOR_MIDDLE); }

NineSliceSprite::~NineSliceSprite() {
    if (_frame) _frame->release();
}

NineSliceSprite* NineSliceSprite::create() {
    return autoreleaseIfInit(new (std::nothrow) NineSliceSprite(), &NineSliceSprite::init);
}

NineSliceSprite* NineSliceSprite::createWithFrameName(const std::string& name) {
    return createWithFrameName(name, Rect::ZERO);
}

NineSliceSprite* NineSliceSprite::createWithFrameName(const std::string& name, const Rect& capInsets) {
    return createWithFrame(SpriteFrameCache::getInstance()->findFrame(name), capInsets);
}

NineSliceSprite* NineSliceSprite::createWithFrame(SpriteFrame* frame, const Rect& capInsets) {
    return autoreleaseIfInit(new (std::nothrow) NineSliceSprite(), &NineSliceSprite::initWithFrame, frame, capInsets);
}

bool NineSliceSprite::init() { return Node::init(); }

bool NineSliceSprite::initWithFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame || !NineSliceSprite::init()) return false;
    setFrame(frame, capInsets);
    return true;
}

void NineSliceSprite::setFrame(SpriteFrame* frame, const Rect& capInsets) {
    // Retained before the old frame is released, so setting the same frame again cannot destroy it
    // in between.
    if (frame) frame->retain();
    if (_frame) _frame->release();
    _frame = frame;
    _capInsets = capInsets;
    // Calls the Node version because the override here would set _sized, and the sprite would stop
    // following the original size of later frames.
    if (!_sized) Node::setContentSize(getOriginalSize());
    markDirty();
}

Size NineSliceSprite::getOriginalSize() const { return _frame ? _frame->getOriginalSize() : Size::ZERO; }

void NineSliceSprite::setContentSize(const Size& size) {
    // Set even when the size is unchanged: from here on a new frame no longer alters the size.
    _sized = true;
    Node::setContentSize(size);
}

void NineSliceSprite::setRenderingType(RenderingType type) {
    _renderingType = type;
    markDirty();
}

void NineSliceSprite::appendQuads(std::vector<DrawCommand>& quads) const {
    if (!_frame || !_frame->getTexture()) return;
    const Size orig = _frame->getOriginalSize();
    const Size size = getContentSize();
    const Rect trim = _frame->getTrimmedRectInOriginal();
    // These sizes are divisors below.
    if (orig.width <= 0.f || orig.height <= 0.f || trim.size.width <= 0.f || trim.size.height <= 0.f)
        return;
    Vec2 uv[4];
    _frame->getCornerUVs(uv);
    // Maps a point of the original picture to texture coordinates by walking from corner 0 along
    // the edges to corners 1 and 3. Using edges rather than a rectangle keeps this right when the
    // picture lies turned in the texture.
    auto uvAt = [&](float x, float y) {
        const float fx = (x - trim.origin.x) / trim.size.width;
        const float fy = (y - trim.origin.y) / trim.size.height;
        return uv[0] + (uv[1] - uv[0]) * fx + (uv[3] - uv[0]) * fy;
    };
    auto emit = [&](const Span& sx, const Span& sy) {
        DrawCommand cmd;
        cmd.type = CommandType::Quad;
        cmd.blend = _blend;
        cmd.texture = _frame->getTexture();
        const float px[4] = {sx.dst0, sx.dst1, sx.dst1, sx.dst0};
        const float py[4] = {sy.dst0, sy.dst0, sy.dst1, sy.dst1};
        const float ux[4] = {sx.src0, sx.src1, sx.src1, sx.src0};
        const float uy[4] = {sy.src0, sy.src0, sy.src1, sy.src1};
        for (int i = 0; i < 4; ++i) {
            cmd.vertices[i].position = Vec2(px[i], py[i]);
            cmd.vertices[i].uv = uvAt(ux[i], uy[i]);
        }
        quads.push_back(cmd);
    };

    if (_renderingType == RenderingType::SIMPLE) {
        // A picture 100 wide, trimmed to 10..90 and stretched to 200, is drawn at 20..180, keeping
        // its margins in proportion.
        const float kx = size.width / orig.width, ky = size.height / orig.height;
        emit({trim.getMinX(), trim.getMaxX(), trim.getMinX() * kx, trim.getMaxX() * kx},
             {trim.getMinY(), trim.getMaxY(), trim.getMinY() * ky, trim.getMaxY() * ky});
        return;
    }

    Rect c = _capInsets;
    if (c.size.width <= 0.f && c.size.height <= 0.f && c.origin.x == 0.f && c.origin.y == 0.f)
        c = Rect(orig.width / 3.f, orig.height / 3.f, orig.width / 3.f, orig.height / 3.f);
    // The second clamp of each pair keeps the two caps within the picture. Insets (53, 53, 1, 1)
    // on a 100 by 100 frame give left 53 and right 46, leaving 53..54 to stretch.
    const float left = std::clamp(c.origin.x, 0.f, orig.width);
    const float right = std::clamp(orig.width - c.origin.x - c.size.width, 0.f, orig.width - left);
    const float top = std::clamp(c.origin.y, 0.f, orig.height);
    const float bottom = std::clamp(orig.height - c.origin.y - c.size.height, 0.f, orig.height - top);
    float dl, dr, db, dt;
    capsFor(size.width, left, right, dl, dr);
    capsFor(size.height, bottom, top, db, dt);

    // Slice borders, ascending. The insets count from the top but y grows upwards here, so the
    // bottom cap comes first in sy and dy.
    const float sx[4] = {0.f, left, orig.width - right, orig.width};
    const float dx[4] = {0.f, dl, size.width - dr, size.width};
    const float sy[4] = {0.f, bottom, orig.height - top, orig.height};
    const float dy[4] = {0.f, db, size.height - dt, size.height};
    for (int row = 0; row < 3; ++row) {
        Span vy;
        if (!visiblePart(sy[row], sy[row + 1], dy[row], dy[row + 1], trim.getMinY(), trim.getMaxY(), vy)) continue;
        for (int col = 0; col < 3; ++col) {
            Span vx;
            if (!visiblePart(sx[col], sx[col + 1], dx[col], dx[col + 1], trim.getMinX(), trim.getMaxX(), vx))
                continue;
            emit(vx, vy);
        }
    }
}

void NineSliceSprite::draw(Renderer& renderer, const AffineTransform& transform, uint8_t displayedOpacity,
                        const Color3B& displayedColor) {
    const Color4B color(displayedColor, displayedOpacity);
    // Rebuilt every frame into the same buffer: a steady frame allocates nothing.
    _quads.clear();
    appendQuads(_quads);
    for (DrawCommand& cmd : _quads) {
        for (Vertex& v : cmd.vertices) {
            // appendQuads() leaves positions in node space, so each vertex is transformed exactly
            // once.
            v.position = transform.apply(v.position);
            v.color = color;
        }
        renderer.addCommand(cmd);
    }
}

}  // namespace engine
