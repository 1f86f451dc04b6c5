#pragma once
// Full-screen containers. A layer's content size is the visible size at creation
// and its bottom-left corner sits at `position` (anchor ignored for position).

#include "engine/Node.h"
#include "engine/Renderer.h"

namespace engine {

class Layer : public Node {
public:
    static Layer* create() { return autoreleaseIfInit(new (std::nothrow) Layer(), &Layer::init); }
    bool init() override;

protected:
    Layer() = default;
};

// A layer that draws one coloured quad over its content size. The colour's alpha
// becomes the node's opacity.
class ColorLayer : public Layer {
public:
    static ColorLayer* create() { return autoreleaseIfInit(new (std::nothrow) ColorLayer(), &ColorLayer::init); }
    static ColorLayer* create(const Color4B& color);
    static ColorLayer* create(const Color4B& color, float width, float height);
    bool init() override;
    // Full screen when width and height are both 0.
    virtual bool initWithColor(const Color4B& color, float width = 0.f, float height = 0.f);

    void setBlendMode(BlendMode mode) { setShown(_blend, mode); }
    BlendMode getBlendMode() const { return _blend; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t displayedOpacity,
              const Color3B& displayedColor) override;

protected:
    ColorLayer() = default;

private:
    BlendMode _blend = BlendMode::Normal;
};

}  // namespace engine
