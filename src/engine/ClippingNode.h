#pragma once
// Shows its children only where its stencil node draws (or, inverted, only where
// it does not). The stencil is drawn in the clipping node's space, like a child,
// but is never shown itself: a stencil texel counts where its alpha exceeds the
// alpha threshold (1, the default, counts the stencil's whole quads).
//
// Commands: ClipBegin, the stencil's quads, ClipContent, the children's commands,
// ClipEnd, kept together at the clipping node's global z. Without a stencil the
// node draws its children unclipped.

#include "engine/Node.h"

namespace engine {

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    // The stencil is retained; nullptr gives a node without one.
    static ClippingNode* create(Node* stencil);
    ~ClippingNode() override;

    Node* getStencil() const { return _stencil; }
    void setStencil(Node* stencil);
    void setInverted(bool inverted);
    float getAlphaThreshold() const { return _alphaThreshold; }
    // Clamped to 0..1.
    void setAlphaThreshold(float threshold);

    // The stencil runs its actions and schedules while this node is running.
    void onEnter() override;
    void onEntryFinished() override;
    void onExitStarted() override;
    void onExit() override;
    void cleanup() override;

    void visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity,
               const Color3B& parentColor) override;

protected:
    ClippingNode() = default;

private:
    bool initWithStencil(Node* stencil);

    Node* _stencil = nullptr;
    bool _inverted = false;
    float _alphaThreshold = 1.f;
};

}  // namespace engine
