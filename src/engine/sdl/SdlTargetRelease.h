#pragma once
// Letting go of a render-target texture so that its memory goes with it.
//
// SDL's GL renderers keep one framebuffer per target size and leave the last texture
// drawn into attached to it; the driver holds an attached texture alive after
// SDL_DestroyTexture, pixels and all, until another target of the same size is drawn
// into. A target of a size that does not come back (a scratch or layer that grew, a
// one-off copy) would stay for the renderer's whole life.

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

// Detaches `target` from its framebuffer, then destroys it. The renderer's target,
// viewport and clip rectangle are as before (the window's if `target` was the target).
// Safe on a texture that was never a target, and on nullptr.
void destroyTargetTexture(SDL_Renderer* renderer, SDL_Texture* target);

}  // namespace engine
