#pragma once
// A node showing one sprite frame as a textured quad. Its content size is the
// frame's original (untrimmed) size in design units; the anchor defaults to the
// centre. A sprite with no frame (create(), or a missing frame given later) draws
// nothing.

#include <string>

#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrame.h"

namespace engine {

class Sprite : public Node {
public:
    // An empty sprite: no picture, content size zero.
    static Sprite* create();
    // A picture file found through FileUtils; nullptr when it cannot be loaded.
    static Sprite* create(const std::string& filename);
    static Sprite* createWithTexture(Texture* texture);
    // rect in design units of the texture.
    static Sprite* createWithTexture(Texture* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithFrame(SpriteFrame* frame);
    // From the SpriteFrameCache; nullptr when the frame is not loaded.
    static Sprite* createWithFrameName(const std::string& name);
    // The same, or an empty sprite when the frame is not loaded: a missing picture then
    // shows nothing instead of leaving a null part behind.
    static Sprite* createOrEmpty(const std::string& frameName);

    bool init() override;
    // These run Sprite::init itself, not the virtual init, so a subclass's init may call them.
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithTexture(Texture* texture);
    virtual bool initWithTextureRect(Texture* texture, const Rect& rect, bool rotated);
    virtual bool initWithFrame(SpriteFrame* frame);
    virtual bool initWithFrameName(const std::string& name);

    // Replaces the picture and sets the content size to the frame's original size.
    // A name that is not in the cache leaves the sprite unchanged and returns false.
    virtual void setFrame(SpriteFrame* frame);
    bool setFrame(const std::string& name);
    SpriteFrame* getFrame() const { return _frame; }
    // True when `frame` shows the same region of the same texture.
    bool isFrameDisplayed(SpriteFrame* frame) const;

    Texture* getTexture() const { return _frame ? _frame->getTexture() : nullptr; }
    // Shows `rect` (design units) of the current texture, untrimmed.
    void setTextureRect(const Rect& rect, bool rotated = false);
    // Shows the whole texture.
    void setTexture(Texture* texture);

    void setBlendMode(BlendMode mode) { setShown(_blend, mode); }
    BlendMode getBlendMode() const { return _blend; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t displayedOpacity,
              const Color3B& displayedColor) override;

    // The quad draw() would emit, in node space: position and uv of its four corners
    // (bottom-left, bottom-right, top-right, top-left). False when nothing is drawn.
    bool getQuad(Vertex out[4]) const;

protected:
    Sprite();
    ~Sprite() override;

private:
    SpriteFrame* _frame = nullptr;
    BlendMode _blend = BlendMode::Normal;
};

}  // namespace engine
