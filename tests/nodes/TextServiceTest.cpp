// Real SDL2_ttf metrics and pixels; no display is needed.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/TextService.h"
#include "engine/sdl/TtfTextService.h"

using namespace engine;

namespace {

TextStyle style(float size, Size dims = Size::ZERO, TextHAlignment h = TextHAlignment::LEFT) {
    TextStyle s;
    s.fontName = "HelveticaNeue-Medium";
    s.fontSize = size;
    s.dimensions = dims;
    s.hAlign = h;
    return s;
}

// Columns [x0, x1) of the bitmap that hold any ink.
bool inkInColumns(const TextBitmap& b, int x0, int x1) {
    for (int y = 0; y < b.height; ++y)
        for (int x = x0; x < x1 && x < b.width; ++x)
            if (b.rgba[4 * (y * b.width + x) + 3] > 40) return true;
    return false;
}

class TtfText : public ::testing::Test {
protected:
    TtfTextService ttf;
    void SetUp() override { ASSERT_TRUE(ttf.isReady()); }
};

}  // namespace

TEST_F(TtfText, FontChosenPerTextFromTheContent) {
    EXPECT_EQ(TtfTextService::chooseFont("HelveticaNeue-Medium", "Score").file, "fonts/DejaVuSans.ttf");
    EXPECT_EQ(TtfTextService::chooseFont("Arial-BoldMT", "Score").file, "fonts/DejaVuSans-Bold.ttf");
    // One CJK character anywhere switches the whole text, Latin included.
    TtfTextService::FontChoice cjk = TtfTextService::chooseFont("HelveticaNeue-Medium", "Best 最高分");
    EXPECT_EQ(cjk.file, "fonts/wqy-microhei.ttf");
    EXPECT_EQ(cjk.index, 0);
    EXPECT_TRUE(ttf.missingGlyphs("Best 最高分：123！", "HelveticaNeue-Medium").empty());
    // DejaVu really lacks Chinese, which is why the choice matters.
    EXPECT_FALSE(ttf.missingGlyphs("最", "fonts/DejaVuSans.ttf").empty());

    // Every face is a file of the content folder.
    const std::string root = FileUtils::getInstance()->getResourceRoot();
    for (const std::string& font : TtfTextService::contentFonts()) {
        EXPECT_EQ(FileUtils::getInstance()->fullPathFor(font).rfind(root, 0), 0u) << font << " outside " << root;
    }
}

TEST_F(TtfText, NoTextWithoutTheContentsFonts) {
    const std::string root = FileUtils::getInstance()->getResourceRoot();
    const Size score = ttf.measure("Score", style(32), 1.f);
    ASSERT_GT(score.width, 0.f);
    // A content folder without fonts draws nothing (there is no system font to fall back
    // to), and going back to the game's content draws again.
    FileUtils::getInstance()->setResourceRoot(VEXEL_SOURCE_DIR "/assets/src");
    TextBitmap b;
    EXPECT_EQ(ttf.measure("Scores", style(32), 1.f), Size::ZERO);
    EXPECT_FALSE(ttf.rasterise("Scores", style(32), 1.f, b));
    FileUtils::getInstance()->setResourceRoot(root);
    EXPECT_GT(ttf.measure("Scores", style(32), 1.f).width, score.width);
    EXPECT_TRUE(ttf.rasterise("Scores", style(32), 1.f, b));
}

