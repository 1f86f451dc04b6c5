#include "engine/sdl/SdlRenderBackend.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/Texture2D.h"

namespace engine {

struct SdlRenderBackend::Tex {
    SDL_Texture* texture;
    int width, height;
    bool target;  // holds premultiplied colour
};

namespace {

int compose(SDL_BlendFactor src, SDL_BlendFactor dst, SDL_BlendOperation op, SDL_BlendFactor srcA,
            SDL_BlendFactor dstA, SDL_BlendOperation opA) {
    return static_cast<int>(SDL_ComposeCustomBlendMode(src, dst, op, srcA, dstA, opA));
}

uint8_t premultiply(uint8_t c, uint8_t a) { return static_cast<uint8_t>((c * a + 127) / 255); }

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

    SDL_RendererInfo info;
    if (!_renderer || SDL_GetRendererInfo(_renderer, &info) != 0 || !(info.flags & SDL_RENDERER_TARGETTEXTURE) ||
        std::string(info.name) == "software")
        _usable = false;
    if (_usable && _offscreen) {
        _frameTexture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
                                          std::max(1, frameWidth), std::max(1, frameHeight));
        if (!_frameTexture) _usable = false;
    }
    if (_usable) {
        // A renderer refusing any of the custom modes cannot clip.
        SDL_Texture* probe = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
        if (!probe) _usable = false;
        for (int mode : {_blendPremultiplied, _blendAddPremultiplied, _blendMask, _blendHole, _blendKeep,
                         _blendSubtractAlpha, _blendDoubleAlpha})
            if (probe && SDL_SetTextureBlendMode(probe, static_cast<SDL_BlendMode>(mode)) != 0) _usable = false;
        if (probe) SDL_DestroyTexture(probe);
    }
}

SdlRenderBackend::~SdlRenderBackend() {
    for (ThresholdCopy& k : _thresholdCopies) SDL_DestroyTexture(k.texture);
    for (Layer& l : _layers)
        if (l.texture) SDL_DestroyTexture(l.texture);
    if (_frameTexture) SDL_DestroyTexture(_frameTexture);
}

void SdlRenderBackend::setSurface(const Surface& s) { SDL_SetRenderTarget(_renderer, s.texture); }

void SdlRenderBackend::pushSurface(const Surface& s, const Color4B& c) {
    flush();
    _surfaces.push_back(s);
    setSurface(s);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
    SDL_RenderClear(_renderer);
}

void SdlRenderBackend::beginFrame(const Size& designSize, const Color4B& clearColor) {
    _drawCalls = 0;
    _inFrame = true;
    _surfaces.clear();
    _clips.clear();
    int w = _frameWidth, h = _frameHeight;
    if (!_offscreen) {
        SDL_SetRenderTarget(_renderer, nullptr);
        SDL_GetRendererOutputSize(_renderer, &w, &h);
    }
    float dw = designSize.width > 0.f ? designSize.width : static_cast<float>(w);
    float dh = designSize.height > 0.f ? designSize.height : static_cast<float>(h);
    _base = Surface{_offscreen ? _frameTexture : nullptr, w, h, w / dw, h / dh};
    Color4B opaque = clearColor;
    pushSurface(_base, opaque);
}

void SdlRenderBackend::endFrame() {
    flush();
    _drawCallsLast = _drawCalls;
    _inFrame = false;
    ++_frames;
    if (!_offscreen) {
        SDL_SetRenderTarget(_renderer, nullptr);
        SDL_RenderPresent(_renderer);
    }
}

void SdlRenderBackend::flush() {
    if (!_batchOpen) return;
    _batchOpen = false;
    if (_indices.empty()) return;
    SDL_BlendMode mode = static_cast<SDL_BlendMode>(_batchBlend);
    if (_batchTexture) SDL_SetTextureBlendMode(_batchTexture, mode);
    else SDL_SetRenderDrawBlendMode(_renderer, mode);
    SDL_RenderGeometryRaw(_renderer, _batchTexture, _xy.data(), 2 * sizeof(float),
                          reinterpret_cast<const SDL_Color*>(_colors.data()), 4, _uv.data(), 2 * sizeof(float),
                          static_cast<int>(_xy.size() / 2), _indices.data(), static_cast<int>(_indices.size()),
                          sizeof(int));
    ++_drawCalls;
    _xy.clear();
    _colors.clear();
    _uv.clear();
    _indices.clear();
}

