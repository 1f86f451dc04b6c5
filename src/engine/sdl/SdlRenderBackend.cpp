#include "engine/sdl/SdlRenderBackend.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/FrameDamage.h"
#include "engine/FrameLoop.h"
#include "engine/PictureDecoder.h"
#include "engine/Texture.h"
#include "engine/sdl/PngDecoder.h"
#include "engine/sdl/SdlTargetRelease.h"

namespace engine {

struct SdlRenderBackend::Tex {
    SDL_Texture* texture;
    int width, height;
    bool target;  // holds premultiplied colour
    TexelMask opaque;  // the texels whose alpha is not 0; empty for render targets
    // What the texture shows, for making it again when the device loses it: the file the
    // picture was decoded from, or what makes its pixels anew, else the picture's RGBA; a
    // target's commands that drew it, or else its content read back (both empty when it
    // was never drawn into).
    std::string source;
    PixelMaker again;
    std::vector<uint8_t> pixels;
    std::vector<DrawCommand> drawn;
    std::vector<Tex*> drawnFrom;  // the pictures `drawn` shows
    bool smooth = true;
    // The non-transparent texels of each texel rectangle drawn so far, in texel units.
    struct Hull {
        int rect[4];
        ClipPolygon poly;
        // The corners of poly in use; 0 records that the rectangle has no visible texel, so that
        // result is cached too.
        int corners;
    };
    std::vector<Hull> hulls;
    // A texel amid white opaque neighbours (its index), -1 when there is none.
    long whiteTexel;
};

namespace {

// Gives the mode as an int so that custom and built-in modes can share the same fields and
// comparisons. The first three arguments govern colour, the last three alpha.
int compose(SDL_BlendFactor src, SDL_BlendFactor dst, SDL_BlendOperation op, SDL_BlendFactor srcA,
            SDL_BlendFactor dstA, SDL_BlendOperation opA) {
    return static_cast<int>(SDL_ComposeCustomBlendMode(src, dst, op, srcA, dstA, opA));
}

// The added 127 makes the integer division round to nearest: c = 200 with a = 128 gives 25727 /
// 255 = 100, and a = 255 returns c unchanged.
uint8_t premultiply(uint8_t c, uint8_t a) { return static_cast<uint8_t>((c * a + 127) / 255); }

// The index of the end that closes the clip group begun at `begin`, or the list's size.
size_t groupEnd(const std::vector<DrawCommand>& commands, size_t begin) {
    size_t end = begin;
    for (int depth = 0; ++end < commands.size();) {
        if (commands[end].type == CommandType::ClipBegin) ++depth;
        if (commands[end].type == CommandType::ClipEnd && depth-- == 0) break;
    }
    return end;
}

}  // namespace

SdlRenderBackend::SdlRenderBackend(SDL_Renderer* renderer, bool offscreen, int frameWidth,
                                   int frameHeight)
    : _renderer(renderer), _offscreen(offscreen), _frameWidth(frameWidth), _frameHeight(frameHeight) {
    _blendPremultiplied = compose(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                  SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    _blendAddPremultiplied = compose(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD,
                                     SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    _blendMask = compose(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                         SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    _blendHole = compose(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                         SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    // A premultiplied layer scaled by the stencil's alpha, colour and alpha alike.
    _blendKeep = compose(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                         SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    // Alpha threshold in two steps: dst alpha - threshold (clamped at 0), then doubled
    // until any remainder saturates. Colour is left alone.
    // (The GL renderers take one operation for colour and alpha; REV_SUBTRACT is dst - src there.)
    _blendSubtractAlpha = compose(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_REV_SUBTRACT,
                                  SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_REV_SUBTRACT);
    _blendDoubleAlpha = compose(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD,
                                SDL_BLENDFACTOR_DST_ALPHA, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);

    _blendClearAlpha = compose(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                               SDL_BLENDFACTOR_ZERO, SDL_BLENDOPERATION_ADD);
    _blendStencilAlpha = compose(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                 SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    _blendScaleAlpha = compose(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                               SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    // The clip's colour passes read the stencil in the frame's alpha and leave it: the
    // next clip writes its own.
    _blendClipNormal = compose(SDL_BLENDFACTOR_DST_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_DST_ALPHA, SDL_BLENDOPERATION_ADD,
                               SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    _blendReplaceAlpha = compose(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                 SDL_BLENDFACTOR_ZERO, SDL_BLENDOPERATION_ADD);
    // The colour as it is, the window's alpha kept opaque.
    _blendOpaqueCopy = compose(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ZERO, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                               SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    _blendClipAdd = compose(SDL_BLENDFACTOR_DST_ALPHA, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD,
                            SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    // The frame's alpha means nothing to the picture shown, so plain drawing there
    // leaves it to the clips' stencils (and commutes with their alpha passes).
    _blendFrameNormal = compose(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    _blendFrameAdd = compose(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD,
                             SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    _blendFramePremultiplied = compose(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                       SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    _blendFrameAddPremultiplied = compose(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD,
                                          SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);

    SDL_RendererInfo info;
    if (!_renderer || SDL_GetRendererInfo(_renderer, &info) != 0 || !(info.flags & SDL_RENDERER_TARGETTEXTURE) ||
        std::string(info.name) == "software")
        _usable = false;
    if (_usable && _offscreen) {
        _glFinish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
        makeFrameTexture();
        if (!_frameTexture) _usable = false;
    }
    if (_usable) {
        // A renderer refusing any of the custom modes cannot clip.
        SDL_Texture* probe = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
        if (!probe) _usable = false;
        for (int mode : {_blendPremultiplied, _blendAddPremultiplied, _blendMask, _blendHole, _blendKeep,
                         _blendSubtractAlpha, _blendDoubleAlpha, _blendClearAlpha, _blendStencilAlpha,
                         _blendScaleAlpha, _blendClipNormal, _blendClipAdd, _blendReplaceAlpha, _blendOpaqueCopy,
                         _blendFrameNormal, _blendFrameAdd, _blendFramePremultiplied, _blendFrameAddPremultiplied})
            if (probe && SDL_SetTextureBlendMode(probe, static_cast<SDL_BlendMode>(mode)) != 0) _usable = false;
        if (probe) SDL_DestroyTexture(probe);
    }
    // Room for a busy frame's polygons (a full board with its 8s has about 160) and for the
    // lists a frame drawn over the kept one fills, so that later frames do not ask for it.
    constexpr size_t kPolygons = 512, kCorners = 4 * kPolygons;
    _runs.reserve(32);
    _thresholdCopies.reserve(8);
    _queued.reserve(kPolygons);
    _queuedXy.reserve(2 * kCorners);
    _queuedUv.reserve(2 * kCorners);
    _queuedColors.reserve(4 * kCorners);
    _damageRects.reserve(kMaxFrameParts);
    _partRects.reserve(kMaxFrameParts);
    _texturesUpdated.reserve(8);
}

SdlRenderBackend::~SdlRenderBackend() {
    for (ThresholdCopy& k : _thresholdCopies) SDL_DestroyTexture(k.texture);
    for (Layer& l : _layers)
        if (l.texture) SDL_DestroyTexture(l.texture);
    if (_frameTexture) SDL_DestroyTexture(_frameTexture);
    if (_windowFrame.texture) SDL_DestroyTexture(_windowFrame.texture);
    if (_expected.texture) SDL_DestroyTexture(_expected.texture);
}

SdlRenderBackend::Surface SdlRenderBackend::Surface::whole(SDL_Texture* texture, int width, int height, float scaleX,
                                                           float scaleY) {
    Surface s{texture, width, height, scaleX, scaleY};
    s.flipHeight = static_cast<float>(height);
    return s;
}

SdlRenderBackend::Surface SdlRenderBackend::Surface::part(SDL_Texture* layerTexture, const int (&area)[4]) const {
    Surface s = *this;
    s.texture = layerTexture;
    s.width = area[2];
    s.height = area[3];
    s.originX = originX + area[0];
    s.originY = originY + area[1];
    s.clip[0] = s.clip[1] = 0;
    s.clip[2] = area[2];
    s.clip[3] = area[3];
    s.cutting = false;
    return s;
}

void SdlRenderBackend::setSurface(const Surface& s) {
    SDL_SetRenderTarget(_renderer, s.texture);
    // Switching targets drops the clip rectangle, setting the same target again keeps it:
    // each surface sets its own.
    if (s.clip[2] > 0) {
        const SDL_Rect r{s.clip[0], s.clip[1], s.clip[2], s.clip[3]};
        SDL_RenderSetClipRect(_renderer, &r);
    } else {
        SDL_RenderSetClipRect(_renderer, nullptr);
    }
}

// Starts drawing on s with its contents wiped to c. With an area given, in x, y, width, height,
// just that part is wiped and the rest keeps its old pixels.
void SdlRenderBackend::pushSurface(const Surface& s, const Color4B& c, const int* area) {
    // The waiting quads belong to the surface below, so they have to go out before the target
    // changes.
    flush();
    _surfaces.push_back(s);
    setSurface(s);
    // Without blending off, a clear colour of alpha 0 would leave the old pixels in place instead
    // of replacing them.
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
    if (area) {
        const SDL_Rect r{area[0], area[1], area[2], area[3]};
        SDL_RenderFillRect(_renderer, &r);  // a clear, like the one below: not counted as a call
        _pixels += static_cast<double>(area[2]) * area[3];
    } else {
        SDL_RenderClear(_renderer);
        _pixels += static_cast<double>(s.width) * s.height;
    }
}

void SdlRenderBackend::beginFrame(const Size& designSize, const Color4B& clearColor) {
    _drawCalls = 0;
    _pixels = 0;
    _inFrame = true;
    _surfaces.clear();
    _clips.clear();
    _groups.clear();
    _cutSaved.clear();
    _executes = 0;
    std::fill(_damage, _damage + 4, 0);
    _frameKind = FrameKind::Whole;
    _partsOnWindowOnly = false;
    int w = _frameWidth, h = _frameHeight;
    SDL_Texture* base = _frameTexture;
    if (!_offscreen) {
        SDL_SetRenderTarget(_renderer, nullptr);
        SDL_GetRendererOutputSize(_renderer, &w, &h);
        // The window has no alpha channel to hold a stencil: a frame that clipped cheaply
        // before draws into a texture, copied to the window at the end, and then only
        // the parts that changed are drawn again. (Without clips, drawing the window whole
        // costs less than copying a texture onto it.)
        base = nullptr;
        if (_clipsWantAlpha) {
            Layer& f = _windowFrame;
            if (f.texture && (f.width != w || f.height != h)) {
                destroyTargetTexture(_renderer, f.texture);
                f.texture = nullptr;
                _windowShowsFrame = false;
            }
            if (!f.texture) {
                f.texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
                f.width = w;
                f.height = h;
                _frameAlphaStale.clear();
            }
            base = f.texture;
        }
    }
    _clipsWantAlpha = false;
    float dw = designSize.width > 0.f ? designSize.width : static_cast<float>(w);
    float dh = designSize.height > 0.f ? designSize.height : static_cast<float>(h);
    _base = Surface::whole(base, w, h, w / dw, h / dh);
    // Cleared by the frame's first commands: an opaque backdrop over the whole frame
    // becomes the clear itself.
    _clearPending = true;
    _clearColor = clearColor;
    _surfaces.push_back(_base);
    setSurface(_base);
}

size_t SdlRenderBackend::backdrop(const std::vector<DrawCommand>& commands, Color4B& colour) const {
    colour = _clearColor;
    size_t skip = 0;
    if (!commands.empty()) {
        const DrawCommand& c = commands[0];
        float xy[8];
        pixelCorners(c, xy);
        bool whole = c.type == CommandType::Quad && !c.texture && c.blend == BlendMode::Normal;
        // One corner in each of the four regions beyond the frame's corners: then every
        // edge runs outside the frame and the quad covers it.
        int regions = 0;
        for (int i = 0; whole && i < 4; ++i) {
            whole = c.vertices[i].color == c.vertices[0].color && c.vertices[i].color.a == 255;
            const float x = xy[2 * i], y = xy[2 * i + 1];
            const bool left = x <= 0.f, right = x >= _base.width, top = y <= 0.f, bottom = y >= _base.height;
            whole = whole && (left || right) && (top || bottom);
            regions |= 1 << ((right ? 1 : 0) + (bottom ? 2 : 0));
        }
        whole = whole && regions == 15;
        if (whole) {
            colour = c.vertices[0].color;
            skip = 1;
        }
    }
    return skip;
}

size_t SdlRenderBackend::clearFrame(const std::vector<DrawCommand>& commands) {
    _clearPending = false;
    Color4B colour;
    const size_t skip = backdrop(commands, colour);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, colour.r, colour.g, colour.b, 255);
    const int* clip = _surfaces.back().clip;
    if (clip[2] > 0) {
        // (SDL_RenderClear would ignore the clip rectangle.)
        const SDL_Rect r{clip[0], clip[1], clip[2], clip[3]};
        SDL_RenderFillRect(_renderer, &r);
        _pixels += static_cast<double>(clip[2]) * clip[3];
    } else {
        SDL_RenderClear(_renderer);
        _pixels += static_cast<double>(_base.width) * _base.height;
    }
    return skip;
}

bool SdlRenderBackend::startFrameDrawing(const std::vector<DrawCommand>& commands) {
    // The cheap conditions first: without a kept frame to draw over, comparing the commands
    // would be thrown away.
    // A picture given new pixels in place changes the frame wherever it shows: its quads
    // count as changed (the list's own pictures are all alive; the last list's may not be).
    if (!_texturesUpdated.empty()) {
        for (size_t i = 0; i < commands.size() && i < _lastCommands.size(); ++i) {
            const DrawCommand& c = commands[i];
            if (c.type == CommandType::Quad && c.texture && _lastCommands[i].texture == c.texture &&
                std::find(_texturesUpdated.begin(), _texturesUpdated.end(), c.texture->getHandle()) !=
                    _texturesUpdated.end())
                _lastCommands[i].texture = nullptr;
        }
        _texturesUpdated.clear();
    }
    const bool kept = _lastFrameKept && !_texturesChanged && _base.texture && _base.texture == _lastBase &&
                      _base.scaleX == _lastScaleX && _base.scaleY == _lastScaleY && _clearColor == _lastClearColor &&
                      frameDamage(_lastCommands, commands, _base.scaleX, _base.scaleY, _base.width, _base.height,
                                  kMaxFrameParts, _damageRects);
    // Room for as many as the list has room for: the kept list grows with it, not in the
    // first frame that is busier than the ones before.
    if (_lastCommands.capacity() < commands.capacity()) _lastCommands.reserve(commands.capacity());
    _lastCommands.assign(commands.begin(), commands.end());
    _texturesChanged = false;
    _lastBase = _base.texture;
    _lastScaleX = _base.scaleX;
    _lastScaleY = _base.scaleY;
    _lastClearColor = _clearColor;
    if (!kept) {
        _damageRects.clear();
        return true;
    }
    if (_damageRects.empty()) {
        _clearPending = false;  // the kept frame is this one
        _frameKind = FrameKind::Same;
        return false;
    }
    const PixelRect all = enclosing(_damageRects);
    std::copy(all.begin(), all.end(), _damage);
    _frameKind = FrameKind::Parts;
    if (!_offscreen && _windowKeeps == WindowKeeps::Unknown) {
        // A sample of one part tells as well as all of them, without reading back
        // (and holding) most of the frame.
        constexpr int kSample = 128;
        PixelRect sample = _damageRects.front();
        for (int axis = 0; axis < 2; ++axis) {
            const int cut = std::max(0, sample[2 + axis] - kSample);
            sample[axis] += cut / 2;
            sample[2 + axis] -= cut;
        }
        checkWindowKeeps(sample);
    }
    return true;
}

bool SdlRenderBackend::meetsParts(const std::vector<DrawCommand>& commands, size_t from, size_t to) const {
    for (size_t i = from; i < to; ++i) {
        if (commands[i].type != CommandType::Quad) continue;
        float xy[8];
        pixelCorners(commands[i], xy);
        const PixelBox q = PixelBox::around(xy);
        for (const PixelRect& part : *_parts) {
            const PixelBox box{static_cast<float>(part[0]), static_cast<float>(part[1]),
                               static_cast<float>(part[0] + part[2]), static_cast<float>(part[1] + part[3])};
            if (q.meets(box)) return true;
        }
    }
    return false;
}

void SdlRenderBackend::checkWindowKeeps(const PixelRect& part) {
#ifdef __ANDROID__
    // A phone's EGL surface does not keep its pixels unless asked to, and SDL does not ask.
    (void)part;
    _windowKeeps = WindowKeeps::No;
#else
    if (_windowKeeps != WindowKeeps::Unknown || !_windowShowsFrame) return;
    // Before this frame is drawn, the window shows the last one if it keeps its pixels;
    // a window that swaps between buffers shows the one before, which differs where the
    // last frame changed (a part like this one, on a screen that keeps changing).
    constexpr int kChecks = 3;
    const SDL_Rect r{part[0], part[1], part[2], part[3]};
    const size_t size = static_cast<size_t>(r.w) * r.h * 4;
    std::vector<uint8_t> frame(size), window(size);
    SDL_SetRenderTarget(_renderer, _base.texture);
    const bool readFrame = SDL_RenderReadPixels(_renderer, &r, SDL_PIXELFORMAT_RGBA32, frame.data(), r.w * 4) == 0;
    SDL_SetRenderTarget(_renderer, nullptr);
    const bool readWindow = SDL_RenderReadPixels(_renderer, &r, SDL_PIXELFORMAT_RGBA32, window.data(), r.w * 4) == 0;
    setSurface(_surfaces.back());
    bool same = readFrame && readWindow;
    for (size_t i = 0; same && i < size; i += 4)
        same = frame[i] == window[i] && frame[i + 1] == window[i + 1] && frame[i + 2] == window[i + 2];
    if (!same) {
        _windowKeeps = WindowKeeps::No;
        return;
    }
    // Only checks over pixels that changed since the check before tell the two apart.
    if (_keepCheckRect != part || _keepCheckPixels != frame) ++_keepChecks;
    _keepCheckRect = part;
    _keepCheckPixels.swap(frame);
    if (_keepChecks >= kChecks) {
        _windowKeeps = WindowKeeps::Yes;
        _keepCheckPixels = std::vector<uint8_t>();
    }
#endif
}

void SdlRenderBackend::endFrame() {
    if (_clearPending) {
        // A frame with no commands at all.
        clearFrame({});
        _lastCommands.clear();
        _texturesChanged = false;
        _texturesUpdated.clear();
        _lastBase = _base.texture;
    }
    flush();
    // A picture expected that did not come (its decode failed): its room goes.
    if (_expected.texture) {
        SDL_DestroyTexture(_expected.texture);
        _expected = Layer{};
    }
    _lastFrameKept = _base.texture && _executes <= 1;
    if (_partsOnWindowOnly && _executes > 1) {
        // Drawn over after its parts: the frame texture no longer holds the frame beyond
        // them, so the window cannot be trusted with this one; the next is drawn whole.
        _windowShowsFrame = false;
        _lastFrameKept = false;
    }
    _inFrame = false;
    ++_frames;
    _lastFrameTexture = _base.texture;
    // SDL and the GL driver both queue work until something reads or presents; off
    // screen nothing presents, so without this every frame would pile up (memory and
    // all) until the next screenshot. Finished, not only flushed: a software rasteriser
    // still drawing the last frames keeps a scene of bins for each one in flight.
    if (_offscreen) {
        SDL_RenderFlush(_renderer);
        if (_glFinish) _glFinish();
    }
    if (!_offscreen) {
        SDL_SetRenderTarget(_renderer, nullptr);
        SDL_RenderSetClipRect(_renderer, nullptr);
        // A window that keeps its pixels already shows the last frame: only what changed
        // is copied onto it.
        const bool over = _windowKeeps == WindowKeeps::Yes && _windowShowsFrame && (_executes <= 1 || _partsOnWindowOnly);
        if (_base.texture && over && _frameKind == FrameKind::Parts) {
            _surfaces.assign(1, Surface::whole(nullptr, _base.width, _base.height, 1.f, 1.f));
            copyParts(_base.texture, _windowFrame, _blendOpaqueCopy);
        } else if (_base.texture && !(over && _frameKind == FrameKind::Same)) {
            copyFrameToWindow(_base.texture, _base.width, _base.height);
        }
        SDL_RenderPresent(_renderer);
        _windowShowsFrame = _base.texture != nullptr;
    }
    _drawCallsLast = _drawCalls;
    _pixelsLast = _pixels;
    std::copy(_damage, _damage + 4, _damageLast);
}

// Tells which parts of the target a blend reads and writes, which decides what place may reorder.
// A new blend mode that is not listed here falls to the last line.
uint8_t SdlRenderBackend::channels(int blend) const {
    if (blend == _blendFrameNormal || blend == _blendFrameAdd || blend == _blendFramePremultiplied ||
        blend == _blendFrameAddPremultiplied)
        return kReadsColor | kWritesColor;
    // These two set the alpha without regard to its old value, hence no read flag.
    if (blend == _blendReplaceAlpha || blend == _blendClearAlpha) return kWritesAlpha;
    if (blend == _blendStencilAlpha || blend == _blendScaleAlpha) return kReadsAlpha | kWritesAlpha;
    if (blend == _blendClipNormal || blend == _blendClipAdd) return kReadsColor | kWritesColor | kReadsAlpha;
    // The cautious answer for the rest: it touches everything, so it conflicts with every other
    // blend.
    return kReadsColor | kWritesColor | kReadsAlpha | kWritesAlpha;
}

// Two draws may swap places unless one writes a channel that the other reads or writes. Plain
// drawing on the frame and a stencil's alpha pass share no channel and may swap; a clip's colour
// pass reads alpha and may not pass a stencil.
bool SdlRenderBackend::conflict(uint8_t a, uint8_t b) {
    auto clash = [&](uint8_t r, uint8_t w) { return ((a & w) && (b & (r | w))) || ((a & r) && (b & w)); };
    return clash(kReadsColor, kWritesColor) || clash(kReadsAlpha, kWritesAlpha);
}

// Looks at the runs in use alone: the emptied ones behind them still hold old texture pointers,
// which mean nothing any more.
bool SdlRenderBackend::usesTexture(SDL_Texture* t) const {
    for (size_t i = 0; i < _runsUsed; ++i)
        if (_runs[i].texture == t) return true;
    return false;
}

void SdlRenderBackend::drawRun(Run& run) {
    if (run.first < 0) return;
    _runXy.clear();
    _runUv.clear();
    _runColors.clear();
    _runIndices.clear();
    for (int p = run.first; p >= 0; p = _queued[static_cast<size_t>(p)].next) {
        const QueuedPolygon& q = _queued[static_cast<size_t>(p)];
        const int first = static_cast<int>(_runXy.size() / 2);
        const size_t v = static_cast<size_t>(q.firstVertex), n = static_cast<size_t>(q.corners);
        _runXy.insert(_runXy.end(), _queuedXy.begin() + 2 * v, _queuedXy.begin() + 2 * (v + n));
        _runUv.insert(_runUv.end(), _queuedUv.begin() + 2 * v, _queuedUv.begin() + 2 * (v + n));
        _runColors.insert(_runColors.end(), _queuedColors.begin() + 4 * v, _queuedColors.begin() + 4 * (v + n));
        for (int i = 1; i + 1 < q.corners; ++i) _runIndices.insert(_runIndices.end(), {first, first + i, first + i + 1});
    }
    if (_runIndices.empty()) return;
    SDL_BlendMode mode = static_cast<SDL_BlendMode>(run.blend);
    if (run.texture) SDL_SetTextureBlendMode(run.texture, mode);
    else SDL_SetRenderDrawBlendMode(_renderer, mode);
    SDL_RenderGeometryRaw(_renderer, run.texture, _runXy.data(), 2 * sizeof(float),
                          reinterpret_cast<const SDL_Color*>(_runColors.data()), 4, _runUv.data(), 2 * sizeof(float),
                          static_cast<int>(_runXy.size() / 2), _runIndices.data(),
                          static_cast<int>(_runIndices.size()), sizeof(int));
    ++_drawCalls;
    // The pixels it fills: the triangles' area, cut to the surface's clip.
    const int* clip = _surfaces.empty() ? nullptr : _surfaces.back().clip;
    double area = 0;
    for (size_t i = 0; i + 2 < _runIndices.size(); i += 3) {
        ClipPolygon t;
        for (int k = 0; k < 3; ++k) {
            const float* p = &_runXy[2 * static_cast<size_t>(_runIndices[i + k])];
            t[k] = ClipCorner{p[0], p[1], 0, 0, Color4B()};
        }
        int n = 3;
        if (clip && clip[2] > 0) {
            const float box[4] = {static_cast<float>(clip[0]), static_cast<float>(clip[1]),
                                  static_cast<float>(clip[2]), static_cast<float>(clip[3])};
            n = clipToRect(t, n, box);
        }
        for (int k = 1; k + 1 < n; ++k)
            area += std::fabs((t[k].x - t[0].x) * (t[k + 1].y - t[0].y) - (t[k + 1].x - t[0].x) * (t[k].y - t[0].y));
    }
    _pixels += area / 2;
}

void SdlRenderBackend::flush() {
    // A run holds at most every queued corner: room for them all now, so that how the
    // polygons fall into runs never asks for more.
    const size_t corners = _queuedXy.size() / 2;
    if (_runXy.capacity() < 2 * corners) {
        _runXy.reserve(_queuedXy.capacity());
        _runUv.reserve(_queuedUv.capacity());
        _runColors.reserve(_queuedColors.capacity());
    }
    if (_runIndices.capacity() < 3 * corners) _runIndices.reserve(3 * (_queuedXy.capacity() / 2));
    for (size_t i = 0; i < _runsUsed; ++i) drawRun(_runs[i]);
    clearRuns();
}

void SdlRenderBackend::clearRuns() {
    _runsUsed = 0;
    _queued.clear();
    _queuedXy.clear();
    _queuedUv.clear();
    _queuedColors.clear();
}

void SdlRenderBackend::place(SDL_Texture* texture, int blend, const float (&xy)[8], const Color4B (&colors)[4],
                             const float (&uv)[8], const Footprint* footprint) {
    ClipCorner corners[4];
    for (int i = 0; i < 4; ++i) corners[i] = ClipCorner{xy[2 * i], xy[2 * i + 1], uv[2 * i], uv[2 * i + 1], colors[i]};
    place(texture, blend, corners, 4, footprint);
}

void SdlRenderBackend::place(SDL_Texture* texture, int blend, const ClipCorner* corners, int count,
                             const Footprint* footprint) {
    ClipPolygon cut;
    const Surface& surface = _surfaces.back();
    if (surface.cutting && count >= 3) {
        std::copy(corners, corners + std::min(count, kMaxClipCorners), cut);
        const float rect[4] = {static_cast<float>(surface.cut[0]), static_cast<float>(surface.cut[1]),
                               static_cast<float>(surface.cut[2]), static_cast<float>(surface.cut[3])};
        count = clipToRect(cut, std::min(count, kMaxClipCorners), rect);
        corners = cut;
    }
    if (count < 3) return;
    queue(texture, blend, corners, count, footprint);
}

void SdlRenderBackend::queue(SDL_Texture* texture, int blend, const ClipCorner* corners, int count,
                             const Footprint* footprint) {
    Footprint box = Footprint::empty();
    for (int i = 0; i < count; ++i) box.add(corners[i].x, corners[i].y);
    if (footprint) box.cut(*footprint);
    const uint8_t ch = channels(blend);
    // The earliest run of this texture and blend that the quad can reach: it may move
    // back past any run none of whose quads it conflicts with. A bounded look back
    // keeps a crowded frame linear.
    constexpr size_t kLookBack = 32;
    Run* target = nullptr;
    for (size_t i = _runsUsed, seen = 0; i-- > 0 && seen < kLookBack; ++seen) {
        Run& r = _runs[i];
        if (r.texture == texture && r.blend == blend) target = &r;
        if (!conflict(ch, r.channels) || !r.bounds.meets(box)) continue;
        bool blocked = false;
        for (int p = r.first; p >= 0 && !blocked; p = _queued[static_cast<size_t>(p)].next)
            blocked = _queued[static_cast<size_t>(p)].box.meets(box);
        if (blocked) break;
    }
    const int polygon = static_cast<int>(_queued.size());
    if (!target) {
        if (_runs.size() <= _runsUsed) _runs.emplace_back();
        target = &_runs[_runsUsed++];
        target->texture = texture;
        target->blend = blend;
        target->channels = ch;
        target->bounds = box;
        target->first = polygon;
    } else {
        target->bounds.add(box);
        _queued[static_cast<size_t>(target->last)].next = polygon;
    }
    target->last = polygon;
    _queued.push_back(QueuedPolygon{box, -1, static_cast<int>(_queuedXy.size() / 2), count});
    for (int i = 0; i < count; ++i) {
        const ClipCorner& c = corners[i];
        _queuedXy.insert(_queuedXy.end(), {c.x, c.y});
        _queuedUv.insert(_queuedUv.end(), {c.u, c.v});
        _queuedColors.insert(_queuedColors.end(), {c.color.r, c.color.g, c.color.b, c.color.a});
    }
}

// Chooses the SDL mode for a content quad. On the frame the variants that keep its alpha are used,
// since stencils may live there; elsewhere alpha is part of the picture and is blended too. Mask
// and hole are the same on both.
int SdlRenderBackend::contentBlend(const DrawCommand& c, bool premultiplied) const {
    const bool frame = onFrame();
    switch (c.blend) {
        case BlendMode::Additive:
            if (frame) return premultiplied ? _blendFrameAddPremultiplied : _blendFrameAdd;
            return premultiplied ? _blendAddPremultiplied : SDL_BLENDMODE_ADD;
        case BlendMode::Mask: return _blendMask;
        case BlendMode::Hole: return _blendHole;
        default:
            if (frame) return premultiplied ? _blendFramePremultiplied : _blendFrameNormal;
            return premultiplied ? _blendPremultiplied : SDL_BLENDMODE_BLEND;
    }
}

long SdlRenderBackend::whiteTexelOf(int width, int height, const uint8_t* rgba) {
    const size_t w = static_cast<size_t>(width);
    auto white = [&](size_t at) {
        const uint8_t* p = rgba + at * 4;
        return (p[0] & p[1] & p[2] & p[3]) == 255;
    };
    for (size_t y = 1; y + 1 < static_cast<size_t>(height); ++y)
        for (size_t x = 1; x + 1 < w; ++x) {
            bool all = true;
            for (size_t k = 0; k < 9 && all; ++k) all = white((y + k / 3 - 1) * w + x + k % 3 - 1);
            if (all) return static_cast<long>(y * w + x);
        }
    return -1;
}

SdlRenderBackend::Tex* SdlRenderBackend::whiteDonor() {
    for (size_t i = _runsUsed, seen = 0; i-- > 0 && seen < 8; ++seen) {
        SDL_Texture* texture = _runs[i].texture;
        if (!texture) continue;
        for (Tex* t : _allTextures)
            if (t->texture == texture) {
                if (t->whiteTexel >= 0) return t;
                break;
            }
    }
    return nullptr;
}

void SdlRenderBackend::addQuad(const DrawCommand& c, QuadRole role) {
    const bool stencilShape = role == QuadRole::StencilShape;
    if (role == QuadRole::Content && !c.texture) {
        // A plain quad drawn with a white texel of a picture drawn just before: it then
        // batches with that picture's quads (white times the colour is the colour).
        if (Tex* donor = whiteDonor()) {
            DrawCommand white = c;
            const float u = (donor->whiteTexel % donor->width + 0.5f) / donor->width;
            const float v = (donor->whiteTexel / donor->width + 0.5f) / donor->height;
            for (Vertex& vertex : white.vertices) vertex.uv = Vec2(u, v);
            appendVertices(white, donor->texture, contentBlend(c, false), false, false);
            return;
        }
    }
    Tex* tex = nullptr;
    if (!stencilShape && c.texture) tex = static_cast<Tex*>(c.texture->getHandle());
    bool premultiplied = tex && tex->target;
    // Only the stencil's alpha matters, and it accumulates whatever the node's blend.
    int blend = role != QuadRole::Content ? static_cast<int>(SDL_BLENDMODE_BLEND) : contentBlend(c, premultiplied);
    // Drawn normally or additively, a transparent texel changes nothing.
    Footprint fp;
    const bool clear = role == QuadRole::Content && (c.blend == BlendMode::Normal || c.blend == BlendMode::Additive);
    const bool tight = clear && texelFootprint(tex, c, fp);
    appendVertices(c, tex ? tex->texture : nullptr, blend, premultiplied && role == QuadRole::Content, stencilShape,
                   tight ? &fp : nullptr);
}

bool SdlRenderBackend::texelFootprint(Tex* tex, const DrawCommand& c, Footprint& out) const {
    if (!tex || tex->opaque.empty()) return false;
    int rect[4];
    texelRect(c, tex->width, tex->height, rect);
    // Filtering reaches one texel past the rectangle and half a texel past each texel.
    int reach[4] = {std::max(0, rect[0] - 1), std::max(0, rect[1] - 1), std::min(tex->width, rect[2] + 1),
                    std::min(tex->height, rect[3] + 1)};
    const Tex::Hull* hull = nullptr;
    for (const Tex::Hull& h : tex->hulls)
        if (std::equal(h.rect, h.rect + 4, reach)) hull = &h;
    if (!hull) {
        Tex::Hull h;
        std::copy(reach, reach + 4, h.rect);
        h.corners = markedTexels(tex->opaque, reach, 0.5f, h.poly);
        tex->hulls.push_back(h);
        hull = &tex->hulls.back();
    }
    out = Footprint::empty();
    if (hull->corners == 0) return true;  // nothing shows
    ClipPolygon poly;
    std::copy(hull->poly, hull->poly + hull->corners, poly);
    float xy[8];
    pixelCorners(c, xy);
    if (!texelsToPixels(c, xy, tex->width, tex->height, poly, hull->corners)) return false;
    for (int i = 0; i < hull->corners; ++i) out.add(poly[i].x, poly[i].y);
    out.grow(1.f);  // pixel centres on the edge
    return true;
}

void SdlRenderBackend::pixelCorners(const DrawCommand& c, float (&xy)[8]) const {
    const Surface& s = _surfaces.back();
    for (int i = 0; i < 4; ++i) {
        xy[2 * i] = c.vertices[i].position.x * s.scaleX - static_cast<float>(s.originX);
        xy[2 * i + 1] = s.flipHeight - c.vertices[i].position.y * s.scaleY - static_cast<float>(s.originY);
    }
}

// Turns a command into corners and queues it. White takes precedence over premultiplied and
// discards the vertex colours, so that just the texture's alpha, or full coverage without a
// texture, goes into a stencil.
void SdlRenderBackend::appendVertices(const DrawCommand& c, SDL_Texture* texture, int blend, bool premultiplied,
                                      bool white, const Footprint* footprint) {
    float xy[8], uv[8];
    Color4B colors[4];
    pixelCorners(c, xy);
    for (int i = 0; i < 4; ++i) {
        const Vertex& v = c.vertices[i];
        Color4B col = v.color;
        if (white) col = Color4B(255, 255, 255, 255);
        else if (premultiplied)
            col = Color4B(premultiply(col.r, col.a), premultiply(col.g, col.a), premultiply(col.b, col.a), col.a);
        colors[i] = col;
        uv[2 * i] = v.uv.x;
        uv[2 * i + 1] = v.uv.y;
    }
    place(texture, blend, xy, colors, uv, footprint);
}

SDL_Texture* SdlRenderBackend::layer(int depth, int which, int width, int height) {
    size_t at = static_cast<size_t>(depth) * 2 + static_cast<size_t>(which);
    if (_layers.size() <= at) _layers.resize(at + 1);
    Layer& l = _layers[at];
    if (l.texture && (l.width < width || l.height < height)) {
        width = std::max(width, l.width);
        height = std::max(height, l.height);
        destroyTargetTexture(_renderer, l.texture);
        l.texture = nullptr;
    }
    if (!l.texture) {
        l.texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
        l.width = width;
        l.height = height;
    }
    return l.texture;
}

// Stretches src over the whole current target at once, bypassing the runs. Quads still waiting
// would end up on top of it, so flush first.
void SdlRenderBackend::copyWhole(SDL_Texture* src, int blendMode) {
    SDL_SetTextureBlendMode(src, static_cast<SDL_BlendMode>(blendMode));
    SDL_RenderCopy(_renderer, src, nullptr, nullptr);
    ++_drawCalls;
    if (!_surfaces.empty()) _pixels += static_cast<double>(_surfaces.back().width) * _surfaces.back().height;
}

void SdlRenderBackend::copyLayer(SDL_Texture* src, int blendMode, const int (&area)[4]) {
    SDL_SetTextureBlendMode(src, static_cast<SDL_BlendMode>(blendMode));
    const SDL_Rect from{0, 0, area[2], area[3]}, to{area[0], area[1], area[2], area[3]};
    SDL_RenderCopy(_renderer, src, &from, &to);
    ++_drawCalls;
    _pixels += static_cast<double>(area[2]) * area[3];
}

bool SdlRenderBackend::clipArea(const std::vector<DrawCommand>& commands, size_t at, int (&area)[4]) const {
    const Surface& s = _surfaces.back();
    PixelBox stencil{1e30f, 1e30f, -1e30f, -1e30f}, content = stencil;
    int depth = 0;
    bool inContent = false;
    for (size_t i = at + 1; i < commands.size(); ++i) {
        const DrawCommand& c = commands[i];
        if (c.type == CommandType::TargetBegin || c.type == CommandType::TargetEnd) {
            area[0] = area[1] = 0;
            area[2] = s.width;
            area[3] = s.height;
            return true;
        }
        if (c.type == CommandType::ClipBegin) ++depth;
        if (c.type == CommandType::ClipEnd && depth-- == 0) break;
        if (c.type == CommandType::ClipContent && depth == 0) inContent = true;
        if (c.type != CommandType::Quad) continue;
        float xy[8];
        pixelCorners(c, xy);
        PixelBox& b = inContent ? content : stencil;
        b = b.join(PixelBox::around(xy));
    }
    PixelBox b = content;
    if (!commands[at].inverted) b = b.cut(stencil);
    // Filtering and rasterisation stay within a pixel or two of the quads; nothing
    // beyond an enclosing clip's area counts.
    int x0 = std::max(0, static_cast<int>(std::floor(b.x0)) - 2);
    int y0 = std::max(0, static_cast<int>(std::floor(b.y0)) - 2);
    int x1 = std::min(s.width, static_cast<int>(std::ceil(b.x1)) + 2);
    int y1 = std::min(s.height, static_cast<int>(std::ceil(b.y1)) + 2);
    for (const int* r : {s.clip[2] > 0 ? s.clip : nullptr, s.cutting ? s.cut : nullptr}) {
        if (!r) continue;
        x0 = std::max(x0, r[0]);
        y0 = std::max(y0, r[1]);
        x1 = std::min(x1, r[0] + r[2]);
        y1 = std::min(y1, r[1] + r[3]);
    }
    if (x1 <= x0 || y1 <= y0) return false;
    area[0] = x0;
    area[1] = y0;
    area[2] = x1 - x0;
    area[3] = y1 - y0;
    return true;
}

bool SdlRenderBackend::rectangleClip(const std::vector<DrawCommand>& commands, size_t at, int (&rect)[4]) const {
    const DrawCommand& begin = commands[at];
    if (begin.inverted || begin.alphaThreshold < 1.f || at + 2 >= commands.size()) return false;
    const DrawCommand& q = commands[at + 1];
    if (q.type != CommandType::Quad || commands[at + 2].type != CommandType::ClipContent) return false;
    float xy[8];
    pixelCorners(q, xy);
    const Surface& s = _surfaces.back();
    return rectanglePixels(xy, s.width, s.height, s.clip, rect);
}

void SdlRenderBackend::hideBeyond(const std::vector<DrawCommand>& commands, size_t at, const int (&rect)[4]) {
    // Each quad of the content, or each clip group within it, that lies wholly beyond
    // the rectangle (pixels are covered by their centres) is left out.
    std::vector<std::pair<size_t, size_t>> beyondAll;
    const size_t close = groupEnd(commands, at);
    for (size_t i = at + 3; i < close; ++i) {
        size_t end = i;
        if (commands[i].type == CommandType::ClipBegin)
            end = groupEnd(commands, i);
        else if (commands[i].type != CommandType::Quad) break;  // a render target: cut as it is drawn
        // A clip group shows nothing beyond its stencil (unless inverted): its plain
        // stencil alone tells where it draws.
        size_t last = end;
        if (commands[i].type == CommandType::ClipBegin && !commands[i].inverted) {
            size_t k = i + 1;
            while (k < end && commands[k].type == CommandType::Quad) ++k;
            if (k < end && commands[k].type == CommandType::ClipContent) last = k;
        }
        bool beyond = true;
        for (size_t k = i; beyond && k <= last && k < commands.size(); ++k) {
            if (commands[k].type != CommandType::Quad) continue;
            float xy[8];
            pixelCorners(commands[k], xy);
            const PixelBox q = PixelBox::around(xy);
            // The columns and rows of the pixel centres its box holds, ends excluded.
            const int x0 = static_cast<int>(std::ceil(q.x0 - 0.5f)), x1 = static_cast<int>(std::ceil(q.x1 - 0.5f));
            const int y0 = static_cast<int>(std::ceil(q.y0 - 0.5f)), y1 = static_cast<int>(std::ceil(q.y1 - 0.5f));
            beyond = x1 <= x0 || y1 <= y0 || x1 <= rect[0] || x0 >= rect[0] + rect[2] || y1 <= rect[1] ||
                     y0 >= rect[1] + rect[3];
        }
        if (beyond) beyondAll.emplace_back(i, end);
        i = end;
    }
    // (An outer rectangle may have noted later commands already.)
    for (const auto& range : beyondAll) _hidden.insert(std::lower_bound(_hidden.begin(), _hidden.end(), range), range);
}

void SdlRenderBackend::beginCut(const int (&rect)[4]) {
    Surface& s = _surfaces.back();
    _cutSaved.push_back(CutState{s.cutting, {s.cut[0], s.cut[1], s.cut[2], s.cut[3]}});
    _groups.push_back(GroupKind::Cut);
    int x0 = rect[0], y0 = rect[1], x1 = rect[0] + rect[2], y1 = rect[1] + rect[3];
    if (s.cutting) {
        x0 = std::max(x0, s.cut[0]);
        y0 = std::max(y0, s.cut[1]);
        x1 = std::min(x1, s.cut[0] + s.cut[2]);
        y1 = std::min(y1, s.cut[1] + s.cut[3]);
    }
    s.cutting = true;
    s.cut[0] = x0;
    s.cut[1] = y0;
    s.cut[2] = std::max(0, x1 - x0);
    s.cut[3] = std::max(0, y1 - y0);
}

void SdlRenderBackend::endCut() {
    Surface& s = _surfaces.back();
    const CutState& old = _cutSaved.back();
    s.cutting = old.cutting;
    std::copy(old.rect.begin(), old.rect.end(), s.cut);
    _cutSaved.pop_back();
}

void SdlRenderBackend::beginClip(const DrawCommand& c, const int (&area)[4]) {
    flush();
    Surface parent = _surfaces.back();
    int depth = static_cast<int>(_clips.size());
    SDL_Texture* stencil = layer(depth, 0, area[2], area[3]);
    _clips.push_back(Clip{c.inverted, c.alphaThreshold, depth, parent, true, false, {area[0], area[1], area[2], area[3]}});
    // The layers hold the area alone; beyond it they keep whatever they held, which is
    // never drawn or copied back.
    const Surface s = parent.part(stencil, area);
    pushSurface(s, Color4B(0, 0, 0, 0), s.clip);
}

// Turns the stencil layer's alpha into all or nothing on the GPU, for stencils whose texels cannot
// be tested beforehand.
void SdlRenderBackend::applyThreshold(float threshold, const int (&area)[4]) {
    // Texels count where alpha > threshold: subtract floor(threshold * 255) and double
    // eight times, so any remainder of one step or more saturates and zero stays zero.
    float x0 = static_cast<float>(area[0]), y0 = static_cast<float>(area[1]);
    float x1 = x0 + area[2], y1 = y0 + area[3];
    // A threshold of 0.5 gives 127. Alpha 128 leaves 1, which eight doublings carry to 256, held
    // at 255; alpha 127 leaves 0 and stays there.
    float t = static_cast<float>(threshold8(threshold));
    const float xy[8] = {x0, y1, x1, y1, x1, y0, x0, y0};
    const float uv[8] = {};
    auto quad = [&](int blend, uint8_t a) {
        const Color4B colors[4] = {{255, 255, 255, a}, {255, 255, 255, a}, {255, 255, 255, a}, {255, 255, 255, a}};
        place(nullptr, blend, xy, colors, uv);
    };
    quad(_blendSubtractAlpha, static_cast<uint8_t>(t));
    // The doublings share one run, where they keep their order, and they cannot slip ahead of the
    // subtraction because both read and write alpha.
    for (int i = 0; i < 8; ++i) quad(_blendDoubleAlpha, 255);
    // Has to go out here: the caller takes the stencil surface off the stack next.
    flush();
}

void SdlRenderBackend::beginClipContent() {
    if (_clips.empty() || !_clips.back().stencil) return;
    flush();
    Clip& clip = _clips.back();
    if (clip.thresholdPass) applyThreshold(clip.threshold, _surfaces.back().clip);
    _surfaces.pop_back();
    clip.stencil = false;
    const Surface s = clip.parent.part(layer(clip.depth, 1, clip.area[2], clip.area[3]), clip.area);
    pushSurface(s, Color4B(0, 0, 0, 0), s.clip);
}

void SdlRenderBackend::endClip() {
    if (_clips.empty()) return;
    if (_clips.back().stencil) beginClipContent();  // a group with no content marker: nothing is drawn
    flush();
    Clip clip = _clips.back();
    _clips.pop_back();
    SDL_Texture* stencil = layer(clip.depth, 0, clip.area[2], clip.area[3]);
    SDL_Texture* content = layer(clip.depth, 1, clip.area[2], clip.area[3]);
    copyLayer(stencil, clip.inverted ? _blendHole : _blendKeep, _surfaces.back().clip);
    if (clip.parent.texture && clip.parent.texture == _windowFrame.texture) {
        const int* a = clip.area;
        staleAlpha(static_cast<float>(a[0] + clip.parent.originX), static_cast<float>(a[1] + clip.parent.originY),
                   static_cast<float>(a[0] + clip.parent.originX + a[2]),
                   static_cast<float>(a[1] + clip.parent.originY + a[3]));
    }
    _surfaces.pop_back();
    setSurface(_surfaces.back());
    copyLayer(content, _blendPremultiplied, clip.area);
}

// The byte form of a threshold, clamped to 0..255 and rounded down: 0.1 gives 25. Alphas strictly
// above it pass, so at 255 none would; thresholds of 1 or more take the untested routes instead.
int SdlRenderBackend::threshold8(float threshold) {
    return static_cast<int>(std::floor(std::clamp(threshold, 0.f, 1.f) * 255.f));
}

void SdlRenderBackend::addStencilTexels(const DrawCommand& c) {
    Clip& clip = _clips.back();
    int t = threshold8(clip.threshold);
    Tex* tex = c.texture ? static_cast<Tex*>(c.texture->getHandle()) : nullptr;
    if (!tex) {
        // A plain quad's alpha is its vertices': it counts whole or not at all.
        if (c.vertices[0].color.a > t) addQuad(c, QuadRole::StencilShape);
        return;
    }
    ThresholdCopy* copy = tex->target ? nullptr : thresholdCopy(tex, t, c);
    if (!copy) {
        // Render targets change: their texels are thresholded on the GPU at ClipContent.
        clip.thresholdPass = true;
        addQuad(c, QuadRole::StencilTexels);
        return;
    }
    appendVertices(onCopy(*copy, c), copy->texture, SDL_BLENDMODE_BLEND, false, true);
}

SdlRenderBackend::ThresholdCopy* SdlRenderBackend::thresholdCopy(Tex* tex, int t, const DrawCommand& quad) {
    int rect[4];
    texelRect(quad, tex->width, tex->height, rect);
    // The quad's texels and one more around them (what sampling at its edges may reach).
    const int x0 = std::max(0, rect[0] - 1), y0 = std::max(0, rect[1] - 1);
    const int w = std::min(tex->width, rect[2] + 1) - x0, h = std::min(tex->height, rect[3] + 1) - y0;
    if (w <= 0 || h <= 0) return nullptr;
    for (ThresholdCopy& k : _thresholdCopies)
        if (k.source == tex && k.threshold8 == t && k.x0 == x0 && k.y0 == y0 && k.width == w && k.height == h)
            return &k;
    flush();
    SDL_Texture* scratch = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!scratch) return nullptr;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    SDL_SetRenderTarget(_renderer, scratch);
    SDL_SetTextureBlendMode(tex->texture, SDL_BLENDMODE_NONE);
    const SDL_Rect from{x0, y0, w, h};
    SDL_RenderCopy(_renderer, tex->texture, &from, nullptr);
    ++_drawCalls;
    _pixels += static_cast<double>(w) * h;
    int rc = SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), w * 4);
    destroyTargetTexture(_renderer, scratch);
    if (!_surfaces.empty()) setSurface(_surfaces.back());
    if (rc != 0) return nullptr;
    for (size_t i = 0; i < px.size(); i += 4) {
        uint8_t a = px[i + 3] > t ? 255 : 0;
        px[i] = px[i + 1] = px[i + 2] = 255;
        px[i + 3] = a;
    }
    SDL_Texture* copy = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!copy) return nullptr;
    SDL_UpdateTexture(copy, nullptr, px.data(), w * 4);
    // Nearest texels: filtering would bring back alphas between the two.
    SDL_SetTextureScaleMode(copy, SDL_ScaleModeNearest);
    ThresholdCopy k{tex, t, copy, x0, y0, w, h, TexelMask::ofAlpha(px.data(), w, h), {}, -1, {}};
    const int local[4] = {rect[0] - x0, rect[1] - y0, rect[2] - x0, rect[3] - y0};
    std::copy(local, local + 4, k.quad);
    _thresholdCopies.push_back(std::move(k));
    return &_thresholdCopies.back();
}

DrawCommand SdlRenderBackend::onCopy(const ThresholdCopy& copy, const DrawCommand& quad) {
    DrawCommand c = quad;
    const float sw = static_cast<float>(copy.source->width), sh = static_cast<float>(copy.source->height);
    for (Vertex& v : c.vertices)
        v.uv = Vec2((v.uv.x * sw - copy.x0) / copy.width, (v.uv.y * sh - copy.y0) / copy.height);
    return c;
}

bool SdlRenderBackend::passingShape(ThresholdCopy& copy, const DrawCommand& c, ClipPolygon& shape, int& corners,
                                    bool& nothing) const {
    nothing = false;
    // Where the stencil's texels pass, found once (nearest sampling: each passing texel
    // counts as its own square).
    ThresholdCopy::Bounds* found = &copy.bounds;
    if (copy.boundsCorners < 0) copy.boundsCorners = markedTexels(copy.passing, copy.quad, 0.f, found->shape);
    found->corners = copy.boundsCorners;
    const int (&rect)[4] = copy.quad;
    if (found->corners == 0) {
        nothing = true;
        return false;
    }
    // Only a stencil whose passing texels keep off the frame's border: then the shape
    // lies inside the quad and its alpha, written alone, is the whole stencil.
    if (!keepsOffBorder(found->shape, found->corners, rect)) return false;
    std::copy(found->shape, found->shape + found->corners, shape);
    corners = found->corners;
    float xy[8];
    pixelCorners(c, xy);
    return texelsToPixels(onCopy(copy, c), xy, copy.width, copy.height, shape, corners);
}

bool SdlRenderBackend::fastClip(const std::vector<DrawCommand>& commands, const size_t at, size_t& end) {
    const size_t first = at;  // `end` may be the caller's `at`
    const DrawCommand& begin = commands[at];
    // The frame's alpha means nothing to what is shown, so it can hold a stencil; a
    // render target's or a layer's alpha is part of its picture.
    if (begin.inverted || !_clips.empty() || _surfaces.back().texture != _base.texture) return false;
    constexpr size_t kMaxContent = 16;
    size_t content = 0;
    PixelBox contentBoxes[kMaxContent];
    PixelBox all{};
    size_t i = at + 1;
    bool inContent = false;
    for (; i < commands.size(); ++i) {
        const DrawCommand& c = commands[i];
        if (c.type == CommandType::ClipEnd) break;
        if (c.type == CommandType::ClipContent && !inContent) {
            inContent = true;
            continue;
        }
        if (c.type != CommandType::Quad) return false;
        const Tex* tex = c.texture ? static_cast<const Tex*>(c.texture->getHandle()) : nullptr;
        if (!inContent) {
            // Render-target stencils need the threshold pass on their own layer.
            if (begin.alphaThreshold < 1.f && tex && tex->target) return false;
            continue;
        }
        // Each content quad scales the stencil in the alpha channel by its own alpha,
        // so no two may meet; premultiplied and masking quads need the layers.
        if (tex && tex->target) return false;
        if (c.blend != BlendMode::Normal && c.blend != BlendMode::Additive) return false;
        if (content == kMaxContent) return false;
        float xy[8];
        pixelCorners(c, xy);
        const PixelBox b = PixelBox::around(xy);
        for (size_t k = 0; k < content; ++k)
            if (contentBoxes[k].meets(b)) return false;
        if (content == 0) all = b;
        all = all.join(b);
        contentBoxes[content++] = b;
    }
    if (i == commands.size()) return false;
    // In a window, the next frame too draws into the frame texture while it clips this way.
    _clipsWantAlpha = true;
    if (!_base.texture) return false;
    if (content == 0) {
        end = i;
        return true;  // nothing to show through the stencil
    }
    const size_t last = i;

    // The stencil's counting quads and their bounds; content only shows inside those.
    int t = threshold8(begin.alphaThreshold);
    auto stencilTexture = [&](const DrawCommand& c, ThresholdCopy*& copy) {
        copy = nullptr;
        if (begin.alphaThreshold >= 1.f) return true;
        Tex* tex = c.texture ? static_cast<Tex*>(c.texture->getHandle()) : nullptr;
        if (!tex) return c.vertices[0].color.a > t;
        copy = thresholdCopy(tex, t, c);
        return copy != nullptr;  // an unreadable picture lets nothing through, as on a layer
    };
    bool anyStencil = false;
    PixelBox region{};
    size_t k = first + 1;
    int counting = 0;
    size_t singleAt = 0;
    size_t singleCopyAt = 0;
    bool singleHasCopy = false;
    for (; commands[k].type == CommandType::Quad; ++k) {
        ThresholdCopy* copy;
        if (!stencilTexture(commands[k], copy)) continue;
        ++counting;
        singleAt = k;
        singleHasCopy = copy != nullptr;
        if (copy) singleCopyAt = static_cast<size_t>(copy - _thresholdCopies.data());
        float xy[8];
        pixelCorners(commands[k], xy);
        region = anyStencil ? region.join(PixelBox::around(xy)) : PixelBox::around(xy);
        anyStencil = true;
    }
    // (A single stencil writes alpha over its whole passing shape, beyond the content too.)
    if (anyStencil && _base.texture == _windowFrame.texture)
        staleAlpha(region.x0 - 1, region.y0 - 1, region.x1 + 1, region.y1 + 1);
    region = region.cut(all);
    end = last;
    if (!anyStencil || region.isEmpty()) return true;

    // One thresholded picture whose passing texels keep off its border: its alpha,
    // written over whatever the frame's alpha holds, is the stencil wherever content is
    // cut to fall. Otherwise the region's alpha is cleared first and stencils add up.
    ThresholdCopy* singleCopy = nullptr;
    ClipPolygon shape;
    int shapeCorners = 0;
    // (Looked up again: making later copies may have moved the vector.)
    if (counting == 1 && singleHasCopy) singleCopy = &_thresholdCopies[singleCopyAt];
    bool nothing = false;
    const bool single = singleCopy && passingShape(*singleCopy, commands[singleAt], shape, shapeCorners, nothing);
    if (nothing) return true;

    // Otherwise alpha 0 over the region, so only the stencils let content through. The
    // content is cut to the shape or the region, which keeps every pass inside it (and
    // its bounds small, so neighbours still batch past it).
    const float uv0[8] = {};
    const Color4B none[4] = {};
    const PixelBox r = region;
    const float clearXy[8] = {r.x0 - 1, r.y1 + 1, r.x1 + 1, r.y1 + 1, r.x1 + 1, r.y0 - 1, r.x0 - 1, r.y0 - 1};
    if (single) {
        // Written only inside the shape: the content is cut to it, and neighbouring
        // clips' stencils then touch pixels of their own.
        const DrawCommand m = onCopy(*singleCopy, commands[singleAt]);
        float xy[8];
        pixelCorners(m, xy);
        ClipPolygon stencil;
        for (int j = 0; j < 4; ++j)
            stencil[j] = ClipCorner{xy[2 * j], xy[2 * j + 1], m.vertices[j].uv.x, m.vertices[j].uv.y,
                                Color4B(255, 255, 255, 255)};
        place(singleCopy->texture, _blendReplaceAlpha, stencil, clipToConvex(stencil, 4, shape, shapeCorners));
        k = first + 1;
        while (commands[k].type == CommandType::Quad) ++k;
    } else {
        place(nullptr, _blendClearAlpha, clearXy, none, uv0);
        for (k = first + 1; commands[k].type == CommandType::Quad; ++k) {
            ThresholdCopy* copy;
            if (!stencilTexture(commands[k], copy)) continue;
            if (copy) appendVertices(onCopy(*copy, commands[k]), copy->texture, _blendStencilAlpha, false, true);
            else appendVertices(commands[k], nullptr, _blendStencilAlpha, false, true);
        }
    }
    for (; k < last; ++k) {
        const DrawCommand& c = commands[k];
        if (c.type != CommandType::Quad) continue;
        const Tex* tex = c.texture ? static_cast<const Tex*>(c.texture->getHandle()) : nullptr;
        SDL_Texture* texture = tex ? tex->texture : nullptr;
        float xy[8];
        pixelCorners(c, xy);
        ClipPolygon poly;
        for (int j = 0; j < 4; ++j)
            poly[j] = ClipCorner{xy[2 * j], xy[2 * j + 1], c.vertices[j].uv.x, c.vertices[j].uv.y, c.vertices[j].color};
        int n = 4;
        if (single) {
            n = clipToConvex(poly, n, shape, shapeCorners);
        } else {
            const float box[4] = {r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
            n = clipToRect(poly, n, box);
        }
        place(texture, _blendScaleAlpha, poly, n);
        place(texture, c.blend == BlendMode::Additive ? _blendClipAdd : _blendClipNormal, poly, n);
    }
    end = last;
    return true;
}

void SdlRenderBackend::execute(const std::vector<DrawCommand>& commands) {
    if (!_usable) return;
    bool oneOff = !_inFrame;
    if (oneOff) {
        _layersBefore.clear();
        for (const Layer& l : _layers) _layersBefore.push_back(l.texture);
        _surfaces.clear();
        _targetStarts.clear();
        _clips.clear();
        _groups.clear();
        _cutSaved.clear();
        _surfaces.push_back(_base.width ? _base : Surface::whole(_frameTexture, _frameWidth, _frameHeight, 1.f, 1.f));
    }
    // Drawn outside a frame, into whatever the commands aim at: the kept frame may change.
    if (oneOff) _texturesChanged = true;
    else ++_executes;
    size_t start = 0;
    if (_inFrame && _clearPending) {
        if (!startFrameDrawing(commands)) return;
        // Where no window holds the frame (off screen too, as on a window that does not
        // keep its pixels), several parts take the rectangle around them: drawn straight
        // over the kept frame, they need no scratch frame reaching to their far corner (a
        // few MB, for the pixels between them drawn again).
        if (_damageRects.size() > 1 && !(!_offscreen && _windowKeeps == WindowKeeps::Yes && _windowShowsFrame))
            _damageRects.assign(1, enclosing(_damageRects));
        // Several parts left (the window holds the frame) share one pass; one part is drawn
        // straight over the kept frame.
        if (_damageRects.size() > 1) {
            drawPartsInOnePass(commands);
            return;
        }
        // Over the kept frame: each changed part cleared and drawn again on its own (a
        // scissor, not a cut: a cut polygon samples its texels a hair apart).
        for (const PixelRect& part : _damageRects) {
            std::copy(part.begin(), part.end(), _base.clip);
            _surfaces.back() = _base;
            setSurface(_base);
            _onePart.assign(1, part);
            _parts = &_onePart;
            drawCommands(commands, clearFrame(commands));
            flush();
        }
        _parts = nullptr;
        if (!_damageRects.empty()) return;
        start = clearFrame(commands);
    }
    drawCommands(commands, start);
    flush();
    if (oneOff) {
        _surfaces.clear();
        SDL_SetRenderTarget(_renderer, _offscreen ? _frameTexture : nullptr);
        // Layers made or grown for a one-off drawing (clips inside a target take the
        // target's whole size) are not kept for the frames: they make their own.
        for (Layer& l : _layers) {
            if (!l.texture || std::find(_layersBefore.begin(), _layersBefore.end(), l.texture) != _layersBefore.end())
                continue;
            destroyTargetTexture(_renderer, l.texture);
            l = Layer{};
        }
    }
}

void SdlRenderBackend::copyParts(SDL_Texture* source, const Layer& size, int blend) {
    // Texel for pixel, in one call.
    const Color4B white(255, 255, 255, 255);
    const float tw = static_cast<float>(size.width), th = static_cast<float>(size.height);
    for (const PixelRect& r : _damageRects) {
        const float x0 = static_cast<float>(r[0]), y0 = static_cast<float>(r[1]);
        const float x1 = x0 + r[2], y1 = y0 + r[3];
        const ClipCorner corners[4] = {{x0, y0, x0 / tw, y0 / th, white},
                                       {x1, y0, x1 / tw, y0 / th, white},
                                       {x1, y1, x1 / tw, y1 / th, white},
                                       {x0, y1, x0 / tw, y1 / th, white}};
        place(source, blend, corners, 4);
    }
    flush();
}

void SdlRenderBackend::drawPartsInOnePass(const std::vector<DrawCommand>& commands) {
    // The window holds the frame, so the frame texture may be drawn over anywhere but in
    // the parts: everything that reaches a part, drawn as in the whole frame (the same
    // scale, uncut), within the rectangle around the parts, so that inside the parts every
    // pixel goes through the passes the whole frame would give it.
    const Surface kept = _base;
    const PixelRect all = enclosing(_damageRects);
    Surface pass = kept;
    std::copy(all.begin(), all.end(), pass.clip);
    _base = pass;  // its alpha holds the frame clips' stencils
    _surfaces.back() = pass;
    setSurface(pass);
    _parts = &_damageRects;
    // Only the parts are cleared: what the pass leaves beyond them is never shown.
    _clearPending = false;
    Color4B colour;
    const size_t start = backdrop(commands, colour);
    _partRects.clear();
    for (const PixelRect& r : _damageRects) {
        _partRects.push_back(SDL_Rect{r[0], r[1], r[2], r[3]});
        _pixels += static_cast<double>(r[2]) * r[3];
    }
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, colour.r, colour.g, colour.b, 255);
    SDL_RenderFillRects(_renderer, _partRects.data(), static_cast<int>(_partRects.size()));  // a clear: not counted
    drawCommands(commands, start);
    flush();
    _parts = nullptr;
    _base = kept;
    _surfaces.back() = kept;
    setSurface(kept);
    _partsOnWindowOnly = true;
}

void SdlRenderBackend::drawCommands(const std::vector<DrawCommand>& commands, size_t start) {
    float contentScale = FrameLoop::getInstance()->getContentScaleFactor();
    _hidden.clear();
    _hiddenAt = 0;
    for (size_t i = start; i < commands.size(); ++i) {
        const DrawCommand& c = commands[i];
        if (_hiddenAt < _hidden.size() && _hidden[_hiddenAt].first == i) {
            i = _hidden[_hiddenAt++].second;
            continue;
        }
        // Drawing one part: what lies beyond it is left out, a clip group whole or not at
        // all (so it takes the same path as in the whole frame); inside a rectangle alike.
        if (_parts && std::find(_groups.begin(), _groups.end(), GroupKind::Layers) == _groups.end()) {
            if (c.type == CommandType::Quad && !meetsParts(commands, i, i + 1)) continue;
            if (c.type == CommandType::ClipBegin) {
                const size_t end = groupEnd(commands, i);
                if (!meetsParts(commands, i + 1, end)) {
                    i = end;
                    continue;
                }
            }
        }
        switch (c.type) {
            case CommandType::Quad:
                if (_clips.empty() || !_clips.back().stencil) addQuad(c, QuadRole::Content);
                else if (_clips.back().threshold >= 1.f) addQuad(c, QuadRole::StencilShape);
                else addStencilTexels(c);
                break;
            case CommandType::ClipBegin:
            {
                int rect[4];
                if (rectangleClip(commands, i, rect)) {
                    // The content is cut to the rectangle as it is placed, so it batches with
                    // what is around it. What lies wholly beyond is left out.
                    hideBeyond(commands, i, rect);
                    beginCut(rect);
                    i += 2;  // the stencil is the cut: on to the content
                    break;
                }
                if (fastClip(commands, i, i)) break;
                int area[4];
                if (clipArea(commands, i, area)) {
                    beginClip(c, area);
                    _groups.push_back(GroupKind::Layers);
                    break;
                }
                // Nothing of it can show: on to its end.
                i = groupEnd(commands, i);
                break;
            }
            case CommandType::ClipContent: beginClipContent(); break;
            case CommandType::ClipEnd:
                if (_groups.empty()) break;
                if (_groups.back() == GroupKind::Cut) endCut();
                else endClip();
                _groups.pop_back();
                break;
            case CommandType::TargetBegin: {
                const Tex* t = c.texture ? static_cast<const Tex*>(c.texture->getHandle()) : nullptr;
                _targetStarts.push_back(t && t->target ? i : commands.size());
                if (!t || !t->target) {
                    // Not a render target: the group draws where it stands.
                    flush();
                    _surfaces.push_back(_surfaces.back());
                    break;
                }
                Color4B clear(0, 0, 0, 0);
                bool doClear = c.clear;
                if (doClear)
                    clear = Color4B(premultiply(c.clearColor.r, c.clearColor.a),
                                    premultiply(c.clearColor.g, c.clearColor.a),
                                    premultiply(c.clearColor.b, c.clearColor.a), c.clearColor.a);
                Surface s = Surface::whole(t->texture, t->width, t->height, contentScale, contentScale);
                if (doClear) {
                    pushSurface(s, clear);
                } else {
                    flush();
                    _surfaces.push_back(s);
                    setSurface(s);
                }
                break;
            }
            case CommandType::TargetEnd: {
                flush();
                const size_t begin = _targetStarts.empty() ? commands.size() : _targetStarts.back();
                if (!_targetStarts.empty()) _targetStarts.pop_back();
                if (_surfaces.size() > 1) {
                    keepTargetContent(_surfaces.back().texture, commands, begin, i);
                    _surfaces.pop_back();
                }
                setSurface(_surfaces.back());
                break;
            }
        }
    }
}

TextureInfo SdlRenderBackend::createTexture(const unsigned char* bytes, size_t size, const std::string& source) {
    TextureInfo info;
    if (!bytes || size == 0 || size > static_cast<size_t>(INT32_MAX)) return info;
    // A PNG straight to RGBA (a reset decodes its file again); other formats through
    // SDL_image (their pixels are kept).
    DecodedPicture picture;
    if (PngDecoder::decode(bytes, size, picture))
        return makeTexture(picture.width, picture.height, picture.rgba.data(), &picture.opaque, source);
#ifndef VEXEL_PNG_THROUGH_SDL_IMAGE
    // (Through SDL_image the decode above already tried every format.)
    if (PngDecoder::decodeAnyPicture(bytes, size, picture))
        return makeTexture(picture.width, picture.height, picture.rgba.data(), &picture.opaque);
#endif
    return info;
}

TextureInfo SdlRenderBackend::createTextureFromPicture(DecodedPicture& picture) {
    return makeTexture(picture.width, picture.height, picture.rgba.data(), &picture.opaque, picture.source);
}

// Expects tightly packed RGBA rows. The opacity mask is worked out from the alpha bytes.
TextureInfo SdlRenderBackend::createTextureFromPixels(int width, int height, const uint8_t* rgba) {
    return makeTexture(width, height, rgba, nullptr);
}

TextureInfo SdlRenderBackend::createTextureFromPixelMaker(int width, int height, const uint8_t* rgba,
                                                          PixelMaker again) {
    return makeTexture(width, height, rgba, nullptr, std::string(), std::move(again));
}

TextureInfo SdlRenderBackend::makeTexture(int width, int height, const uint8_t* rgba, TexelMask* opaque,
                                          const std::string& source, PixelMaker again) {
    TextureInfo info;
    _texturesChanged = true;  // a new picture may sit where a released one was
    if (width <= 0 || height <= 0 || !rgba || !_usable) return info;
    SDL_Texture* t = nullptr;
    if (_expected.texture && _expected.width == width && _expected.height == height) {
        t = _expected.texture;
        _expected = Layer{};
    } else {
        t = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    }
    if (!t) return info;
    SDL_UpdateTexture(t, nullptr, rgba, width * 4);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    Tex* tex = new Tex{t, width, height, false, {}, source, std::move(again), {}, {}, {}, true, {},
                       whiteTexelOf(width, height, rgba)};
    // Once on the GPU's side, pixels that can be had again are not kept: a reset decodes
    // the file or makes them anew.
    if (source.empty() && !tex->again) tex->pixels.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
    // Room for the footprints of its drawings, made with the picture rather than in the
    // frames that first show them: one, or for a sheet of pictures from a file, about one
    // per 64x64 texels, at most 128 (a 2048x2048 atlas; a board draws a few dozen of them).
    tex->hulls.reserve(source.empty() ? 1 : std::clamp<size_t>(static_cast<size_t>(width) * height / (64 * 64), 1, 128));
    _allTextures.push_back(tex);
    if (opaque && opaque->width() == width && opaque->height() == height)
        tex->opaque = std::move(*opaque);
    else
        tex->opaque = TexelMask::ofAlpha(rgba, width, height);
    info.handle = tex;
    info.width = width;
    info.height = height;
    return info;
}

void SdlRenderBackend::expectPicture(int width, int height) {
    if (!_usable || _inFrame || _expected.texture || width <= 0 || height <= 0) return;
    _expected.texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!_expected.texture) return;
    _expected.width = width;
    _expected.height = height;
    SDL_SetTextureScaleMode(_expected.texture, SDL_ScaleModeLinear);
    // One texel of it, at no opacity, with each blend a picture is drawn with on the
    // surface a first frame draws on: the driver builds those states now, and the frame
    // clears what it draws on first anyway.
    SDL_Texture* previous = SDL_GetRenderTarget(_renderer);
    SDL_SetRenderTarget(_renderer, _offscreen ? _frameTexture : nullptr);
    const SDL_Color none{0, 0, 0, 0};
    const SDL_Vertex texel[3] = {{{0.f, 0.f}, none, {0.f, 0.f}},
                                 {{1.f, 0.f}, none, {1.f / width, 0.f}},
                                 {{0.f, 1.f}, none, {0.f, 1.f / height}}};
    const int blends[] = {_offscreen ? _blendFrameNormal : SDL_BLENDMODE_BLEND,
                          _offscreen ? _blendFramePremultiplied : _blendPremultiplied};
    for (int blend : blends) {
        SDL_SetTextureBlendMode(_expected.texture, static_cast<SDL_BlendMode>(blend));
        SDL_RenderGeometry(_renderer, _expected.texture, texel, 3, nullptr, 0);
    }
    SDL_RenderFlush(_renderer);
    SDL_SetRenderTarget(_renderer, previous);
}

TextureInfo SdlRenderBackend::createRenderTarget(int width, int height) {
    TextureInfo info;
    _texturesChanged = true;
    if (width <= 0 || height <= 0 || !_usable) return info;
    SDL_Texture* t = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!t) return info;
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    SDL_Texture* previous = SDL_GetRenderTarget(_renderer);
    SDL_SetRenderTarget(_renderer, t);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 0);
    SDL_RenderClear(_renderer);
    SDL_SetRenderTarget(_renderer, previous);
    Tex* tex = new Tex{t, width, height, true, {}, {}, {}, {}, {}, {}, true, {}, -1};
    _allTextures.push_back(tex);
    info.handle = tex;
    info.width = width;
    info.height = height;
    return info;
}

void SdlRenderBackend::setTextureFilter(void* handle, bool smooth) {
    Tex* t = static_cast<Tex*>(handle);
    if (!t) return;
    _texturesChanged = true;
    // Quads still waiting in a run were drawn with the old filter.
    if (usesTexture(t->texture)) flush();
    t->smooth = smooth;
    SDL_SetTextureScaleMode(t->texture, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

void SdlRenderBackend::releaseTexture(void* handle) {
    Tex* t = static_cast<Tex*>(handle);
    if (!t) return;
    _texturesChanged = true;
    if (usesTexture(t->texture)) flush();
    forgetDrawingsOf(t);
    if (t->texture && t->target) destroyTargetTexture(_renderer, t->texture);
    else if (t->texture) SDL_DestroyTexture(t->texture);
    _allTextures.erase(std::remove(_allTextures.begin(), _allTextures.end(), t), _allTextures.end());
    _texturesUpdated.erase(std::remove(_texturesUpdated.begin(), _texturesUpdated.end(), t), _texturesUpdated.end());
    delete t;
}

void SdlRenderBackend::forgetDrawingsOf(Tex* t) {
    for (size_t i = _thresholdCopies.size(); i-- > 0;) {
        if (_thresholdCopies[i].source != t) continue;
        if (usesTexture(_thresholdCopies[i].texture)) flush();
        SDL_DestroyTexture(_thresholdCopies[i].texture);
        _thresholdCopies.erase(_thresholdCopies.begin() + static_cast<long>(i));
    }
    // A target kept as the commands that drew it can no longer draw this picture again:
    // its content is read back while it is still there.
    for (Tex* k : _allTextures)
        if (k->target && k->texture && std::find(k->drawnFrom.begin(), k->drawnFrom.end(), t) != k->drawnFrom.end())
            readBackTarget(k);
}

bool SdlRenderBackend::updateTexture(void* handle, int width, int height, const uint8_t* rgba) {
    Tex* t = static_cast<Tex*>(handle);
    // A picture read from a file is made again from the file.
    if (!t || !_usable || t->target || !t->texture || !rgba || width != t->width || height != t->height ||
        !t->source.empty())
        return false;
    // Quads still waiting in a run show the old pixels.
    if (usesTexture(t->texture)) flush();
    forgetDrawingsOf(t);
    if (SDL_UpdateTexture(t->texture, nullptr, rgba, width * 4) != 0) return false;
    if (t->opaque.width() == width && t->opaque.height() == height)
        t->opaque.markAlpha(rgba);
    else
        t->opaque = TexelMask::ofAlpha(rgba, width, height);
    t->hulls.clear();
    t->whiteTexel = whiteTexelOf(width, height, rgba);
    if (!t->pixels.empty()) std::copy(rgba, rgba + static_cast<size_t>(width) * height * 4, t->pixels.begin());
    if (std::find(_texturesUpdated.begin(), _texturesUpdated.end(), t) == _texturesUpdated.end())
        _texturesUpdated.push_back(t);
    return true;
}

void SdlRenderBackend::replacePixelMaker(void* handle, PixelMaker again) {
    if (Tex* t = static_cast<Tex*>(handle)) t->again = std::move(again);
}

bool SdlRenderBackend::readFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!_usable || _frames == 0) return false;
    if (_offscreen) return readPixels(_frameTexture, _frameWidth, _frameHeight, rgba, width, height);
    // Where the window holds the frame, its texture may hold leftovers beyond the last parts.
    const bool windowHolds = _windowKeeps == WindowKeeps::Yes && _windowShowsFrame;
    if (!windowHolds && _lastFrameTexture && _lastFrameTexture == _windowFrame.texture)
        return readPixels(_lastFrameTexture, _windowFrame.width, _windowFrame.height, rgba, width, height);
    return readWindow(rgba, width, height);
}

bool SdlRenderBackend::readWindow(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!_usable || _offscreen || _frames == 0) return false;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    return readPixels(nullptr, w, h, rgba, width, height);
}

bool SdlRenderBackend::readPixels(SDL_Texture* from, int w, int h, std::vector<uint8_t>& rgba, int& width,
                                  int& height) {
    SDL_Texture* previous = SDL_GetRenderTarget(_renderer);
    SDL_SetRenderTarget(_renderer, from);
    rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    const int rc = SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4);
    SDL_SetRenderTarget(_renderer, previous);
    if (rc != 0) return false;
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    width = w;
    height = h;
    return true;
}

// Saves the last frame as a PNG. On failure it returns false and, when error is not null, puts the
// reason there.
bool SdlRenderBackend::writeFramePng(const std::string& path, std::string* error) {
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    if (!readFrame(pixels, w, h)) {
        if (error) *error = _usable ? "no frame has been drawn" : "the sdl renderer is not usable";
        return false;
    }
    // The surface wraps the vector's memory without copying it, so pixels has to outlive the
    // surface. Freeing the surface leaves that memory alone.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        if (error) *error = std::string("could not wrap the frame: ") + SDL_GetError();
        return false;
    }
    int rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) {
        if (error) *error = "could not write " + path;
        return false;
    }
    return true;
}

void SdlRenderBackend::staleAlpha(float x0, float y0, float x1, float y1) {
    // A few boxes, the same ones frame after frame on a still screen; beyond that, one
    // box around them all.
    constexpr size_t kMaxBoxes = 16;
    const PixelBox b{x0, y0, x1, y1};
    for (const PixelBox& k : _frameAlphaStale)
        if (k.x0 <= b.x0 && k.y0 <= b.y0 && k.x1 >= b.x1 && k.y1 >= b.y1) return;
    if (_frameAlphaStale.size() < kMaxBoxes) {
        _frameAlphaStale.push_back(b);
        return;
    }
    PixelBox all = b;
    for (const PixelBox& k : _frameAlphaStale) all = all.join(k);
    _frameAlphaStale.assign(1, all);
}

void SdlRenderBackend::copyFrameToWindow(SDL_Texture* frame, int w, int h) {
    if (!_frameAlphaStale.empty()) {
        // Where clips left their stencils in the frame's alpha, it is made opaque again.
        SDL_SetRenderTarget(_renderer, frame);
        _surfaces.assign(1, Surface::whole(frame, w, h, 1.f, 1.f));
        const float uv[8] = {};
        const Color4B white(255, 255, 255, 255);
        const Color4B colors[4] = {white, white, white, white};
        for (const PixelBox& r : _frameAlphaStale) {
            const float xy[8] = {r.x0, r.y1, r.x1, r.y1, r.x1, r.y0, r.x0, r.y0};
            place(nullptr, _blendReplaceAlpha, xy, colors, uv);
        }
        flush();
        _frameAlphaStale.clear();
        SDL_SetRenderTarget(_renderer, nullptr);
    }
    // Unblended, the copy reads nothing of the window: no clear is needed under it.
    _surfaces.assign(1, Surface::whole(nullptr, w, h, 1.f, 1.f));
    copyWhole(frame, SDL_BLENDMODE_NONE);
}

void SdlRenderBackend::makeFrameTexture() {
    _frameTexture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
                                      std::max(1, _frameWidth), std::max(1, _frameHeight));
}

void SdlRenderBackend::keepTargetContent(SDL_Texture* target, const std::vector<DrawCommand>& commands, size_t begin,
                                         size_t end) {
    if (_replaying) return;  // drawing again what is already kept
    for (Tex* t : _allTextures) {
        if (!t->target || t->texture != target) continue;
        // A one-off drawing that clears the target and shows only pictures is kept as its
        // commands; anything else (drawn on earlier content, or from other targets) is read
        // back.
        std::vector<Tex*> from;
        bool replayable = !_inFrame && begin < end && end < commands.size() && commands[begin].clear;
        for (size_t k = begin + 1; replayable && k < end; ++k) {
            const DrawCommand& c = commands[k];
            if (c.type == CommandType::TargetBegin) replayable = false;
            if (c.type != CommandType::Quad || !c.texture) continue;
            Tex* used = static_cast<Tex*>(c.texture->getHandle());
            if (!used || used->target) replayable = false;
            else if (std::find(from.begin(), from.end(), used) == from.end()) from.push_back(used);
        }
        if (replayable) {
            t->drawn.assign(commands.begin() + static_cast<long>(begin), commands.begin() + static_cast<long>(end) + 1);
            t->drawnFrom = std::move(from);
            t->pixels.clear();
            t->pixels.shrink_to_fit();
            return;
        }
        readBackTarget(t);
        return;
    }
}

void SdlRenderBackend::readBackTarget(Tex* t) {
    flush();
    t->drawn.clear();
    t->drawnFrom.clear();
    SDL_Texture* previous = SDL_GetRenderTarget(_renderer);
    if (previous != t->texture) SDL_SetRenderTarget(_renderer, t->texture);
    t->pixels.assign(static_cast<size_t>(t->width) * t->height * 4, 0);
    if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, t->pixels.data(), t->width * 4) != 0)
        t->pixels.clear();
    if (previous != t->texture) {
        SDL_SetRenderTarget(_renderer, previous);
        if (!_surfaces.empty()) setSurface(_surfaces.back());
    }
}

