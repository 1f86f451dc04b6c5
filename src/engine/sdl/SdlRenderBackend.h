#pragma once
// The render back end on SDL_Renderer (opengl or opengles2: clipping needs their
// custom blend modes, which the software renderer refuses).
//
// Quads go out through SDL_RenderGeometry, one call per run of quads that share a
// texture and a blend mode. A quad joins an earlier run of its texture and blend when
// it conflicts with none of the quads drawn since: blending is per pixel, so passes
// that touch different pixels commute, and so do passes of which one only writes
// colour and the other only the frame's alpha. Where a pass touches pixels is kept
// as a convex region on four axes (its "footprint"): for pictures drawn normally or
// additively, only their non-transparent texels count. A plain clip on the frame (not
// nested, not inverted, content quads apart from each other) uses the frame's alpha
// channel as its stencil, so its passes are quads that batch like any other; on the
// frame, normal and additive quads leave the alpha alone. Any other clipped group is drawn
// into a layer texture, masked by a stencil texture (or punched by it when inverted),
// then laid over its parent.
// Render targets hold premultiplied colour, so quads showing them are blended as
// premultiplied; every other texture is straight alpha.
// The frame is kept in a texture (off screen always; in a window while frames clip
// cheaply): when a frame's commands are the last frame's with only some quads changed,
// only the pixels those quads covered or cover now (its parts) are drawn again, uncut, of
// everything that reaches them (a cut polygon would sample its texels a hair apart from
// the whole frame's). A window found to keep its pixels between presents holds the frame
// itself: several parts then take one pass straight onto the frame texture, and only the
// parts are copied onto the window. Off screen and on any other window the parts are
// drawn as the one rectangle around them, straight over the kept frame, and a window is
// given the whole frame texture, unblended over no clear: the frame texture's alpha is
// kept opaque (made so again where clips left their stencils in it), so the copy need
// not read the window.
// A rectangle clip is no scissor: what it holds is cut to it as it is placed.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ClipGeometry.h"
#include "engine/FrameDamage.h"
#include "engine/Renderer.h"
#include "engine/TexelMask.h"

struct SDL_Rect;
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
    TextureInfo createTexture(const unsigned char* bytes, size_t size, const std::string& source) override;
    TextureInfo createTextureFromPixels(int width, int height, const uint8_t* rgba) override;
    TextureInfo createTextureFromPixelMaker(int width, int height, const uint8_t* rgba, PixelMaker again) override;
    TextureInfo createTextureFromPicture(DecodedPicture& picture) override;
    bool updateTexture(void* handle, int width, int height, const uint8_t* rgba) override;
    void replacePixelMaker(void* handle, PixelMaker again) override;
    // Makes the texture now (its storage is the slow part of an upload) and draws the
    // states a first frame uses, invisibly, so that the driver prepares them meanwhile.
    void expectPicture(int width, int height) override;
    TextureInfo createRenderTarget(int width, int height) override;
    void releaseTexture(void* handle) override;
    void setTextureFilter(void* handle, bool smooth) override;
    int drawCallsLastFrame() const override { return _drawCallsLast; }

    int framesDrawn() const { return _frames; }
    // The next frame is drawn whole, even where it matches the last (to see a whole
    // frame's own work).
    void drawWholeNextFrame() override { _lastFrameKept = false; }
    // The part of the frame the last frame drew again, x, y, w, h (w == 0: all of it).
    const int* redrawnLastFrame() const { return _damageLast; }
    bool lastFrameDrawnOverKept() const override { return _damageLast[2] > 0; }
    // Pixels the last frame wrote: clears, copies and the area of every triangle, on
    // whatever surface (compare with the frame's own width x height).
    double pixelsFilledLastFrame() const { return _pixelsLast; }
    // The last drawn frame as opaque RGBA rows, top first; false when nothing was drawn.
    bool readFrame(std::vector<uint8_t>& rgba, int& width, int& height);
    // In a window: its pixels as the last present showed them (read from its back buffer,
    // so only meaningful where the window keeps it, see copiesChangedPartsOnly).
    bool readWindow(std::vector<uint8_t>& rgba, int& width, int& height);
    // In a window: whether it was found to keep its pixels between presents, so that a
    // frame drawn over the kept one is copied onto it only where it changed.
    bool copiesChangedPartsOnly() const { return _windowKeeps == WindowKeeps::Yes; }
    // The window is taken not to keep its pixels, unchecked, as on a phone (to measure
    // what a phone's window costs on a desktop).
    void assumeWindowLosesPixels() { _windowKeeps = WindowKeeps::No; }
    // readFrame written as a PNG file.
    bool writeFramePng(const std::string& path, std::string* error);

    // The GL context was lost (SDL_RENDER_DEVICE_RESET): every texture made on the old
    // renderer is forgotten, then made again on `renderer` from the pixels kept of it, so
    // frames look as before. False when the new renderer cannot draw.
    void loseDevice();
    bool restoreDevice(SDL_Renderer* renderer);
    // Render targets lost their content (SDL_RENDER_TARGETS_RESET): it is put back.
    void restoreTargets();
    // Low memory: drops the scratch textures (clip layers, threshold copies), made again
    // when next needed.
    void dropScratch();
    // The window may no longer show the last frame (shown again, exposed, resized): the
    // next frame is copied onto it whole, and whether it keeps its pixels is found out again.
    void forgetWindowPixels();

