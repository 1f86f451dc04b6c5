/*
 * Turns a text and its style into one textured quad. The setters record a change and mark the
 * picture dirty, measuring again where the box may change size; the pixels are made later in
 * getTexture, which draw calls. New pixels go into the current texture if it fits, else into one
 * readied by prepareText, else into a fresh one. The callback that remakes a lost picture reads
 * the _shown fields through the label, so they must match the pixels last made, and a texture held
 * elsewhere needs another callback before the label lets go.
 */
#include "engine/Label.h"

#include <algorithm>
#include <iterator>

#include "engine/FrameLoop.h"
#include "engine/Renderer.h"

namespace engine {

namespace {
float contentScale() {
    const float s = FrameLoop::getInstance()->getContentScaleFactor();
    // A factor of zero or less counts as 1, so the text is never rasterised at an unusable scale.
    return s > 0.f ? s : 1.f;
}

// One buffer for the pixels of every label (all made on the game thread): a text that
// changes every frame then costs no fresh allocation of its picture's size. A large
// picture's buffer is not kept.
TextBitmap& sharedBitmap() {
    static TextBitmap bitmap;
    return bitmap;
}
void trimSharedBitmap() {
    constexpr size_t kKeptBytes = 1 << 20;
    // Assigning a fresh bitmap frees the memory, which clearing the vector would not. At four
    // bytes a pixel the limit is a 512 x 512 picture. Call this only once the pixels have been
    // read.
    if (sharedBitmap().rgba.capacity() > kKeptBytes) sharedBitmap() = TextBitmap{};
}

// True only for a picture that can be uploaded: both sides positive and exactly four bytes per
// pixel, so 100 x 20 needs 8000 bytes. The cast comes first so that the product is not computed in
// int.
bool rasterised(const std::string& text, const TextStyle& style, float scale, TextBitmap& bitmap) {
    TextService* service = TextService::getCurrent();
    return service && service->rasterise(text, style, scale, bitmap) && bitmap.width > 0 && bitmap.height > 0 &&
           bitmap.rgba.size() == static_cast<size_t>(bitmap.width) * bitmap.height * 4;
}

bool sizeOf(const Texture* texture, const TextBitmap& bitmap) {
    return texture && texture->getPixelWidth() == bitmap.width && texture->getPixelHeight() == bitmap.height;
}

bool pixelsOf(const std::string& text, const TextStyle& style, float scale, std::vector<uint8_t>& rgba) {
    TextService* service = TextService::getCurrent();
    // A bitmap of its own rather than the shared one, because its pixel vector is moved out to the
    // caller.
    TextBitmap b;
    if (!service || !service->rasterise(text, style, scale, b)) return false;
    rgba = std::move(b.rgba);
    return true;
}
}  // namespace

Label::Label() { setAnchorPoint(Vec2::ANCHOR_MIDDLE); }

// The callback set in getTexture captures this, so a texture that outlives the label must be given
// another one here.
Label::~Label() { dropTexture(); }

void Label::dropTexture() {
    // A count above 1 means another holder. The new callback owns copies of the text, style and
    // scale, so it works without the label.
    if (_texture && _texture->getReferenceCount() > 1 && _texture->getBackend())
        _texture->getBackend()->replacePixelMaker(
            _texture->getHandle(),
            [text = _shownText, style = _shownStyle, scale = _shownScale](std::vector<uint8_t>& rgba) {
                return pixelsOf(text, style, scale, rgba);
            });
    _texture.reset();
}

// Uses the _shown fields, not _text and _style: a setter may already have changed those while the
// old picture is still in use.
bool Label::remakeShown(std::vector<uint8_t>& rgba) const { return pixelsOf(_shownText, _shownStyle, _shownScale, rgba); }

Label* Label::create() {
    return autoreleaseIfInit(new (std::nothrow) Label(), &Label::init);
}

Label* Label::create(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    return autoreleaseIfInit(new (std::nothrow) Label(), &Label::initWithText, text, fontName, fontSize, dimensions,
                             hAlign, vAlign);
}

bool Label::init() {
    if (!Node::init()) return false;
    relayout();
    return true;
}

bool Label::initWithText(const std::string& text, const std::string& fontName, float fontSize,
                               const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    if (!Node::init()) return false;
    _text = text;
    _style.fontName = fontName;
    _style.fontSize = fontSize;
    _style.dimensions = dimensions;
    _style.hAlign = hAlign;
    _style.vAlign = vAlign;
    // Runs once after all the fields are set, so creation measures a single time.
    relayout();
    return true;
}

void Label::relayout() {
    TextService* service = TextService::getCurrent();
    const Size size = service ? service->measure(_text, _style, contentScale())
                              : TextService::fallbackMeasure(_text, _style);
    ++_layoutCount;
    Node::setContentSize(size);
    _textureDirty = true;
    markDirty();
}

void Label::shrinkToWidth(float maxWidth) {
    if (maxWidth <= 0.f) return;
    const float width = getContentSize().width;
    // The content size does not include the node's scale, so repeated calls don't add up: 300 wide
    // with a limit of 200 gives 2/3 each time. This replaces any scale set before, and a later
    // text change needs another call.
    setScale(width > maxWidth ? maxWidth / width : 1.f);
}

void Label::setText(const std::string& text) {
    if (text == _text) return;
    _text = text;
    relayout();
}

void Label::setFontName(const std::string& name) {
    if (name == _style.fontName) return;
    _style.fontName = name;
    relayout();
}

void Label::setFontSize(float size) {
    if (size == _style.fontSize) return;
    _style.fontSize = size;
    relayout();
}

void Label::setTextColor(const Color4B& color) {
    if (color == _style.textColor) return;
    _style.textColor = color;
    // The colour changes the pixels, not the layout.
    _textureDirty = true;
    markDirty();
}

void Label::setOutline(const Color4B& color, float width) {
    if (width < 0.f) width = 0.f;
    if (color == _style.outlineColor && width == _style.outlineWidth) return;
    // Compared before the new width is stored. A new width changes the measured box, while a new
    // colour alone only needs new pixels.
    const bool resize = width != _style.outlineWidth;
    _style.outlineColor = color;
    _style.outlineWidth = width;
    if (resize) {
        relayout();
    } else {
        _textureDirty = true;
        markDirty();
    }
}

void Label::setDimensions(float width, float height) {
    // Negative sides become 0 before the comparison, so (-5, 0) on an unset box changes nothing.
    const Size d(width < 0.f ? 0.f : width, height < 0.f ? 0.f : height);
    if (d == _style.dimensions) return;
    _style.dimensions = d;
    relayout();
}

void Label::setHorizontalAlignment(TextHAlignment h) {
    if (h == _style.hAlign) return;
    _style.hAlign = h;
    _textureDirty = true;
    markDirty();
}

void Label::setVerticalAlignment(TextVAlignment v) {
    if (v == _style.vAlign) return;
    _style.vAlign = v;
    _textureDirty = true;
    markDirty();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    setHorizontalAlignment(h);
    setVerticalAlignment(v);
}

Texture* Label::getTexture() {
    RenderBackend* backend = FrameLoop::getInstance()->getRenderBackend();
    // A texture belongs to the backend that made it, so after a switch the picture is made again.
    if (_texture && _texture->getBackend() != backend) {
        _textureDirty = true;
        dropTexture();
    }
    for (RefPtr<Texture>& prepared : _prepared)
        if (prepared && prepared->getBackend() != backend) prepared.reset();
    if (!_textureDirty) return _texture.get();
    // Cleared before the attempt: if no picture can be made, later calls return nullptr without
    // trying again until something marks the label dirty.
    _textureDirty = false;
    TextService* service = TextService::getCurrent();
    if (!service || !backend || _text.empty()) {
        dropTexture();
        return nullptr;
    }
    TextBitmap& bitmap = sharedBitmap();
    ++_rasterCount;
    const float scale = contentScale();
    const bool made = rasterised(_text, _style, scale, bitmap);
    // A picture someone else holds too stays as it is.
    if (!made || (_texture && _texture->getReferenceCount() > 1)) dropTexture();
    if (made) {
        // Must follow dropTexture above, which copies the old values for a texture that is still
        // held elsewhere.
        _shownText = _text;
        _shownStyle = _style;
        _shownScale = scale;
    }
    // The same picture, written anew, when it keeps its size.
    const bool inPlace = made && sizeOf(_texture.get(), bitmap) &&
                         backend->updateTexture(_texture->getHandle(), bitmap.width, bitmap.height, bitmap.rgba.data());
    if (made && !inPlace && !usePrepared(backend, bitmap)) {
        // A lost picture is made again from what the label shows rather than kept as a copy.
        const TextureInfo info = backend->createTextureFromPixelMaker(
            bitmap.width, bitmap.height, bitmap.rgba.data(), [this](std::vector<uint8_t>& rgba) { return remakeShown(rgba); });
        // The old picture has the wrong size for the new text, so it goes too. A plain reset is
        // enough, as a shared texture was already dropped above.
        if (!info)
            _texture.reset();
        else if (_texture)
            _texture->takePicture(info.handle, info.width, info.height);  // another size: the same object
        else
            _texture = Texture::create(backend, info.handle, info.width, info.height, "label");
    }
    trimSharedBitmap();
    return _texture.get();
}

// Expects the _shown fields to be set already, since the callback installed here reads them. A
// slot whose update fails is passed over and the next one tried.
bool Label::usePrepared(RenderBackend* backend, const TextBitmap& bitmap) {
    for (RefPtr<Texture>& prepared : _prepared) {
        if (!sizeOf(prepared.get(), bitmap) || prepared->getBackend() != backend ||
            !backend->updateTexture(prepared->getHandle(), bitmap.width, bitmap.height, bitmap.rgba.data()))
            continue;
        backend->replacePixelMaker(prepared->getHandle(),
                                   [this](std::vector<uint8_t>& rgba) { return remakeShown(rgba); });
        if (_texture)
            _texture->takePicture(*prepared);  // the old picture goes
        else
            _texture = prepared;
        prepared.reset();
        return true;
    }
    return false;
}

void Label::prepareText(const std::string& text) {
    RenderBackend* backend = FrameLoop::getInstance()->getRenderBackend();
    if (!backend || text.empty()) return;
    TextBitmap& bitmap = sharedBitmap();
    // Rasterises with the current style just to learn the size, so set font and outline first.
    // _rasterCount is left alone.
    if (!rasterised(text, _style, contentScale(), bitmap)) return;
    // The picture as it will be (a text drawn since the last frame is not yet in it).
    if (!_textureDirty && sizeOf(_texture.get(), bitmap)) return;
    for (const RefPtr<Texture>& prepared : _prepared)
        if (sizeOf(prepared.get(), bitmap) && prepared->getBackend() == backend) return;
    // Its pixels are written when it is used; until then a reset makes it blank.
    const int width = bitmap.width, height = bitmap.height;
    const TextureInfo info = backend->createTextureFromPixelMaker(
        width, height, bitmap.rgba.data(), [width, height](std::vector<uint8_t>& rgba) {
            rgba.assign(static_cast<size_t>(width) * height * 4, 0);
            return true;
        });
    trimSharedBitmap();
    // Returning before the rotation keeps both earlier pictures when creation fails.
    if (!info) return;
    // The oldest goes.
    std::rotate(std::begin(_prepared), std::end(_prepared) - 1, std::end(_prepared));
    // With slots [A, B] the rotation gives [B, A], and the new picture takes the place of B.
    _prepared[0] = Texture::create(backend, info.handle, info.width, info.height, "label");
}

void Label::draw(Renderer& renderer, const AffineTransform& transform, uint8_t displayedOpacity,
                 const Color3B& displayedColor) {
    Texture* texture = getTexture();
    if (!texture) return;
    const Size& size = getContentSize();
    // The whole texture is stretched over the content size in design units, whatever its pixel
    // size at the content scale.
    renderer.addQuad(transform, Rect(0.f, 0.f, size.width, size.height), texture, Rect(0.f, 0.f, 1.f, 1.f),
                     Color4B(displayedColor, displayedOpacity), _blend);
}

}  // namespace engine
