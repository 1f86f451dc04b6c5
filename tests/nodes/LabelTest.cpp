#include "NodeTestSupport.h"

#include "engine/AutoreleasePool.h"
#include "engine/Label.h"
#include "engine/Texture.h"
#include "engine/sdl/TtfTextService.h"

using namespace nodetest;

namespace {
const char* const kFont = "HelveticaNeue-Medium";

std::string assetsDir() {
    const char* env = std::getenv("VEXEL_ASSETS");
    return env ? env : VEXEL_SOURCE_DIR "/assets/data";
}
}  // namespace

class LabelTest : public NodeTest {
protected:
    void SetUp() override {
        NodeTest::SetUp();
        ASSERT_TRUE(ttf.isReady());
        // The fonts come from the game's content, beside the fixture's own folder.
        FileUtils::getInstance()->setSearchPaths({assetsDir()});
        TextService::setCurrent(&ttf);
    }
    TtfTextService ttf;
};

TEST_F(LabelTest, SizeComesFromRealMetricsAndIsCachedBetweenChanges) {
    Label* label = Label::create("Best", kFont, 32);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
    const Size best = label->getContentSize();
    // The scale here is 1, so the label must agree exactly with a direct call to the service.
    EXPECT_EQ(best, ttf.measure("Best", label->getTextStyle(), 1.f));
    EXPECT_GT(best.width, 0.f);

    label->setText("Best score");
    EXPECT_GT(label->getContentSize().width, best.width * 1.5f);
    EXPECT_EQ(label->getContentSize().height, best.height);
    // A width of 60 with height 0 fixes the width and lets the height follow the wrapped lines.
    // "Best score" no longer fits on one line, hence at least 1.8 times the single-line height.
    label->setDimensions(60, 0);
    EXPECT_EQ(label->getContentSize().width, 60.f);
    EXPECT_GT(label->getContentSize().height, best.height * 1.8f);
    // Zero dimensions return the label to its natural one-line size, so the outline below is
    // compared with the plain height. An outline of 1 adds 1 above and 1 below, which is the + 2.
    label->setDimensions(0, 0);
    label->setOutline(Color4B(0, 0, 0, 102), 1);
    EXPECT_EQ(label->getContentSize().height, best.height + 2);
    label->setFontSize(44);
    EXPECT_GT(label->getContentSize().height, best.height + 2);

    // Colour, alignment and repeating a value change no metrics.
    const int layouts = label->getLayoutCount();
    // The size was read just before the count was taken, so the font change to 44 is already
    // included in it.
    label->setText("Best score");
    label->setTextColor(Color4B(255, 0, 0, 255));
    label->setAlignment(TextHAlignment::CENTER, TextVAlignment::CENTER);
    label->setFontSize(44);
    EXPECT_EQ(label->getLayoutCount(), layouts);

    // The same at the 2x art scale, in points.
    FrameLoop::getInstance()->setContentScaleFactor(2.f);
    Label* hd2 = Label::create("Best", kFont, 32);
    // Rounding to whole pixels at 2x can shift the result a little, so this is a tolerance in
    // points and not an exact match.
    EXPECT_NEAR(hd2->getContentSize().width, best.width, 2.f);
    EXPECT_NEAR(hd2->getContentSize().height, best.height, 2.f);
}