private:
    struct Tex;
    struct ThresholdCopy;
    struct Surface {
        SDL_Texture* texture;  // nullptr: the window
        int width, height;     // pixels in use (a layer's texture may be larger)
        float scaleX, scaleY;  // pixels per point
        int clip[4] = {0, 0, 0, 0};  // x, y, w, h: a scissor when w > 0
        // x, y, w, h: while cutting, every polygon is cut to it as it is placed (a
        // rectangle clip without a scissor, so its content batches with its neighbours).
        bool cutting = false;
        int cut[4] = {0, 0, 0, 0};
        // Points -> pixels: x * scaleX - originX, flipHeight - y * scaleY - originY (a
        // layer covers only its clip's area of the surface below it).
        float flipHeight = 0.f;
        int originX = 0, originY = 0;
        static Surface whole(SDL_Texture* texture, int width, int height, float scaleX, float scaleY);
        // The part x, y, w, h of this surface, drawn into `texture`.
        Surface part(SDL_Texture* texture, const int (&area)[4]) const;
    };
    struct Clip {
        bool inverted;
        float threshold;
        int depth;
        Surface parent;
        bool stencil;  // the stencil's quads are being drawn
        bool thresholdPass;  // some stencil texels still need the threshold applied on the GPU
        int area[4];   // x, y, w, h in pixels: the only part of the layers used
    };

    // Stencil quads count by their shape (threshold 1) or by their texels' alpha.
    enum class QuadRole { Content, StencilShape, StencilTexels };
    // What a blend mode reads and writes of the destination, as kChannel* bits.
    static constexpr uint8_t kReadsColor = 1, kWritesColor = 2, kReadsAlpha = 4, kWritesAlpha = 8;
    uint8_t channels(int blend) const;
    static bool conflict(uint8_t a, uint8_t b);
    // A run waiting to be drawn: one texture, one blend mode. Its polygons lie in the
    // queue shared by all runs, linked in the order they joined it, so that what a frame
    // keeps room for is its number of polygons, however they fall into runs.
    struct Run {
        SDL_Texture* texture = nullptr;
        int blend = 0;
        uint8_t channels = 0;
        Footprint bounds{};
        int first = -1, last = -1;  // its first and last polygon in _queued
    };
    struct QueuedPolygon {
        Footprint box;
        int next;         // the run's next polygon, or -1
        int firstVertex;  // in the queue's vertex arrays
        int corners;
    };
    std::vector<QueuedPolygon> _queued;
    // The queued polygons' corners: x, y; u, v; r, g, b, a.
    std::vector<float> _queuedXy, _queuedUv;
    std::vector<uint8_t> _queuedColors;
    // One run's corners and triangles as they are handed to the renderer.
    std::vector<float> _runXy, _runUv;
    std::vector<uint8_t> _runColors;
    std::vector<int> _runIndices;
    // Forgets every waiting run, drawn or not.
    void clearRuns();
    // A texture of RGBA pixels; `opaque` (the texels whose alpha is not 0), when given, is
    // taken over instead of worked out here.
    // `source`: the file the pixels were decoded from, or `again`, what makes them anew:
    // used after a device reset instead of keeping a copy of the pixels (neither keeps it).
    TextureInfo makeTexture(int width, int height, const uint8_t* rgba, TexelMask* opaque,
                            const std::string& source = std::string(), PixelMaker again = nullptr);
    // Draws every waiting run in order (a barrier: targets switch, pixels are read).
    void flush();
    void drawRun(Run& run);
    // Queues a convex polygon (drawn as a fan), joining the earliest run it may join.
    // Its footprint is the polygon unless a smaller one is given.
    void place(SDL_Texture* texture, int blend, const ClipCorner* corners, int count,
               const Footprint* footprint = nullptr);
    void place(SDL_Texture* texture, int blend, const float (&xy)[8], const Color4B (&colors)[4],
               const float (&uv)[8], const Footprint* footprint = nullptr);
    // place's polygon after its cuts, queued in a run.
    void queue(SDL_Texture* texture, int blend, const ClipCorner* corners, int count, const Footprint* footprint);
    // The quad's passing stencil texels as a convex shape in pixels; false when they
    // touch the frame's border, or `nothing` passes.
    bool passingShape(ThresholdCopy& copy, const DrawCommand& c, ClipPolygon& shape, int& corners, bool& nothing) const;
    // Where the quad's non-transparent texels land, in pixels; false when the picture's
    // texels are not known (render targets).
    bool texelFootprint(Tex* tex, const DrawCommand& c, Footprint& out) const;
    void addQuad(const DrawCommand& c, QuadRole role);
    // A picture of a run waiting to be drawn that has a white texel, or nullptr.
    Tex* whiteDonor();
    // The first texel whose eight neighbours and itself are opaque white, or -1.
    static long whiteTexelOf(int width, int height, const uint8_t* rgba);
    int contentBlend(const DrawCommand& c, bool premultiplied) const;
    void addStencilTexels(const DrawCommand& c);
    void appendVertices(const DrawCommand& c, SDL_Texture* texture, int blend, bool premultiplied, bool white,
                        const Footprint* footprint = nullptr);
    bool onFrame() const { return _clips.empty() && !_surfaces.empty() && _surfaces.back().texture == _base.texture; }
    void pixelCorners(const DrawCommand& c, float (&xy)[8]) const;
    // The frame-alpha clip of the group starting at commands[at]; false (nothing drawn)
    // when the group needs layers. `end` is set to the group's ClipEnd.
    bool fastClip(const std::vector<DrawCommand>& commands, size_t at, size_t& end);
    static int threshold8(float threshold);
    void setSurface(const Surface& s);
    // Makes s current, cleared whole or (area: x, y, w, h) only there.
    void pushSurface(const Surface& s, const Color4B& clearPremultiplied, const int* area = nullptr);
    // The pixels of the current surface a layer clip starting at commands[at] can
    // change: its content's bounds, cut to its stencil's unless inverted, with a margin
    // (the whole surface when it draws into a render target). False when it shows nothing.
    bool clipArea(const std::vector<DrawCommand>& commands, size_t at, int (&area)[4]) const;
    void beginClip(const DrawCommand& c, const int (&area)[4]);
    // A clip whose stencil is one whole axis-aligned rectangle (not inverted, no
    // threshold) is a cut: the pixels whose centres it holds, x, y, w, h.
    bool rectangleClip(const std::vector<DrawCommand>& commands, size_t at, int (&rect)[4]) const;
    // Notes in _hidden the quads and groups of the rectangle clip at commands[at] that lie
    // wholly beyond it.
    void hideBeyond(const std::vector<DrawCommand>& commands, size_t at, const int (&rect)[4]);
    // Commands [first, last] left out of this pass, in order; the next one to meet.
    std::vector<std::pair<size_t, size_t>> _hidden;
    size_t _hiddenAt = 0;
    // The current surface's cut narrowed to rect; endCut puts the one before back.
    void beginCut(const int (&rect)[4]);
    void endCut();
    // Per open clip group, bottom first: how it is drawn.
    enum class GroupKind : uint8_t { Layers, Cut };
    std::vector<GroupKind> _groups;
    struct CutState {
        bool cutting;
        std::array<int, 4> rect;
    };
    std::vector<CutState> _cutSaved;  // the surface's cut before each rectangle
    void beginClipContent();
    void endClip();
    // The layer pool keeps two textures (stencil, content) per nesting depth, each at
    // least width x height (they grow to the largest clip area asked of them).
    SDL_Texture* layer(int depth, int which, int width, int height);
    void copyWhole(SDL_Texture* src, int blendMode);
    // The layer's first w x h pixels onto the area x, y, w, h of the current surface.
    void copyLayer(SDL_Texture* src, int blendMode, const int (&area)[4]);
    // A copy of the quad's part of a picture whose alpha is 255 where it exceeds
    // threshold8/255, else 0; made once (read back from the GPU) and kept until the
    // picture is released. Valid until the next copy is made; nullptr when unreadable.
    ThresholdCopy* thresholdCopy(Tex* tex, int threshold8, const DrawCommand& quad);
    // The quad with its uv moved onto the copy.
    static DrawCommand onCopy(const ThresholdCopy& copy, const DrawCommand& quad);
    void applyThreshold(float threshold, const int (&area)[4]);

    // Every picture and target handed out, for making them again after a device reset.
    std::vector<Tex*> _allTextures;
    // A render target just drawn by commands[begin..end] (TargetBegin to TargetEnd) keeps
    // what puts its content back after a reset: those commands, or its pixels read back.
    void keepTargetContent(SDL_Texture* target, const std::vector<DrawCommand>& commands, size_t begin, size_t end);
    // The target's content read back now, instead of the commands that drew it.
    void readBackTarget(Tex* t);
    // Before `t`'s pixels change or go: its threshold copies are dropped, and targets kept
    // as the commands that drew it are read back.
    void forgetDrawingsOf(Tex* t);
    bool _replaying = false;  // targets being drawn again from their kept commands
    std::vector<size_t> _targetStarts;  // per open TargetBegin: its index (the list's size: not a target)
    void makeFrameTexture();
    // The w x h pixels of a target (nullptr: the window) as opaque RGBA rows, top first.
    bool readPixels(SDL_Texture* from, int w, int h, std::vector<uint8_t>& rgba, int& width, int& height);

    SDL_Renderer* _renderer;
    bool _offscreen;
    bool _usable = true;
    SDL_Texture* _frameTexture = nullptr;
    void (*_glFinish)() = nullptr;  // off screen: each frame is finished, as a presented one is
    // In a window: the frame texture's w x h pixels onto it whole, unblended (its alpha
    // made opaque first where clips left it otherwise).
    void copyFrameToWindow(SDL_Texture* frame, int w, int h);
    // Pixels of the window's frame texture whose alpha may not be opaque (a clip's stencil).
    std::vector<PixelBox> _frameAlphaStale;
    void staleAlpha(float x0, float y0, float x1, float y1);
    int _frameWidth, _frameHeight;

    Surface _base{};
    std::vector<Surface> _surfaces;
    std::vector<Clip> _clips;
    struct Layer {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
    };
    std::vector<Layer> _layers;
    std::vector<SDL_Texture*> _layersBefore;  // the pool's textures when a one-off drawing began
    // In a window: the frame texture, used while the frames have clips it makes cheap.
    Layer _windowFrame;
    // The texture made for an expected picture, until the picture comes or a frame ends.
    Layer _expected;
    // What the frame being drawn is: drawn whole, only its changed parts over the kept
    // frame, or the kept frame itself.
    enum class FrameKind : uint8_t { Whole, Parts, Same };
    FrameKind _frameKind = FrameKind::Whole;
    // Whether the window's back buffer keeps its pixels from one present to the next, so
    // that only a frame's changed parts need copying onto it: found by reading it back
    // over a few frames that change (never assumed on a phone).
    enum class WindowKeeps : uint8_t { Unknown, Yes, No };
    WindowKeeps _windowKeeps = WindowKeeps::Unknown;
    bool _windowShowsFrame = false;  // the last present showed the frame texture whole
    int _keepChecks = 0;
    PixelRect _keepCheckRect{};
    std::vector<uint8_t> _keepCheckPixels;
    // Before a frame's parts are drawn: compares the window with the kept frame there.
    void checkWindowKeeps(const PixelRect& part);
    // Where the window holds the frame: a frame drawn over the kept one in one pass on the
    // frame texture, of which only the parts go onto the window.
    void drawPartsInOnePass(const std::vector<DrawCommand>& commands);
    // The frame's parts (_damageRects) of source (a texture of size's size) onto the
    // current surface at the same pixels.
    void copyParts(SDL_Texture* source, const Layer& size, int blend);
    bool _partsOnWindowOnly = false;
    std::vector<SDL_Rect> _partRects;  // this frame's parts went straight from the frame texture to the window
    bool _clipsWantAlpha = false;
    SDL_Texture* _lastFrameTexture = nullptr;
    // The texels of one stencil quad (and one around them) of a picture, thresholded.
    struct ThresholdCopy {
        Tex* source;
        int threshold8;
        SDL_Texture* texture;
        int x0, y0, width, height;     // where it lies in the source, in texels
        TexelMask passing;  // the texels that pass
        struct Bounds {
            ClipPolygon shape;  // the quad's passing texels, in the copy's texel units
            int corners;        // 0 when none passes
        };
        Bounds bounds;
        int boundsCorners;  // -1 until bounds is worked out
        int quad[4];        // the quad's texel rectangle in the copy: x0, y0, x1, y1 (end excluded)
    };
    std::vector<ThresholdCopy> _thresholdCopies;

    // Runs waiting to be drawn; the first _runsUsed are live (the rest keep capacity).
    std::vector<Run> _runs;
    size_t _runsUsed = 0;
    bool usesTexture(SDL_Texture* t) const;

    int _drawCalls = 0;
    int _drawCallsLast = 0;
    double _pixels = 0, _pixelsLast = 0;
    int _frames = 0;
    bool _inFrame = false;
    bool _clearPending = false;
    Color4B _clearColor;
    // Clears the frame (or only the current surface's clip, when set), with its first
    // command when that is an opaque plain quad over all of it (then returns 1: that
    // command is done), else with the clear colour.
    size_t clearFrame(const std::vector<DrawCommand>& commands);
    // The first commands of a frame: whether it can be drawn over the last one, and where
    // (_damageRects). Returns false when nothing at all needs drawing.
    bool startFrameDrawing(const std::vector<DrawCommand>& commands);
    // Draws commands[start..] on the current surfaces; over the kept frame (_parts), only
    // what reaches the parts.
    void drawCommands(const std::vector<DrawCommand>& commands, size_t start);
    // Whether a quad of commands[from, to) reaches a part (corners on the current surface).
    bool meetsParts(const std::vector<DrawCommand>& commands, size_t from, size_t to) const;
    // While a frame is drawn over the kept one: the part being drawn.
    const std::vector<PixelRect>* _parts = nullptr;
    std::vector<PixelRect> _onePart;
    // The colour the frame is cleared with, and 1 when that is the first command's.
    size_t backdrop(const std::vector<DrawCommand>& commands, Color4B& colour) const;
    // A few separate parts, drawn again over the kept frame: a still board's glowing 8s
    // lie far apart.
    static constexpr size_t kMaxFrameParts = 6;
    std::vector<PixelRect> _damageRects;
    // The last frame's commands, and whether the base texture holds exactly what they drew.
    std::vector<DrawCommand> _lastCommands;
    bool _lastFrameKept = false;
    bool _texturesChanged = false;  // since the last frame: pictures made, released or refiltered
    std::vector<Tex*> _texturesUpdated;  // since the last frame: pictures given new pixels in place
    SDL_Texture* _lastBase = nullptr;
    float _lastScaleX = 0.f, _lastScaleY = 0.f;
    Color4B _lastClearColor;
    int _executes = 0;        // execute calls in the current frame
    int _damage[4] = {0, 0, 0, 0};  // the part redrawn this frame (w == 0: all of it)
    int _damageLast[4] = {0, 0, 0, 0};
    int _blendPremultiplied, _blendAddPremultiplied, _blendMask, _blendHole, _blendKeep,
        _blendSubtractAlpha, _blendDoubleAlpha;
    // The frame-alpha clip: alpha cleared, stencil written into alpha, alpha scaled by
    // the content's, then the content weighted by that alpha (normal or additive).
    int _blendOpaqueCopy, _blendReplaceAlpha, _blendClearAlpha, _blendStencilAlpha, _blendScaleAlpha, _blendClipNormal, _blendClipAdd;
    // Normal and additive blending on the frame, its alpha left alone (straight and
    // premultiplied sources).
    int _blendFrameNormal, _blendFrameAdd, _blendFramePremultiplied, _blendFrameAddPremultiplied;
};

}  // namespace engine