TEST_F(TtfText, MetricsFollowTextAndStyle) {
    const Size one = ttf.measure("Score", style(32), 1.f);
    const Size longer = ttf.measure("Score Score", style(32), 1.f);
    EXPECT_GT(one.width, 40.f);
    EXPECT_GT(one.height, 30.f);
    EXPECT_LT(one.height, 50.f);
    EXPECT_GT(longer.width, one.width * 1.8f);
    EXPECT_EQ(longer.height, one.height);

    // Bigger type, bigger box.
    EXPECT_GT(ttf.measure("Score", style(44), 1.f).height, one.height);

    // A forced line break and wrapping to a width both add lines.
    const Size twoLines = ttf.measure("Score\nScore", style(32), 1.f);
    EXPECT_GT(twoLines.height, one.height * 1.7f);
    EXPECT_NEAR(twoLines.width, one.width, 1.f);
    const std::string sentence = "Drag the piece onto the board to merge three equal tiles";
    const Size wrapped = ttf.measure(sentence, style(32, Size(300, 0)), 1.f);
    EXPECT_EQ(wrapped.width, 300.f);
    EXPECT_GT(wrapped.height, one.height * 2.5f);
    // A word longer than the box is cut rather than overflowing.
    TextBitmap cut;
    ASSERT_TRUE(ttf.rasterise("Supercalifragilistic", style(32, Size(80, 0)), 1.f, cut));
    EXPECT_EQ(cut.width, 80);
    EXPECT_GT(cut.height, static_cast<int>(one.height * 2.5f));

    // Chinese wraps between characters, with no spaces to help.
    const std::string zh = "把方块拖到棋盘上，三个相同的数字会合成一个更大的数字";
    const Size zhOne = ttf.measure(zh, style(32), 1.f);
    const Size zhWrapped = ttf.measure(zh, style(32, Size(300, 0)), 1.f);
    EXPECT_GT(zhOne.width, 300.f);
    EXPECT_GT(zhWrapped.height, zhOne.height * 2.5f);

    // The outline grows the box by its width on every side.
    TextStyle outlined = style(32);
    outlined.outlineWidth = 2;
    const Size o = ttf.measure("Score", outlined, 1.f);
    EXPECT_EQ(o.width, one.width + 4);
    EXPECT_EQ(o.height, one.height + 4);

    // A fixed box is kept exactly, even when it is not a whole number of pixels.
    EXPECT_EQ(ttf.measure("Score", style(32, Size(200.5f, 70.25f)), 2.f), Size(200.5f, 70.25f));

    // Points stay points at the 2x art scale, within rounding.
    const Size hd2 = ttf.measure("Score Score", style(32), 2.f);
    EXPECT_NEAR(hd2.width, longer.width, 3.f);
    EXPECT_NEAR(hd2.height, longer.height, 2.f);

    // Each layout is made in the room the last one left: a text lays out and draws the same
    // whichever texts came before it, as a fresh service draws it.
    TextStyle bold = style(32);
    bold.fontName = "fonts/DejaVuSans-Bold.ttf";
    const std::vector<std::pair<std::string, TextStyle>> texts = {
        {"Score\nScore", style(32)}, {sentence, style(32, Size(300, 0))}, {"7", style(32)},
        {zh, style(32, Size(300, 0))}, {"Score", outlined},   {"1234", bold},
    };
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        TtfTextService fresh;
        TextBitmap expected;
        ASSERT_TRUE(fresh.rasterise(texts[i].first, texts[i].second, 1.f, expected));
        for (size_t before : {i, texts.size() - 1 - i}) {
            EXPECT_EQ(ttf.measure(texts[before].first, texts[before].second, 1.f),
                      fresh.measure(texts[before].first, texts[before].second, 1.f));
            TextBitmap again;
            ASSERT_TRUE(ttf.rasterise(texts[i].first, texts[i].second, 1.f, again));
            EXPECT_EQ(again.width, expected.width);
            EXPECT_EQ(again.height, expected.height);
            EXPECT_TRUE(again.rgba == expected.rgba);
        }
    }

    EXPECT_EQ(ttf.measure("", style(32), 1.f), Size::ZERO);
    TextBitmap none;
    EXPECT_FALSE(ttf.rasterise("", style(32), 1.f, none));
    EXPECT_FALSE(ttf.rasterise("x", style(0), 1.f, none));
}