void SdlRenderBackend::dropScratch() {
    flush();
    for (ThresholdCopy& k : _thresholdCopies) SDL_DestroyTexture(k.texture);
    _thresholdCopies.clear();
    for (Layer& l : _layers)
        if (l.texture) destroyTargetTexture(_renderer, l.texture);
    _layers.clear();
    if (_windowFrame.texture) destroyTargetTexture(_renderer, _windowFrame.texture);
    _windowFrame = Layer{};
    if (_expected.texture) SDL_DestroyTexture(_expected.texture);
    _expected = Layer{};
    _windowShowsFrame = false;
    _lastFrameTexture = nullptr;
    _lastFrameKept = false;
}

void SdlRenderBackend::forgetWindowPixels() {
    _windowShowsFrame = false;
    if (_windowKeeps == WindowKeeps::Yes) _windowKeeps = WindowKeeps::Unknown;
    _keepChecks = 0;
}

void SdlRenderBackend::loseDevice() {
    // Nothing waiting is drawn: the device it was meant for is gone.
    clearRuns();
    dropScratch();
    for (Tex* t : _allTextures) {
        if (t->texture) SDL_DestroyTexture(t->texture);
        t->texture = nullptr;
    }
    if (_frameTexture) SDL_DestroyTexture(_frameTexture);
    _frameTexture = nullptr;
    _surfaces.clear();
    _targetStarts.clear();
    _clips.clear();
    _groups.clear();
    _cutSaved.clear();
    _inFrame = false;
}

