#pragma once
// The render back end on SDL_Renderer (opengl or opengles2: clipping needs their
// custom blend modes, which the software renderer refuses).
//
// Quads go out through SDL_RenderGeometry, one call per run of quads that share a
// texture and a blend mode. A clipped group is drawn into a layer texture, masked
// by a stencil texture (or punched by it when inverted), then laid over its parent.
// Render targets hold premultiplied colour, so quads showing them are blended as
// premultiplied; every other texture is straight alpha.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Renderer.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace engine {

class SdlRenderBackend : public RenderBackend {
public:
    // Draws into the renderer's window and presents at endFrame, or (offscreen) into
    // a frame texture of frameWidth x frameHeight that readFrame() reads back.
    // The renderer is not owned and must outlive the back end.
    SdlRenderBackend(SDL_Renderer* renderer, bool offscreen, int frameWidth, int frameHeight);
    ~SdlRenderBackend() override;
    SdlRenderBackend(const SdlRenderBackend&) = delete;
    SdlRenderBackend& operator=(const SdlRenderBackend&) = delete;

    // False when the renderer lacks what clipping needs (custom blend modes, targets).
    bool isUsable() const { return _usable; }

    void beginFrame(const Size& designSize, const Color4B& clearColor) override;
    void execute(const std::vector<DrawCommand>& commands) override;
    void endFrame() override;
    TextureInfo createTexture(const std::string& fullPath) override;
    TextureInfo createTextureFromPixels(int width, int height, const uint8_t* rgba) override;
    TextureInfo createRenderTarget(int width, int height) override;
    void releaseTexture(void* handle) override;
    int drawCallsLastFrame() const override { return _drawCallsLast; }

    int framesDrawn() const { return _frames; }
    // The last drawn frame as opaque RGBA rows, top first; false when nothing was drawn.
    bool readFrame(std::vector<uint8_t>& rgba, int& width, int& height);
    // readFrame written as a PNG file.
    bool writeFramePng(const std::string& path, std::string* error);

private:
    struct Tex;
    struct Surface {
        SDL_Texture* texture;  // nullptr: the window
        int width, height;     // pixels
        float scaleX, scaleY;  // pixels per point
    };
    struct Clip {
        bool inverted;
        float threshold;
        int depth;
        Surface parent;
        bool stencil;  // the stencil's quads are being drawn
        bool thresholdPass;  // some stencil texels still need the threshold applied on the GPU
    };

    // Stencil quads count by their shape (threshold 1) or by their texels' alpha.
    enum class QuadRole { Content, StencilShape, StencilTexels };
    void flush();
    void addQuad(const DrawCommand& c, QuadRole role);
    void addStencilTexels(const DrawCommand& c);
    void appendVertices(const DrawCommand& c, bool premultiplied, bool white);
    static int threshold8(float threshold);
    void setSurface(const Surface& s);
    void pushSurface(const Surface& s, const Color4B& clearPremultiplied);
    void beginClip(const DrawCommand& c);
    void beginClipContent();
    void endClip();
    // The layer pool keeps two textures (stencil, content) per nesting depth.
    SDL_Texture* layer(int depth, int which, int width, int height);
    void copyWhole(SDL_Texture* src, int blendMode);
    // A copy of a picture whose alpha is 255 where it exceeds threshold8/255, else 0;
    // made once (read back from the GPU) and kept until the picture is released.
    SDL_Texture* thresholdCopy(Tex* tex, int threshold8);
    void applyThreshold(float threshold);

    SDL_Renderer* _renderer;
    bool _offscreen;
    bool _usable = true;
    SDL_Texture* _frameTexture = nullptr;
    int _frameWidth, _frameHeight;

    Surface _base{};
    std::vector<Surface> _surfaces;
    std::vector<Clip> _clips;
    struct Layer {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
    };
    std::vector<Layer> _layers;
    struct ThresholdCopy {
        Tex* source;
        int threshold8;
        SDL_Texture* texture;
    };
    std::vector<ThresholdCopy> _thresholdCopies;

    // The batch being collected.
    std::vector<float> _xy;
    std::vector<uint8_t> _colors;  // r, g, b, a per vertex
    std::vector<float> _uv;
    std::vector<int> _indices;
    SDL_Texture* _batchTexture = nullptr;
    int _batchBlend = 0;
    bool _batchOpen = false;

    int _drawCalls = 0;
    int _drawCallsLast = 0;
    int _frames = 0;
    bool _inFrame = false;
    int _blendPremultiplied, _blendAddPremultiplied, _blendMask, _blendHole, _blendKeep,
        _blendSubtractAlpha, _blendDoubleAlpha;
};

}  // namespace engine