TEST_F(TtfText, PixelsHonourColourOutlineAndAlignment) {
    TextStyle s = style(40);
    s.textColor = Color4B(255, 0, 0, 255);
    s.outlineColor = Color4B(0, 0, 255, 255);
    s.outlineWidth = 3;
    TextBitmap b;
    ASSERT_TRUE(ttf.rasterise("HI", s, 2.f, b));
    const Size pts = ttf.measure("HI", s, 2.f);
    EXPECT_EQ(b.width, static_cast<int>(pts.width * 2.f));
    EXPECT_EQ(b.height, static_cast<int>(pts.height * 2.f));
    ASSERT_EQ(b.rgba.size(), static_cast<size_t>(b.width * b.height * 4));
    int red = 0, blue = 0;
    for (size_t i = 0; i < b.rgba.size(); i += 4) {
        if (b.rgba[i + 3] < 250) continue;
        if (b.rgba[i] > 240 && b.rgba[i + 2] < 15) ++red;
        if (b.rgba[i + 2] > 240 && b.rgba[i] < 15) ++blue;
    }
    EXPECT_GT(red, 100);   // fill on top
    EXPECT_GT(blue, 100);  // outline beneath, visible around it

    struct Case {
        TextHAlignment h;
        bool leftInk, rightInk;
    };
    for (Case c : {Case{TextHAlignment::LEFT, true, false}, Case{TextHAlignment::RIGHT, false, true},
                   Case{TextHAlignment::CENTER, false, false}}) {
        TextBitmap a;
        ASSERT_TRUE(ttf.rasterise("ab", style(20, Size(400, 0), c.h), 1.f, a));
        ASSERT_EQ(a.width, 400);
        EXPECT_EQ(inkInColumns(a, 0, 100), c.leftInk) << static_cast<int>(c.h);
        EXPECT_EQ(inkInColumns(a, 300, 400), c.rightInk) << static_cast<int>(c.h);
        EXPECT_TRUE(inkInColumns(a, 0, 400));
    }

    // Vertical alignment inside a tall box.
    TextStyle v = style(20, Size(100, 200));
    v.vAlign = TextVAlignment::BOTTOM;
    TextBitmap bottom;
    ASSERT_TRUE(ttf.rasterise("ab", v, 1.f, bottom));
    bool topInk = false;
    for (int i = 0; i < 100 * 100; ++i) topInk |= bottom.rgba[4 * i + 3] > 0;
    EXPECT_FALSE(topInk);
    EXPECT_TRUE(inkInColumns(bottom, 0, 100));
}

TEST(TextFallback, FixedMetricAndUtf8) {
    TextStyle s;
    s.fontSize = 10;
    EXPECT_EQ(TextService::fallbackMeasure("abcd", s), Size(24, 12));
    EXPECT_EQ(TextService::fallbackMeasure("ab\ncd", s), Size(12, 24));
    s.dimensions = Size(13, 0);  // two characters a line
    EXPECT_EQ(TextService::fallbackMeasure("abcde", s), Size(13, 36));
    EXPECT_EQ(TextService::fallbackMeasure("", TextStyle{}).width, 0.f);

    struct Case {
        std::string in;
        std::u32string out;
    };
    for (const Case& c : {Case{"a\xC3\xA9", U"a\u00E9"}, Case{"\xE6\x9C\x80", U"\u6700"},
                          Case{"\xF0\x9F\x98\x80", U"\U0001F600"}, Case{"\xE6\x9C", U"\uFFFD\uFFFD"},
                          Case{"\xFFz", U"\uFFFDz"}, Case{"\x80", U"\uFFFD"}}) {
        std::vector<char32_t> got = decodeUtf8(c.in);
        EXPECT_EQ(std::u32string(got.begin(), got.end()), c.out) << c.in;
    }
    EXPECT_TRUE(isCjkCodePoint(U'最'));
    EXPECT_TRUE(isCjkCodePoint(U'，'));
    EXPECT_FALSE(isCjkCodePoint(U'é'));
}
