#pragma once
// A render back end that draws nothing: it keeps the last frame's commands and
// counts, and knows texture sizes (from PNG headers) without decoding pictures.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Renderer.h"

namespace engine {

class HeadlessBackend : public RenderBackend {
public:
    void beginFrame(const Size& designSize, const Color4B& clearColor) override;
    void execute(const std::vector<DrawCommand>& commands) override;
    void endFrame() override;
    // Size from the file's PNG header; fails for missing files and non-PNG data.
    TextureInfo createTexture(const unsigned char* bytes, size_t size, const std::string& source) override;
    TextureInfo createTextureFromPixels(int width, int height, const uint8_t* rgba) override;
    bool updateTexture(void* handle, int width, int height, const uint8_t* rgba) override;
    TextureInfo createRenderTarget(int width, int height) override;
    void releaseTexture(void* handle) override;
    // Runs of consecutive quads sharing texture and blend, as a batching back end would.
    int drawCallsLastFrame() const override { return _drawCalls; }

    const std::vector<DrawCommand>& lastFrameCommands() const { return _last; }
    int framesDrawn() const { return _frames; }
    Size lastDesignSize() const { return _designSize; }
    int liveTextures() const { return _liveTextures; }
    // Textures and targets made so far, released or not.
    int texturesMade() const { return static_cast<int>(_nextHandle - 1); }

private:
    std::vector<DrawCommand> _last;
    Size _designSize;
    int _drawCalls = 0;
    int _frames = 0;
    int _liveTextures = 0;
    uintptr_t _nextHandle = 1;
};

// Reads width and height from the IHDR chunk of a PNG file's bytes; false when not a PNG.
bool readPngSize(const unsigned char* bytes, size_t size, int& width, int& height);

}  // namespace engine
