// Where a kept frame must be drawn again: around the quads that changed, or all of it
// when the list changed in any other way.
#include <gtest/gtest.h>

#include <vector>

#include "engine/FrameDamage.h"

using namespace engine;

namespace {

DrawCommand quad(float x, float y, float w, float h, Color4B color = Color4B(255, 255, 255, 255)) {
    DrawCommand c;
    const Vec2 corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    for (int i = 0; i < 4; ++i) {
        c.vertices[i].position = corners[i];
        c.vertices[i].color = color;
    }
    return c;
}

DrawCommand marker(CommandType type) {
    DrawCommand c;
    c.type = type;
    return c;
}

// The damage as one rectangle.
std::vector<int> damage(const std::vector<DrawCommand>& a, const std::vector<DrawCommand>& b, bool* similar = nullptr,
                        float scale = 1.f) {
    std::vector<PixelRect> rects;
    const bool s = frameDamage(a, b, scale, scale, 200, 100, 1, rects);
    if (similar) *similar = s;
    if (!s) return {};
    EXPECT_LE(rects.size(), 1u);
    const PixelRect r = enclosing(rects);
    return std::vector<int>(r.begin(), r.end());
}

}  // namespace

TEST(FrameDamageTest, ChangedQuadsDamageTheirOldAndNewPlacesWithAMargin) {
    const std::vector<DrawCommand> before = {quad(0, 0, 200, 100), quad(10, 10, 20, 20), quad(100, 50, 10, 10)};
    std::vector<DrawCommand> now = before;
    EXPECT_EQ(damage(before, now), (std::vector<int>{0, 0, 0, 0}));  // the same frame
    // Moved right by 30: old x 10..30 and new 40..60, y 10..30 points = pixel rows 70..90.
    now[1] = quad(40, 10, 20, 20);
    EXPECT_EQ(damage(before, now), (std::vector<int>{8, 68, 54, 24}));
    // A colour alone counts too; with a scale of 0.5 the box halves.
    now = before;
    now[2] = quad(100, 50, 10, 10, Color4B(255, 0, 0, 255));
    EXPECT_EQ(damage(before, now, nullptr, 0.5f), (std::vector<int>{48, 68, 9, 9}));
    // Beyond the frame's edge the box is cut; wholly beyond, nothing shows a change.
    now = before;
    now[2] = quad(190, 90, 40, 40);
    EXPECT_EQ(damage(before, now), (std::vector<int>{98, 0, 102, 52}));
    const std::vector<DrawCommand> off = {quad(300, 10, 5, 5)};
    EXPECT_EQ(damage(off, {quad(400, 10, 5, 5)}), (std::vector<int>{0, 0, 0, 0}));
}

TEST(FrameDamageTest, AnyOtherDifferenceAsksForTheWholeFrame) {
    std::vector<DrawCommand> clipped = {quad(0, 0, 200, 100), marker(CommandType::ClipBegin), quad(10, 10, 20, 20),
                                        marker(CommandType::ClipContent), quad(5, 5, 30, 30),
                                        marker(CommandType::ClipEnd)};
    clipped[1].alphaThreshold = 0.01f;
    struct Case {
        const char* what;
        std::vector<DrawCommand> now;
        bool similar;
    };
    std::vector<Case> cases;
    cases.push_back({"a quad added", clipped, false});
    cases.back().now.push_back(quad(1, 1, 1, 1));
    cases.push_back({"a command of another kind", clipped, false});
    cases.back().now[5] = quad(1, 1, 1, 1);
    cases.push_back({"a clip's threshold", clipped, false});
    cases.back().now[1].alphaThreshold = 0.5f;
    cases.push_back({"a clip turned inside out", clipped, false});
    cases.back().now[1].inverted = true;
    cases.push_back({"a stencil's quad moved", clipped, true});
    cases.back().now[2] = quad(12, 10, 20, 20);
    cases.push_back({"another blend", clipped, true});
    cases.back().now[4].blend = BlendMode::Additive;
    for (const Case& c : cases) {
        bool similar = !c.similar;
        damage(clipped, c.now, &similar);
        EXPECT_EQ(similar, c.similar) << c.what;
    }
    // Render targets: their pictures change while the quads showing them do not.
    const std::vector<DrawCommand> target = {marker(CommandType::TargetBegin), quad(0, 0, 5, 5),
                                             marker(CommandType::TargetEnd)};
    bool similar = true;
    damage(target, target, &similar);
    EXPECT_FALSE(similar);
}

