#pragma once
// A texture that node trees are drawn into once, shown through its sprite.
//
//   rt->begin();  rt->visit(layer);  rt->end();   // draws layer into the texture now
//
// Nodes visited between begin and end draw in the texture's own points (0..width,
// 0..height, y up), placed by their own transform only (a parent's is not applied),
// so a screen-sized texture receives a full-screen layer as it would be shown. end()
// hands the commands to the render back end at once (a one-off list from TargetBegin
// to TargetEnd), outside the frame. The node itself is `width` x `height`, anchored
// at its centre, and draws its sprite.

#include <vector>

#include "engine/Node.h"
#include "engine/Renderer.h"

namespace engine {

class Sprite;
class Texture;

class RenderTexture : public Node {
public:
    // Size in design points; the texture has that times the content scale factor in
    // pixels. nullptr for an empty size or when the back end cannot make a target.
    static RenderTexture* create(int width, int height);
    ~RenderTexture() override;

    // Starts drawing into the texture, cleared to transparent first.
    void begin();
    // The same, cleared to a colour.
    void beginWithClear(float r, float g, float b, float a);
    // Adds node's subtree; it may be in no tree at all.
    void visit(Node* node);
    using Node::visit;
    // Sends what was visited since begin to the back end.
    void end();

    // Clears the texture to a colour at once (0..1 components).
    void clear(float r, float g, float b, float a);

    Sprite* getSprite() const { return _sprite; }
    Texture* getTexture() const { return _texture; }
    // Times end() sent a drawing.
    int getDrawCount() const { return _draws; }

private:
    RenderTexture() = default;
    bool initWithSize(int width, int height);
    void start(bool clear, const Color4B& color);

    Texture* _texture = nullptr;
    Sprite* _sprite = nullptr;
    Renderer _renderer;
    bool _drawing = false;
    int _draws = 0;
};

}  // namespace engine
