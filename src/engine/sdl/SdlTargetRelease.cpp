/*
 * Binds the target so that its framebuffer can be found, clears that framebuffer's colour
 * attachment through raw GL, then puts the renderer's state back and destroys the texture.
 */
#include "engine/sdl/SdlTargetRelease.h"

#include <SDL.h>

namespace engine {

namespace {

// The same names and values in OpenGL and OpenGL ES 2.
constexpr unsigned kFramebuffer = 0x8D40;
constexpr unsigned kFramebufferBinding = 0x8CA6;
constexpr unsigned kColorAttachment0 = 0x8CE0;
constexpr unsigned kTexture2D = 0x0DE1;

}  // namespace

void destroyTargetTexture(SDL_Renderer* renderer, SDL_Texture* target) {
    if (!target) return;
    using GetIntegers = void (*)(unsigned, int*);
    using AttachTexture = void (*)(unsigned, unsigned, unsigned, unsigned, int);
    // Only where the context is current, that is once the target is bound.
    SDL_Texture* current = SDL_GetRenderTarget(renderer);
    // Read before the switch below, since binding another target can replace the viewport and
    // clip.
    SDL_Rect view, clip;
    SDL_RenderGetViewport(renderer, &view);
    SDL_RenderGetClipRect(renderer, &clip);
    const bool clipped = SDL_RenderIsClipEnabled(renderer) == SDL_TRUE;
    // A texture that cannot be bound as a target skips the detaching and is just destroyed.
    if (SDL_SetRenderTarget(renderer, target) == 0) {
        auto getIntegers = reinterpret_cast<GetIntegers>(SDL_GL_GetProcAddress("glGetIntegerv"));
        auto attach = reinterpret_cast<AttachTexture>(SDL_GL_GetProcAddress("glFramebufferTexture2D"));
        int framebuffer = 0;
        if (getIntegers) getIntegers(kFramebufferBinding, &framebuffer);
        // Texture 0 detaches; framebuffer stays 0 when the query is unavailable, and 0 is also
        // GL's default framebuffer, so neither case is touched.
        if (attach && framebuffer != 0) attach(kFramebuffer, kColorAttachment0, kTexture2D, 0, 0);
        SDL_SetRenderTarget(renderer, current == target ? nullptr : current);
        if (current != target) {
            SDL_RenderSetViewport(renderer, &view);
            // A null rectangle turns clipping off, which an empty saved rectangle would not
            // express.
            SDL_RenderSetClipRect(renderer, clipped ? &clip : nullptr);
        }
    }
    SDL_DestroyTexture(target);
}

}  // namespace engine