void SdlRenderBackend::addQuad(const DrawCommand& c, QuadRole role) {
    const bool stencilShape = role == QuadRole::StencilShape;
    const Tex* tex = nullptr;
    if (!stencilShape && c.texture) tex = static_cast<const Tex*>(c.texture->getHandle());
    bool premultiplied = tex && tex->target;
    int blend;
    if (role != QuadRole::Content) {
        // Only the stencil's alpha matters, and it accumulates whatever the node's blend.
        blend = SDL_BLENDMODE_BLEND;
    } else {
        switch (c.blend) {
            case BlendMode::Additive:
                blend = premultiplied ? _blendAddPremultiplied : SDL_BLENDMODE_ADD;
                break;
            case BlendMode::Mask: blend = _blendMask; break;
            case BlendMode::Hole: blend = _blendHole; break;
            default: blend = premultiplied ? _blendPremultiplied : SDL_BLENDMODE_BLEND; break;
        }
    }
    SDL_Texture* sdlTex = tex ? tex->texture : nullptr;
    if (_batchOpen && (sdlTex != _batchTexture || blend != _batchBlend)) flush();
    if (!_batchOpen) {
        _batchOpen = true;
        _batchTexture = sdlTex;
        _batchBlend = blend;
    }
    appendVertices(c, premultiplied && role == QuadRole::Content, stencilShape);
}

void SdlRenderBackend::appendVertices(const DrawCommand& c, bool premultiplied, bool white) {
    const Surface& s = _surfaces.back();
    int first = static_cast<int>(_xy.size() / 2);
    for (const Vertex& v : c.vertices) {
        _xy.push_back(v.position.x * s.scaleX);
        _xy.push_back(s.height - v.position.y * s.scaleY);
        Color4B col = v.color;
        if (white) col = Color4B(255, 255, 255, 255);
        else if (premultiplied)
            col = Color4B(premultiply(col.r, col.a), premultiply(col.g, col.a), premultiply(col.b, col.a), col.a);
        _colors.insert(_colors.end(), {col.r, col.g, col.b, col.a});
        _uv.push_back(v.uv.x);
        _uv.push_back(v.uv.y);
    }
    for (int i : {0, 1, 2, 0, 2, 3}) _indices.push_back(first + i);
}

SDL_Texture* SdlRenderBackend::layer(int depth, int which, int width, int height) {
    size_t at = static_cast<size_t>(depth) * 2 + static_cast<size_t>(which);
    if (_layers.size() <= at) _layers.resize(at + 1);
    Layer& l = _layers[at];
    if (l.texture && (l.width != width || l.height != height)) {
        SDL_DestroyTexture(l.texture);
        l.texture = nullptr;
    }
    if (!l.texture) {
        l.texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
        l.width = width;
        l.height = height;
    }
    return l.texture;
}

void SdlRenderBackend::copyWhole(SDL_Texture* src, int blendMode) {
    SDL_SetTextureBlendMode(src, static_cast<SDL_BlendMode>(blendMode));
    SDL_RenderCopy(_renderer, src, nullptr, nullptr);
    ++_drawCalls;
}

void SdlRenderBackend::beginClip(const DrawCommand& c) {
    flush();
    Surface parent = _surfaces.back();
    int depth = static_cast<int>(_clips.size());
    SDL_Texture* stencil = layer(depth, 0, parent.width, parent.height);
    _clips.push_back(Clip{c.inverted, c.alphaThreshold, depth, parent, true, false});
    Surface s = parent;
    s.texture = stencil;
    pushSurface(s, Color4B(0, 0, 0, 0));
}

