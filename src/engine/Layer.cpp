/*
 * Sets up nodes that default to the visible size and, for the coloured kind, draws one quad over
 * that area. Colour and alpha are stored in the node's own colour and opacity, so draw() receives
 * them already combined with the parents' values.
 */
#include "engine/Layer.h"

#include "engine/FrameLoop.h"

namespace engine {

bool Layer::init() {
    if (!Node::init()) return false;
    setContentSize(FrameLoop::getInstance()->getVisibleSize());
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // The position now places the bottom-left corner, while scaling and rotation still pivot on
    // the centre.
    setIgnoreAnchorPointForPosition(true);
    return true;
}

ColorLayer* ColorLayer::create(const Color4B& color) { return create(color, 0.f, 0.f); }

ColorLayer* ColorLayer::create(const Color4B& color, float width, float height) {
    return autoreleaseIfInit(new (std::nothrow) ColorLayer(), &ColorLayer::initWithColor, color, width, height);
}

bool ColorLayer::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool ColorLayer::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    // One non-zero side replaces both: (100, 0) gives an empty height, which draw() skips.
    if (width != 0.f || height != 0.f) setContentSize(Size(width, height));
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    return true;
}

void ColorLayer::draw(Renderer& renderer, const AffineTransform& transform, uint8_t displayedOpacity,
                      const Color3B& displayedColor) {
    const Size& s = getContentSize();
    if (s.width <= 0.f || s.height <= 0.f) return;
    // A transparent quad changes nothing except in the clipping blends.
    if (displayedOpacity == 0 && (_blend == BlendMode::Normal || _blend == BlendMode::Additive)) return;
    renderer.addColorQuad(transform, Rect(0.f, 0.f, s.width, s.height), Color4B(displayedColor, displayedOpacity),
                          _blend);
}

}  // namespace engine
