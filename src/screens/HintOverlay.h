#pragma once
// The pieces the one-time hints and the tutorial's overlay share: the veil, black over
// the screen but for windows the shape of a cell, and the finger that shows the player
// where to touch.

#include <vector>

#include "engine/Types.h"

namespace engine {
class RenderTexture;
class Sprite;
}  // namespace engine

namespace hintoverlay {

// Black everywhere but cell-shaped windows centred on `holes` (screen points), drawn once
// into a texture of whole points at least the screen's size; `shift` moves the drawing
// inside the texture. nullptr when no texture can be made.
engine::RenderTexture* drawVeil(const std::vector<engine::Vec2>& holes, const engine::Vec2& shift = engine::Vec2::ZERO);

// The finger picture with its tip as the anchor.
engine::Sprite* finger();
// The finger tapping for ever: from its rest 25 right and 25 below the point at scale 1.2,
// in to the point at scale 1 over 0.5 s and back over 0.5 s.
engine::Sprite* tappingFinger();

}  // namespace hintoverlay
