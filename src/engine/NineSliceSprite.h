#pragma once
// A nine-slice picture: the corners keep their size, the edges stretch along one
// axis and the centre along both when the node is resized. Cap insets name the
// stretchable centre of the frame in design units, measured from the frame's
// top-left corner (as the picture is seen), e.g. (53, 53, 1, 1) stretches only
// the point at 53, 53. Insets of Rect::ZERO mean the centre third.

#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrame.h"

namespace engine {

class NineSliceSprite : public Node {
public:
    enum class RenderingType { SIMPLE, SLICE };

    // Empty: draws nothing until a frame is set.
    static NineSliceSprite* create();
    // nullptr when the frame is not in the SpriteFrameCache.
    static NineSliceSprite* createWithFrameName(const std::string& name);
    static NineSliceSprite* createWithFrameName(const std::string& name, const Rect& capInsets);
    static NineSliceSprite* createWithFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);

    bool init() override;
    bool initWithFrame(SpriteFrame* frame, const Rect& capInsets);

    // Keeps the current size (the preferred size); a node that was never sized takes
    // the frame's original size.
    void setFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);
    SpriteFrame* getFrame() const { return _frame; }

    const Rect& getCapInsets() const { return _capInsets; }
    // The same as setContentSize: the size the picture is stretched to.
    void setPreferredSize(const Size& size) { setContentSize(size); }
    // The frame's untrimmed size in design units.
    Size getOriginalSize() const;
    void setContentSize(const Size& size) override;

    // SIMPLE draws the whole frame as one quad stretched to the size (no slicing).
    void setRenderingType(RenderingType type);
    RenderingType getRenderingType() const { return _renderingType; }

    void setBlendMode(BlendMode mode) { setShown(_blend, mode); }
    BlendMode getBlendMode() const { return _blend; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t displayedOpacity,
              const Color3B& displayedColor) override;

protected:
    NineSliceSprite();
    ~NineSliceSprite() override;

private:
    void appendQuads(std::vector<DrawCommand>& quads) const;

    SpriteFrame* _frame = nullptr;
    std::vector<DrawCommand> _quads;  // draw()'s buffer, kept between frames
    Rect _capInsets;
    RenderingType _renderingType = RenderingType::SLICE;
    BlendMode _blend = BlendMode::Normal;
    bool _sized = false;
};

}  // namespace engine