TEST_F(LabelTest, DrawsItsRasterisedTextTintedByTheTree) {
    FrameLoop::getInstance()->setContentScaleFactor(2.f);
    Node* window = Node::create();
    // The window's opacity reaches the label's quad: 100 with the label's own full opacity gives
    // the vertex alpha of 100 expected below.
    window->setOpacity(100);
    scene->addChild(window);
    Label* label = Label::create("Pause", kFont, 44);
    label->setPosition(300, 400);
    label->setColor(Color3B(10, 20, 30));
    window->addChild(label);
    EXPECT_EQ(label->getRasterCount(), 0);  // nothing rasterised before it is drawn

    std::vector<DrawCommand> quads = frameQuads();
    ASSERT_EQ(quads.size(), 1u);
    Texture* texture = quads[0].texture;
    ASSERT_NE(texture, nullptr);
    const Size cs = label->getContentSize();
    EXPECT_NEAR(texture->getPixelWidth(), cs.width * 2.f, 1.f);
    EXPECT_NEAR(texture->getPixelHeight(), cs.height * 2.f, 1.f);
    // The anchor is the centre, so vertex 0, the bottom-left corner, lies half the size below and
    // left of (300, 400). Vertex 2 is the top-right corner, and its v is 0 because picture rows
    // run top-down.
    EXPECT_TRUE(near(quads[0].vertices[0].position, Vec2(300 - cs.width / 2, 400 - cs.height / 2)));
    EXPECT_TRUE(near(quads[0].vertices[2].uv, Vec2(1, 0)));
    EXPECT_EQ(quads[0].vertices[0].color, Color4B(10, 20, 30, 100));

    // Redrawing reuses the picture; a change of text or colour makes one new picture.
    frameQuads();
    EXPECT_EQ(label->getRasterCount(), 1);
    // Both changes come before the next draw, so they share one new picture and the count goes
    // from 1 to 2, not 3.
    label->setTextColor(Color4B(255, 200, 0, 255));
    label->setText("Resume");
    quads = frameQuads();
    EXPECT_EQ(label->getRasterCount(), 2);
    ASSERT_EQ(quads.size(), 1u);

    label->setText("");
    EXPECT_EQ(label->getContentSize(), Size::ZERO);
    EXPECT_TRUE(frameQuads().empty());
}

// A counting score redraws one picture: a new text of the same size is written into it,
// while a new size, or a picture someone else holds, gets a picture of its own.
TEST_F(LabelTest, ANewTextOfTheSameSizeIsWrittenIntoItsPicture) {
    const struct {
        const char* from;
        const char* to;
        bool held;
        bool samePicture;
    } cases[] = {{"1234", "5678", false, true},
                 {"1234", "12345", false, false},
                 {"1234", "5678", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << (c.held ? ", held" : ""));
        scene->removeAllChildren();
        Label* label = Label::create(c.from, kFont, 40);
        scene->addChild(label);
        std::vector<DrawCommand> quads = frameQuads();
        ASSERT_EQ(quads.size(), 1u);
        RefPtr<Texture> first = quads[0].texture;
        AutoreleasePool::getInstance().drain();  // as a frame's end does
        void* const handle = first->getHandle();
        const int width = first->getPixelWidth();
        if (!c.held) first.reset();
        label->setText(c.to);
        quads = frameQuads();
        ASSERT_EQ(quads.size(), 1u);
        Texture* now = quads[0].texture;
        EXPECT_EQ(now->getHandle() == handle, c.samePicture);
        EXPECT_EQ(now->getPixelWidth() == width, c.samePicture || c.held);
        if (c.held) {
            EXPECT_EQ(first->getHandle(), handle);  // the holder's picture stays
        }
        EXPECT_EQ(label->getRasterCount(), 2);
    }
}

// A text of another size shows a picture prepared for its size without making one; the
// label keeps two prepared pictures, the oldest let go of first, and none of a size it has.
TEST_F(LabelTest, APreparedSizeIsShownWithoutANewPicture) {
    const struct {
        const char* from;
        std::vector<const char*> prepared;
        const char* to;
        int made;      // pictures made by the preparing
        bool newOne;   // the new text made a picture of its own
    } cases[] = {{"999", {"1000"}, "1000", 1, false},
                 {"999", {"1000"}, "4321", 1, false},   // any text of that size
                 {"999", {"1000"}, "12", 1, true},
                 {"1234", {"5678", "1234"}, "5678", 0, false},  // the size it has
                 {"9", {"10", "100", "1000"}, "10", 3, true},  // the oldest went
                 {"9", {"10", "100", "1000"}, "100", 3, false},
                 {"99", {"100", "100", "5000"}, "100", 2, false}};
    HeadlessBackend* backend = FrameLoop::getInstance()->getHeadlessBackend();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        scene->removeAllChildren();
        AutoreleasePool::getInstance().drain();
        Label* label = Label::create(c.from, kFont, 40);
        scene->addChild(label);
        ASSERT_EQ(frameQuads().size(), 1u);
        const int before = backend->texturesMade();
        for (const char* text : c.prepared) label->prepareText(text);
        AutoreleasePool::getInstance().drain();  // as a frame's end does
        EXPECT_EQ(backend->texturesMade() - before, c.made);
        const int live = backend->liveTextures();
        label->setText(c.to);
        const std::vector<DrawCommand> quads = frameQuads();
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_EQ(backend->texturesMade() - before, c.made + (c.newOne ? 1 : 0));
        // Unless in place, the old picture went: a prepared one used is one fewer alive.
        const bool inPlace = std::string(c.from).size() == std::string(c.to).size();
        EXPECT_EQ(backend->liveTextures(), live - (c.newOne || inPlace ? 0 : 1));
        Label* fresh = Label::create(c.to, kFont, 40);
        ASSERT_NE(fresh->getTexture(), nullptr);
        EXPECT_EQ(quads[0].texture->getPixelWidth(), fresh->getTexture()->getPixelWidth());
        EXPECT_EQ(quads[0].texture->getPixelHeight(), fresh->getTexture()->getPixelHeight());
    }
}

