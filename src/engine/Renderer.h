#pragma once
// Drawing as data. Nodes add commands while the frame loop visits the tree; the
// renderer orders them (global z, then tree order) and hands one flat list to the
// render back end, which executes it. The engine never draws by itself.
//
// Coordinates: vertex positions are design points of the visible area, origin at
// its bottom-left, y up (the back end flips and scales to the frame). Between
// TargetBegin and TargetEnd they are in the target texture's own points instead
// (0..width, 0..height, y up).
// Colours: straight (not premultiplied) alpha; a vertex colour multiplies the texel.
// uv: 0..1 over the whole texture, (0,0) = top-left of the image.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/PictureDecoder.h"
#include "engine/Types.h"

namespace engine {

class Texture;

enum class BlendMode : uint8_t {
    Normal,    // dst = src*srcA + dst*(1-srcA)
    Additive,  // dst = src*srcA + dst (particles, glows)
    Mask,      // dst keeps its colour, dst alpha *= src alpha (clip: keep where the stencil is)
    Hole,      // dst *= (1 - src alpha) for colour and alpha (clip: punch where the stencil is)
};

enum class CommandType : uint8_t {
    Quad,         // a textured or plain coloured quad
    ClipBegin,    // start of a clipped group: the stencil's quads follow
    ClipContent,  // end of the stencil: the clipped content follows
    ClipEnd,      // end of the clipped group
    TargetBegin,  // the following quads draw into `texture` (a render target)
    TargetEnd,
};

struct Vertex {
    Vec2 position;
    Vec2 uv;
    Color4B color;
};

struct DrawCommand {
    CommandType type = CommandType::Quad;
    BlendMode blend = BlendMode::Normal;
    // Quad: the texture, nullptr for a plain coloured quad. TargetBegin: the target.
    Texture* texture = nullptr;
    // Quad corners in order bottom-left, bottom-right, top-right, top-left of the
    // untransformed quad; drawn as triangles (0,1,2) and (0,2,3).
    Vertex vertices[4];
    // ClipBegin: inverted draws the content only where the stencil is NOT; a stencil
    // texel counts where its alpha > alphaThreshold (1 means: the stencil's whole quads).
    bool inverted = false;
    float alphaThreshold = 1.f;
    // TargetBegin: clear the target to clearColor first when clear is set.
    bool clear = false;
    Color4B clearColor{0, 0, 0, 0};

