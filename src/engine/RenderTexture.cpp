/*
 * Records node drawing in a private Renderer and hands the finished list to the back end in one
 * go. A begin call resets the recorder and opens the target, visit appends subtrees, and end
 * closes everything in reverse order, executes the list and marks the frame loop dirty. The
 * _drawing flag ties these together: visit and end do nothing without a begin.
 */
#include "engine/RenderTexture.h"

#include <algorithm>
#include <cmath>

#include "engine/FrameLoop.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

namespace engine {

namespace {

// NaN becomes 0 first, because clamp would pass it on and lround has no specified result for it;
// 0.5 gives 127.5, rounded to 128.
uint8_t unit(float v) { return static_cast<uint8_t>(std::lround(std::clamp(std::isnan(v) ? 0.f : v, 0.f, 1.f) * 255.f)); }

}  // namespace

RenderTexture* RenderTexture::create(int width, int height) {
    return autoreleaseIfInit(new (std::nothrow) RenderTexture(), &RenderTexture::initWithSize, width, height);
}

RenderTexture::~RenderTexture() {
    if (_texture) _texture->release();
}

bool RenderTexture::initWithSize(int width, int height) {
    // Larger than any GPU takes: refuse rather than ask the back end for it.
    constexpr int kMaxSide = 16384;
    if (!Node::init() || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    FrameLoop* frameLoop = FrameLoop::getInstance();
    RenderBackend* backend = frameLoop->getRenderBackend();
    const float scale = frameLoop->getContentScaleFactor();
    // At least one pixel: width 1 at scale 0.25 rounds to 0 and becomes 1.
    const int pw = std::max(1, static_cast<int>(std::lround(width * scale)));
    const int ph = std::max(1, static_cast<int>(std::lround(height * scale)));
    if (!backend) return false;
    TextureInfo info = backend->createRenderTarget(pw, ph);
    if (!info) return false;
    _texture = Texture::create(backend, info.handle, info.width, info.height, "render-texture");
    if (!_texture) {
        // No Texture took over the handle, so it is given back here.
        backend->releaseTexture(info.handle);
        return false;
    }
    // Own reference, dropped in the destructor, which also runs when a later step of the set-up
    // fails.
    _texture->retain();
    _sprite = Sprite::createWithTexture(_texture);
    if (!_sprite) return false;
    setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _sprite->setPosition(width * 0.5f, height * 0.5f);
    addChild(_sprite);
    return true;
}

void RenderTexture::start(bool clear, const Color4B& color) {
    _drawing = true;
    _renderer.beginFrame();
    _renderer.pushGroup();
    _renderer.beginRenderTarget(_texture, clear, color);
}

void RenderTexture::begin() { start(true, Color4B(0, 0, 0, 0)); }

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    start(true, Color4B(unit(r), unit(g), unit(b), unit(a)));
}

void RenderTexture::visit(Node* node) {
    if (!_drawing || !node) return;
    // Holds the node through the visit even if its drawing drops the other references.
    RefPtr<Node> keep(node);
    node->visit(_renderer, AffineTransform::IDENTITY, 255, Color3B::WHITE);
}

void RenderTexture::end() {
    if (!_drawing) return;
    _drawing = false;
    _renderer.setGlobalZ(0.f);
    _renderer.endRenderTarget();
    _renderer.popGroup();
    _renderer.endFrame();
    if (RenderBackend* backend = _texture->getBackend()) backend->execute(_renderer.getCommands());
    ++_draws;
    _renderer.beginFrame();
    FrameLoop::markDirty();
}

void RenderTexture::clear(float r, float g, float b, float a) {
    // Starting here would reset the recorder and lose what was visited since begin.
    if (_drawing) return;
    beginWithClear(r, g, b, a);
    end();
}

}  // namespace engine