void SdlRenderBackend::applyThreshold(float threshold) {
    // Texels count where alpha > threshold: subtract floor(threshold * 255) and double
    // eight times, so any remainder of one step or more saturates and zero stays zero.
    const Surface& s = _surfaces.back();
    float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
    float t = static_cast<float>(threshold8(threshold));
    auto quad = [&](uint8_t a) {
        int first = static_cast<int>(_xy.size() / 2);
        const float xy[8] = {0, h, w, h, w, 0, 0, 0};
        _xy.insert(_xy.end(), xy, xy + 8);
        for (int i = 0; i < 4; ++i) _colors.insert(_colors.end(), {255, 255, 255, a});
        _uv.insert(_uv.end(), 8, 0.f);
        for (int i : {0, 1, 2, 0, 2, 3}) _indices.push_back(first + i);
    };
    _batchOpen = true;
    _batchTexture = nullptr;
    _batchBlend = _blendSubtractAlpha;
    quad(static_cast<uint8_t>(t));
    flush();
    _batchOpen = true;
    _batchTexture = nullptr;
    _batchBlend = _blendDoubleAlpha;
    for (int i = 0; i < 8; ++i) quad(255);
    flush();
}

void SdlRenderBackend::beginClipContent() {
    if (_clips.empty() || !_clips.back().stencil) return;
    flush();
    Clip& clip = _clips.back();
    if (clip.thresholdPass) applyThreshold(clip.threshold);
    _surfaces.pop_back();
    clip.stencil = false;
    Surface s = clip.parent;
    s.texture = layer(clip.depth, 1, s.width, s.height);
    pushSurface(s, Color4B(0, 0, 0, 0));
}

void SdlRenderBackend::endClip() {
    if (_clips.empty()) return;
    if (_clips.back().stencil) beginClipContent();  // a group with no content marker: nothing is drawn
    flush();
    Clip clip = _clips.back();
    _clips.pop_back();
    SDL_Texture* stencil = layer(clip.depth, 0, clip.parent.width, clip.parent.height);
    SDL_Texture* content = layer(clip.depth, 1, clip.parent.width, clip.parent.height);
    copyWhole(stencil, clip.inverted ? _blendHole : _blendKeep);
    _surfaces.pop_back();
    setSurface(_surfaces.back());
    copyWhole(content, _blendPremultiplied);
}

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
    SDL_Texture* copy = tex->target ? nullptr : thresholdCopy(tex, t);
    if (!copy) {
        // Render targets change: their texels are thresholded on the GPU at ClipContent.
        clip.thresholdPass = true;
        addQuad(c, QuadRole::StencilTexels);
        return;
    }
    if (_batchOpen && (copy != _batchTexture || _batchBlend != SDL_BLENDMODE_BLEND)) flush();
    if (!_batchOpen) {
        _batchOpen = true;
        _batchTexture = copy;
        _batchBlend = SDL_BLENDMODE_BLEND;
    }
    appendVertices(c, false, true);
}

SDL_Texture* SdlRenderBackend::thresholdCopy(Tex* tex, int t) {
    for (const ThresholdCopy& k : _thresholdCopies)
        if (k.source == tex && k.threshold8 == t) return k.texture;
    flush();
    SDL_Texture* scratch =
        SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, tex->width, tex->height);
    if (!scratch) return nullptr;
    std::vector<uint8_t> px(static_cast<size_t>(tex->width) * tex->height * 4);
    SDL_SetRenderTarget(_renderer, scratch);
    SDL_SetTextureBlendMode(tex->texture, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(_renderer, tex->texture, nullptr, nullptr);
    ++_drawCalls;
    int rc = SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), tex->width * 4);
    SDL_DestroyTexture(scratch);
    if (!_surfaces.empty()) setSurface(_surfaces.back());
    if (rc != 0) return nullptr;
    for (size_t i = 0; i < px.size(); i += 4) {
        uint8_t a = px[i + 3] > t ? 255 : 0;
        px[i] = px[i + 1] = px[i + 2] = 255;
        px[i + 3] = a;
    }
    SDL_Texture* copy =
        SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, tex->width, tex->height);
    if (!copy) return nullptr;
    SDL_UpdateTexture(copy, nullptr, px.data(), tex->width * 4);
    // Nearest texels: filtering would bring back alphas between the two.
    SDL_SetTextureScaleMode(copy, SDL_ScaleModeNearest);
    _thresholdCopies.push_back(ThresholdCopy{tex, t, copy});
    return copy;
}