bool SdlRenderBackend::restoreDevice(SDL_Renderer* renderer) {
    _renderer = renderer;
    _usable = renderer != nullptr;
    if (_usable && _offscreen) {
        _glFinish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
        makeFrameTexture();
        if (!_frameTexture) _usable = false;
    }
    for (Tex* t : _allTextures) {
        if (!_usable) break;
        t->texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32,
                                       t->target ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STATIC, t->width,
                                       t->height);
        if (!t->texture) {
            _usable = false;
            break;
        }
        SDL_SetTextureScaleMode(t->texture, t->smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    // Pictures first: a target kept as its commands draws them.
    for (Tex* t : _allTextures) {
        if (!_usable || t->target) continue;
        if (!t->pixels.empty()) {
            SDL_UpdateTexture(t->texture, nullptr, t->pixels.data(), t->width * 4);
            continue;
        }
        if (t->again) {
            std::vector<uint8_t> made;
            if (t->again(made) && made.size() == static_cast<size_t>(t->width) * t->height * 4)
                SDL_UpdateTexture(t->texture, nullptr, made.data(), t->width * 4);
            continue;
        }
        DecodedPicture again;
        if (!t->source.empty() && PngDecoder::decode(t->source, again) && again.width == t->width &&
            again.height == t->height)
            SDL_UpdateTexture(t->texture, nullptr, again.rgba.data(), t->width * 4);
    }
    if (_usable) restoreTargets();
    return _usable;
}

void SdlRenderBackend::restoreTargets() {
    flush();
    _lastFrameKept = false;  // the frame texture is a target too
    SDL_Texture* previous = SDL_GetRenderTarget(_renderer);
    for (Tex* t : _allTextures) {
        if (!t->target || !t->texture) continue;
        if (!t->pixels.empty()) {
            SDL_UpdateTexture(t->texture, nullptr, t->pixels.data(), t->width * 4);
            continue;
        }
        SDL_SetRenderTarget(_renderer, t->texture);
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 0);
        SDL_RenderClear(_renderer);
    }
    // Targets kept as commands are drawn again (after every picture is back: they may
    // show any of them), onto a base that is surely alive.
    const Surface base = _base;
    _base = Surface::whole(_offscreen ? _frameTexture : nullptr, _frameWidth, _frameHeight, 1.f, 1.f);
    _replaying = true;
    for (Tex* t : _allTextures)
        if (t->target && t->texture && !t->drawn.empty()) execute(t->drawn);
    _replaying = false;
    _base = base;
    SDL_SetRenderTarget(_renderer, previous);
}

}  // namespace engine