TEST(FrameDamageTest, ChangesFarApartStayApartUpToTheLimit) {
    // Five small squares along the frame, each turned a little: five parts, or fewer,
    // larger ones when fewer are allowed; parts that meet become one.
    std::vector<DrawCommand> before, now;
    for (int k = 0; k < 5; ++k) {
        before.push_back(quad(10.f + 40.f * k, 40, 10, 10));
        now.push_back(quad(11.f + 40.f * k, 40, 10, 10));
    }
    auto covered = [&](const std::vector<PixelRect>& rects) {
        long long area = 0;
        for (size_t i = 0; i < rects.size(); ++i) {
            area += static_cast<long long>(rects[i][2]) * rects[i][3];
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const PixelRect &a = rects[i], &b = rects[j];
                EXPECT_FALSE(a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3]);
            }
        }
        return area;
    };
    std::vector<PixelRect> rects;
    ASSERT_TRUE(frameDamage(before, now, 1, 1, 200, 100, 8, rects));
    EXPECT_EQ(rects.size(), 5u);
    EXPECT_EQ(covered(rects), 5 * 15 * 14);
    EXPECT_EQ(enclosing(rects), (PixelRect{8, 48, 175, 14}));
    ASSERT_TRUE(frameDamage(before, now, 1, 1, 200, 100, 3, rects));
    EXPECT_EQ(rects.size(), 3u);
    EXPECT_EQ(enclosing(rects), (PixelRect{8, 48, 175, 14}));
    // Two neighbours whose margins meet: one part.
    const std::vector<DrawCommand> pair = {quad(10, 40, 10, 10), quad(22, 40, 10, 10)};
    const std::vector<DrawCommand> pairNow = {quad(10, 41, 10, 10), quad(22, 41, 10, 10)};
    ASSERT_TRUE(frameDamage(pair, pairNow, 1, 1, 200, 100, 8, rects));
    EXPECT_EQ(rects.size(), 1u);
}

TEST(FrameDamageTest, AClippedQuadDamagesOnlyWhatItsStencilLetsThrough) {
    // A 60-point light turning inside a 20-point mask: the damage is the mask's.
    auto frame = [](float lightX, bool inverted) {
        std::vector<DrawCommand> list = {quad(0, 0, 200, 100), marker(CommandType::ClipBegin), quad(40, 40, 20, 20),
                                         marker(CommandType::ClipContent), quad(lightX, 20, 60, 60),
                                         marker(CommandType::ClipEnd)};
        list[1].inverted = inverted;
        return list;
    };
    EXPECT_EQ(damage(frame(20, false), frame(21, false)), (std::vector<int>{38, 38, 24, 24}));
    // Inverted, the light shows around the mask: its whole place counts.
    EXPECT_EQ(damage(frame(20, true), frame(21, true)), (std::vector<int>{18, 18, 65, 64}));
    // A stencil holding a clip of its own is not cut to.
    std::vector<DrawCommand> nested = frame(20, false), nestedNow = frame(21, false);
    for (auto* list : {&nested, &nestedNow}) {
        list->insert(list->begin() + 2, {marker(CommandType::ClipBegin), quad(0, 0, 1, 1),
                                          marker(CommandType::ClipContent), marker(CommandType::ClipEnd)});
    }
    EXPECT_EQ(damage(nested, nestedNow), (std::vector<int>{18, 18, 65, 64}));
}