void SdlRenderBackend::execute(const std::vector<DrawCommand>& commands) {
    if (!_usable) return;
    bool oneOff = !_inFrame;
    if (oneOff) {
        _surfaces.clear();
        _clips.clear();
        _surfaces.push_back(_base.width ? _base : Surface{_frameTexture, _frameWidth, _frameHeight, 1.f, 1.f});
    }
    float contentScale = Director::getInstance()->getContentScaleFactor();
    for (const DrawCommand& c : commands) {
        switch (c.type) {
            case CommandType::Quad:
                if (_clips.empty() || !_clips.back().stencil) addQuad(c, QuadRole::Content);
                else if (_clips.back().threshold >= 1.f) addQuad(c, QuadRole::StencilShape);
                else addStencilTexels(c);
                break;
            case CommandType::ClipBegin: beginClip(c); break;
            case CommandType::ClipContent: beginClipContent(); break;
            case CommandType::ClipEnd: endClip(); break;
            case CommandType::TargetBegin: {
                const Tex* t = c.texture ? static_cast<const Tex*>(c.texture->getHandle()) : nullptr;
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
                Surface s{t->texture, t->width, t->height, contentScale, contentScale};
                if (doClear) {
                    pushSurface(s, clear);
                } else {
                    flush();
                    _surfaces.push_back(s);
                    setSurface(s);
                }
                break;
            }
            case CommandType::TargetEnd:
                flush();
                if (_surfaces.size() > 1) _surfaces.pop_back();
                setSurface(_surfaces.back());
                break;
        }
    }
    flush();
    if (oneOff) {
        _surfaces.clear();
        SDL_SetRenderTarget(_renderer, _offscreen ? _frameTexture : nullptr);
    }
}

TextureInfo SdlRenderBackend::createTexture(const std::string& fullPath) {
    TextureInfo info;
    SDL_Surface* loaded = IMG_Load(fullPath.c_str());
    if (!loaded) return info;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return info;
    SDL_LockSurface(rgba);
    std::vector<uint8_t> packed(static_cast<size_t>(rgba->w) * rgba->h * 4);
    for (int y = 0; y < rgba->h; ++y)
        std::copy_n(static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4, packed.data() + static_cast<size_t>(y) * rgba->w * 4);
    SDL_UnlockSurface(rgba);
    info = createTextureFromPixels(rgba->w, rgba->h, packed.data());
    SDL_FreeSurface(rgba);
    return info;
}

TextureInfo SdlRenderBackend::createTextureFromPixels(int width, int height, const uint8_t* rgba) {
    TextureInfo info;
    if (width <= 0 || height <= 0 || !rgba || !_usable) return info;
    SDL_Texture* t = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!t) return info;
    SDL_UpdateTexture(t, nullptr, rgba, width * 4);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    info.handle = new Tex{t, width, height, false};
    info.width = width;
    info.height = height;
    return info;
}

TextureInfo SdlRenderBackend::createRenderTarget(int width, int height) {
    TextureInfo info;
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
    info.handle = new Tex{t, width, height, true};
    info.width = width;
    info.height = height;
    return info;
}

void SdlRenderBackend::releaseTexture(void* handle) {
    Tex* t = static_cast<Tex*>(handle);
    if (!t) return;
    if (t->texture == _batchTexture) flush();
    for (size_t i = _thresholdCopies.size(); i-- > 0;) {
        if (_thresholdCopies[i].source != t) continue;
        if (_thresholdCopies[i].texture == _batchTexture) flush();
        SDL_DestroyTexture(_thresholdCopies[i].texture);
        _thresholdCopies.erase(_thresholdCopies.begin() + static_cast<long>(i));
    }
    SDL_DestroyTexture(t->texture);
    delete t;
}

bool SdlRenderBackend::readFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!_usable || _frames == 0) return false;
    SDL_Texture* previous = SDL_GetRenderTarget(_renderer);
    int w = _frameWidth, h = _frameHeight;
    if (_offscreen) SDL_SetRenderTarget(_renderer, _frameTexture);
    else SDL_GetRendererOutputSize(_renderer, &w, &h);
    rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    int rc = SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4);
    SDL_SetRenderTarget(_renderer, previous);
    if (rc != 0) return false;
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    width = w;
    height = h;
    return true;
}

bool SdlRenderBackend::writeFramePng(const std::string& path, std::string* error) {
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    if (!readFrame(pixels, w, h)) {
        if (error) *error = _usable ? "no frame has been drawn" : "the sdl renderer is not usable";
        return false;
    }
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

}  // namespace engine
