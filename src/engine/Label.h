#pragma once
// A text in a named system font. Its content size comes from the current
// TextService (real font metrics) and is recomputed only when the text or its
// style changes; the picture is rasterised lazily at the content scale factor
// when first drawn after such a change. The anchor defaults to the centre. The
// text colour is part of the picture; the node's colour and opacity tint it (so
// fades and tints of a parent reach the label).

#include <string>

#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/TextService.h"
#include "engine/Texture.h"

namespace engine {

class Label : public Node {
public:
    static Label* create();
    // dimensions: Size::ZERO for a single unwrapped box; a width wraps the text to it;
    // a height fixes the box's height (the text is placed by vAlign).
    static Label* create(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlign = TextHAlignment::LEFT,
                                       TextVAlignment vAlign = TextVAlignment::TOP);

    bool init() override;
    bool initWithText(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign);

    void setText(const std::string& text);
    const std::string& getText() const { return _text; }

    void setFontName(const std::string& name);
    void setFontSize(float size);
    float getFontSize() const { return _style.fontSize; }
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _style.textColor; }
    // width in design units; 0 turns the outline off.
    void setOutline(const Color4B& color, float width = 1.f);
    float getOutlineWidth() const { return _style.outlineWidth; }

    void setDimensions(float width, float height);
    void setDimensions(const Size& size) { setDimensions(size.width, size.height); }
    const Size& getDimensions() const { return _style.dimensions; }
    void setHorizontalAlignment(TextHAlignment h);
    void setVerticalAlignment(TextVAlignment v);
    void setAlignment(TextHAlignment h) { setHorizontalAlignment(h); }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    TextHAlignment getHorizontalAlignment() const { return _style.hAlign; }
    TextVAlignment getVerticalAlignment() const { return _style.vAlign; }
    const TextStyle& getTextStyle() const { return _style; }

    void setBlendMode(BlendMode mode) { setShown(_blend, mode); }

    // Scales the label down just enough that its text is at most maxWidth wide (design
    // units), or back to full size when it fits; a width of 0 or less changes nothing.
    void shrinkToWidth(float maxWidth);

    // Content size; a label keeps the measured size (setContentSize from outside is
    // overwritten at the next change of text or style).
    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t displayedOpacity,
              const Color3B& displayedColor) override;

    // The rasterised picture, made now if needed; nullptr when there is nothing to show
    // or no text service (tests use it to see what draw() would use). A new text of the
    // same size is written into the same picture unless someone else holds it too.
    Texture* getTexture();
    // Makes now a picture of the size `text` will need, so that a later setText(text), or of
    // any text of that size, costs no new picture then: a label that changes during an
    // animation (a counting score gaining a digit) prepares when the animation is made. A
    // few are kept, the oldest let go of first; nothing is made for a size the label's
    // picture or a kept one already has.
    void prepareText(const std::string& text);
    // How many times the text was measured / rasterised (layout is cached between changes).
    int getLayoutCount() const { return _layoutCount; }
    int getRasterCount() const { return _rasterCount; }

protected:
    Label();
    ~Label() override;

private:
    void relayout();
    // The pixels of the picture as last made (its text, style and scale), made again.
    bool remakeShown(std::vector<uint8_t>& rgba) const;
    // Lets go of the picture; one that someone else still holds is handed a copy of what
    // it shows to make its pixels from.
    void dropTexture();

    std::string _text;
    TextStyle _style;
    BlendMode _blend = BlendMode::Normal;
    RefPtr<Texture> _texture;
    // Pictures made ahead by prepareText, of other sizes than _texture's.
    static constexpr size_t kPrepared = 2;
    RefPtr<Texture> _prepared[kPrepared];
    // Hands the prepared picture of the bitmap's size, written with its pixels, to _texture.
    bool usePrepared(RenderBackend* backend, const TextBitmap& bitmap);
    // What the picture shows, for making it again after the device lost it: copied into the
    // room of the last one, so a new text costs no allocation.
    std::string _shownText;
    TextStyle _shownStyle;
    float _shownScale = 1.f;
    bool _textureDirty = true;
    int _layoutCount = 0;
    int _rasterCount = 0;
};

}  // namespace engine