    DrawCommand() = default;
    // A quad built straight from its corners, without setting them twice.
    DrawCommand(Texture* quadTexture, BlendMode quadBlend, const Vertex (&corners)[4])
        : blend(quadBlend), texture(quadTexture), vertices{corners[0], corners[1], corners[2], corners[3]} {}
};

class Renderer {
public:
    Renderer() = default;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Starts collecting a new frame (keeps the buffers' capacity).
    void beginFrame();
    // Room for `commands` commands in a frame, so that a frame busier than the ones before
    // it asks for none.
    void reserve(size_t commands);
    // Orders the collected commands into getCommands().
    void endFrame();
    const std::vector<DrawCommand>& getCommands() const { return _direct ? _commands : _output; }

    // The global z of commands added next; the visit sets it from each node.
    void setGlobalZ(float z) { _globalZ = z; }

    void addCommand(const DrawCommand& command);
    // A quad of `rect` (node points) through `transform`; uv from `uvRect` in 0..1.
    void addQuad(const AffineTransform& transform, const Rect& rect, Texture* texture,
                 const Rect& uvRect, const Color4B& color, BlendMode blend = BlendMode::Normal);
    // A quad of four finished corners (design points, in DrawCommand's corner order).
    void addQuad(const Vertex (&corners)[4], Texture* texture, BlendMode blend = BlendMode::Normal);
    // A plain coloured quad of `rect` through `transform`.
    void addColorQuad(const AffineTransform& transform, const Rect& rect, const Color4B& color,
                      BlendMode blend = BlendMode::Normal);

    // Everything added between pushGroup and popGroup is kept together and ordered as
    // one command at the global z current at pushGroup (clipping nodes, render targets).
    void pushGroup();
    void popGroup();

    // Clip and target commands; they are barriers: ordering by global z never moves a
    // command across them. Use them inside a group.
    void beginClip(bool inverted, float alphaThreshold);
    void endStencil();
    void endClip();
    void beginRenderTarget(Texture* target, bool clear, const Color4B& clearColor);
    void endRenderTarget();

private:
    struct Entry {
        float z;
        uint32_t seq;
        int32_t command;  // index into _commands, or -1 when `group` is used
        int32_t group;    // index into _groups
        bool barrier;
    };
    void addEntry(const Entry& e);
    // Appends a command in place (no copy) and queues it.
    DrawCommand& emplaceCommand(CommandType type);
    void flatten(int group);

    std::vector<DrawCommand> _commands;
    std::vector<std::vector<Entry>> _groups;  // group 0 is the frame itself
    size_t _groupsUsed = 0;
    std::vector<int> _groupStack;
    std::vector<DrawCommand> _output;
    bool _direct = false;  // nothing to reorder: the commands are the output
    // Entries are only kept once ordering can matter (a non-zero global z); until then
    // every command is in tree order and groups are only noted, in _pendingGroups.
    bool _ordered = false;
    void startOrdering();
    void openGroup(float z);
    struct PendingGroup {
        uint32_t at;  // the number of commands when the group was opened or closed
        bool open;
    };
    std::vector<PendingGroup> _pendingGroups;
    size_t _pendingDepth = 0;
    uint32_t _seq = 0;
    float _globalZ = 0.f;
};

// Result of creating a texture in a back end; handle is nullptr on failure.
struct TextureInfo {
    void* handle = nullptr;
    int width = 0;
    int height = 0;
    explicit operator bool() const { return handle != nullptr; }
};

// What a drawing back end implements. Only the back end knows pixels and windows.
// execute() may also run outside beginFrame/endFrame on a list that starts with
// TargetBegin and ends with TargetEnd: a one-off drawing into a render target.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual void beginFrame(const Size& designSize, const Color4B& clearColor) = 0;
    virtual void execute(const std::vector<DrawCommand>& commands) = 0;
    virtual void endFrame() = 0;
    // From the bytes of a picture file (PNG); an empty TextureInfo when they are no picture.
    // `source` names the file they were read from ("" for none): a back end that must make
    // the texture again may read it anew rather than keep the pixels.
    virtual TextureInfo createTexture(const unsigned char* bytes, size_t size, const std::string& source) = 0;
    // width*height*4 bytes, RGBA, rows top first.
    virtual TextureInfo createTextureFromPixels(int width, int height, const uint8_t* rgba) = 0;
    // Makes a texture's RGBA again (as many bytes as it was made from); false when it cannot.
    using PixelMaker = std::function<bool(std::vector<uint8_t>& rgba)>;
    // The same, for pixels that `again` can make anew: a back end that must make the
    // texture again asks it rather than keep a copy of the pixels.
    virtual TextureInfo createTextureFromPixelMaker(int width, int height, const uint8_t* rgba, PixelMaker again) {
        (void)again;
        return createTextureFromPixels(width, height, rgba);
    }
    // New RGBA for a picture made from pixels or a maker, of the size it was made with,
    // written in place; false (the picture as it was) when this back end cannot. A frame
    // drawn over the last one draws again where the picture shows.
    virtual bool updateTexture(void* handle, int width, int height, const uint8_t* rgba) {
        (void)handle;
        (void)width;
        (void)height;
        (void)rgba;
        return false;
    }
    // What makes a picture's pixels from now on (one made by createTextureFromPixelMaker).
    virtual void replacePixelMaker(void* handle, PixelMaker again) {
        (void)handle;
        (void)again;
    }
    // A picture decoded ahead; its buffers may be taken over.
    virtual TextureInfo createTextureFromPicture(DecodedPicture& picture) {
        return createTextureFromPixels(picture.width, picture.height, picture.rgba.data());
    }
    // A picture of this size is on its way (its decode still runs): a back end may make
    // room for it and get its drawing ready meanwhile, so that less is left to do once the
    // pixels come. Nothing a frame shows changes.
    virtual void expectPicture(int width, int height) {
        (void)width;
        (void)height;
    }
    // A texture that TargetBegin can draw into, cleared to transparent.
    virtual TextureInfo createRenderTarget(int width, int height) = 0;
    virtual void releaseTexture(void* handle) = 0;
    // Textures start smooth (bilinear); a back end that draws nothing may ignore this.
    virtual void setTextureFilter(void* handle, bool smooth) {
        (void)handle;
        (void)smooth;
    }
    // Draw calls (batches) the last frame needed.
    virtual int drawCallsLastFrame() const = 0;
    // A back end that draws a frame over its last one where they differ little draws
    // the next one whole.
    virtual void drawWholeNextFrame() {}
    // Whether the last frame was drawn only where it changed, over the one before.
    virtual bool lastFrameDrawnOverKept() const { return false; }
};

}  // namespace engine
