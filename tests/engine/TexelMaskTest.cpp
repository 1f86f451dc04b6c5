// A picture's mask of visible texels, a bit each: it marks exactly the texels with any
// alpha, and a row's span within a window is found across word boundaries and edges.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/TexelMask.h"

using namespace engine;

TEST(TexelMask, MarksExactlyTheTexelsWithAlphaInPicturesOfAnyWidth) {
    for (int width : {1, 63, 64, 65, 130}) {
        SCOPED_TRACE(width);
        const int height = 3;
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 200);
        for (int i = 0; i < width * height; ++i) rgba[i * 4 + 3] = (i % 7 == 0 || i % 5 == 3) ? 1 + i % 250 : 0;
        const TexelMask m = TexelMask::ofAlpha(rgba.data(), width, height);
        ASSERT_EQ(m.width(), width);
        ASSERT_EQ(m.height(), height);
        size_t expected = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool visible = rgba[(y * width + x) * 4 + 3] != 0;
                expected += visible;
                EXPECT_EQ(m.at(x, y), visible) << x << "," << y;
            }
        EXPECT_EQ(m.count(), expected);
    }
}

TEST(TexelMask, RowSpanFindsTheOutermostMarkedTexelsInsideTheWindow) {
    TexelMask m(200, 2);
    for (int x : {5, 63, 64, 127, 128, 190}) m.mark(x, 1);
    struct Case {
        int x0, x1;
        bool found;
        int first, last;
    } cases[] = {
        {0, 200, true, 5, 190},     // whole row
        {6, 63, false, 0, 0},       // between two marks, up to one
        {6, 64, true, 63, 63},      // the last bit of a word
        {64, 65, true, 64, 64},     // the first bit of the next
        {65, 127, false, 0, 0},     // a word's inside, empty
        {65, 129, true, 127, 128},  // across a word boundary
        {129, 190, false, 0, 0},    // ends just before a mark
        {129, 191, true, 190, 190},
        {-10, 300, true, 5, 190},   // cut to the row
        {100, 100, false, 0, 0},    // an empty window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << ".." << c.x1);
        int first = -1, last = -1;
        ASSERT_EQ(m.rowSpan(1, c.x0, c.x1, first, last), c.found);
        if (!c.found) continue;
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
    int first, last;
    EXPECT_FALSE(m.rowSpan(0, 0, 200, first, last)) << "nothing marked on row 0";
    EXPECT_FALSE(m.rowSpan(2, 0, 200, first, last)) << "no row 2";
    EXPECT_EQ(TexelMask(2048, 2048).bytes(), 2048u * 2048u / 8);
}