// Pictures prepared on one back end are let go of once the label draws with another.
TEST_F(LabelTest, PreparedPicturesGoWithTheirBackEnd) {
    HeadlessBackend* first = FrameLoop::getInstance()->getHeadlessBackend();
    Label* label = Label::create("99", kFont, 40);
    scene->addChild(label);
    ASSERT_EQ(frameQuads().size(), 1u);
    label->prepareText("100");
    AutoreleasePool::getInstance().drain();
    const int live = first->liveTextures();
    HeadlessBackend other;
    FrameLoop::getInstance()->setRenderBackend(&other);
    label->setText("100");
    ASSERT_NE(label->getTexture(), nullptr);
    AutoreleasePool::getInstance().drain();
    EXPECT_EQ(other.texturesMade(), 1);
    EXPECT_EQ(first->liveTextures(), live - 2);  // the picture shown and the prepared one
    label->removeFromParent();
    AutoreleasePool::getInstance().drain();
    FrameLoop::getInstance()->setRenderBackend(nullptr);
}

TEST_F(LabelTest, EveryStringOfBothTablesHasItsGlyphs) {
    const std::string assets = assetsDir();
    int checked = 0;
    for (const char* lang : {"en", "zh"}) {
        const std::string path = assets + "/res/localized/" + lang + "/string.plist";
        ASSERT_TRUE(std::filesystem::exists(path))
            << "the string table " << path << " is missing (VEXEL_ASSETS names the assets folder)";
        const ValueMap table = FileUtils::getInstance()->readPlist(path);
        EXPECT_FALSE(table.empty()) << path;
        for (const auto& entry : table) {
            const std::string& text = entry.second.asString();
            std::vector<char32_t> missing = ttf.missingGlyphs(text, kFont);
            EXPECT_TRUE(missing.empty()) << lang << " " << entry.first << ": U+" << std::hex
                                         << (missing.empty() ? 0u : static_cast<unsigned>(missing[0]));
            TextStyle style;
            style.fontName = kFont;
            style.fontSize = 32;
            if (!text.empty()) {
                EXPECT_GT(ttf.measure(text, style, 1.f).width, 0.f) << entry.first;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 0) << "the string tables of " << assets << " are empty";

    // Numbers, scores and Latin words are drawn in every face, the Chinese one included.
    std::string ascii;
    for (char c = 0x20; c < 0x7F; ++c) ascii += c;
    for (const std::string& font : TtfTextService::contentFonts()) {
        std::vector<char32_t> missing = ttf.missingGlyphs(ascii, font);
        EXPECT_TRUE(missing.empty()) << font << ": U+" << std::hex
                                     << (missing.empty() ? 0u : static_cast<unsigned>(missing[0]));
    }
}

TEST_F(LabelTest, WithoutATextServiceTheFixedMetricApplies) {
    TextService::setCurrent(nullptr);
    Label* label = Label::create("abcd", kFont, 10);
    // At size 10 the fallback gives 6 per character and 12 per line: four characters make 24 x 12.
    // With no service there is no texture, so the label has a size but draws no quad.
    EXPECT_EQ(label->getContentSize(), Size(24, 12));
    scene->addChild(label);
    EXPECT_TRUE(frameQuads().empty());
    EXPECT_EQ(label->getTexture(), nullptr);
}
