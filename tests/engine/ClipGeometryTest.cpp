// The plane geometry behind the back ends' cheap clips: polygon cuts keep area, uv and
// colour consistent, texel hulls hold every marked texel and nothing far beyond, and a
// rectangle stencil becomes exactly the pixels whose centres it holds.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ClipGeometry.h"

using namespace engine;

namespace {

float area(const ClipCorner* p, int n) {
    float a = 0;
    for (int i = 0; i < n; ++i) a += p[i].x * p[(i + 1) % n].y - p[(i + 1) % n].x * p[i].y;
    return std::fabs(a) / 2;
}

// A w x h square at (x, y), uv running 0..1 and red running 0..255 left to right.
int square(ClipPolygon& p, float x, float y, float w, float h) {
    p[0] = ClipCorner{x, y, 0, 0, Color4B(0, 0, 0, 255)};
    p[1] = ClipCorner{x + w, y, 1, 0, Color4B(255, 0, 0, 255)};
    p[2] = ClipCorner{x + w, y + h, 1, 1, Color4B(255, 0, 0, 255)};
    p[3] = ClipCorner{x, y + h, 0, 1, Color4B(0, 0, 0, 255)};
    return 4;
}

bool inside(const ClipCorner* shape, int n, float x, float y) {
    // Convex, either winding: the point is on one side of every edge.
    int sign = 0;
    for (int i = 0; i < n; ++i) {
        const ClipCorner &a = shape[i], &b = shape[(i + 1) % n];
        const float cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        if (std::fabs(cross) < 1e-4f) continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign && s != sign) return false;
        sign = s;
    }
    return true;
}

DrawCommand quadWithUv(float u0, float v0, float u1, float v1) {
    DrawCommand c;
    c.vertices[0].uv = Vec2(u0, v1);
    c.vertices[1].uv = Vec2(u1, v1);
    c.vertices[2].uv = Vec2(u1, v0);
    c.vertices[3].uv = Vec2(u0, v0);
    return c;
}

}  // namespace

TEST(ClipGeometryTest, HalfPlaneCutsCarryUvAndColourAlongTheEdge) {
    ClipPolygon p;
    int n = square(p, 0, 0, 10, 10);
    // x <= 4: the left 40%, its new corners at u 0.4 and red 102.
    n = clipHalfPlane(p, n, 1, 0, 4);
    ASSERT_EQ(n, 4);
    EXPECT_FLOAT_EQ(area(p, n), 40.f);
    for (int i = 0; i < n; ++i) {
        EXPECT_LE(p[i].x, 4.f + 1e-5f);
        EXPECT_NEAR(p[i].u, p[i].x / 10.f, 1e-5f);
        EXPECT_NEAR(p[i].color.r, p[i].x / 10.f * 255.f, 0.5f);
    }
    // A diagonal leaves a triangle; a plane beyond the polygon leaves nothing, and one
    // holding it all leaves it as it was.
    n = clipHalfPlane(p, n, 1, 1, 3);
    EXPECT_EQ(n, 3);
    EXPECT_FLOAT_EQ(area(p, n), 4.5f);
    ClipPolygon q;
    EXPECT_EQ(clipHalfPlane(q, square(q, 0, 0, 10, 10), 1, 0, -1), 0);
    EXPECT_EQ(clipHalfPlane(q, square(q, 0, 0, 10, 10), 1, 0, 20), 4);
    EXPECT_FLOAT_EQ(area(q, 4), 100.f);
}

TEST(ClipGeometryTest, ConvexAndRectangleCutsAgreeWhateverTheShapesWinding) {
    ClipPolygon shape;
    square(shape, 5, 5, 10, 10);
    ClipPolygon reversed;
    for (int i = 0; i < 4; ++i) reversed[i] = shape[3 - i];
    for (const ClipCorner* s : {static_cast<const ClipCorner*>(shape), static_cast<const ClipCorner*>(reversed)}) {
        ClipPolygon p;
        const int n = clipToConvex(p, square(p, 0, 0, 10, 10), s, 4);
        EXPECT_FLOAT_EQ(area(p, n), 25.f);
    }
    ClipPolygon p;
    const float rect[4] = {5, 5, 10, 10};
    EXPECT_FLOAT_EQ(area(p, clipToRect(p, square(p, 0, 0, 10, 10), rect)), 25.f);
    const float apart[4] = {20, 20, 5, 5};
    EXPECT_EQ(clipToRect(p, square(p, 0, 0, 10, 10), apart), 0);
}

TEST(ClipGeometryTest, MarkedTexelsHullHoldsADiscAndHugsIt) {
    // A disc of radius 10 in a 32 x 32 mask, centred at (16, 16).
    const int w = 32;
    TexelMask mask(w, w);
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < w; ++x)
            if (std::hypot(x + 0.5f - 16.f, y + 0.5f - 16.f) < 10.f) mask.mark(x, y);
    const int whole[4] = {0, 0, w, w};
    ClipPolygon hull;
    const int n = markedTexels(mask, whole, 0.f, hull);
    ASSERT_GE(n, 6);  // the diagonal axes cut the box's corners
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < w; ++x)
            if (mask.at(x, y)) {
                ASSERT_TRUE(inside(hull, n, x + 0.5f, y + 0.5f)) << x << "," << y;
            }
    // Tighter than the disc's box, looser than the disc.
    EXPECT_LT(area(hull, n), 20.f * 20.f);
    EXPECT_GT(area(hull, n), 3.1416f * 100.f);
    EXPECT_TRUE(keepsOffBorder(hull, n, whole));
    // Seen through a window that cuts the disc, the hull reaches the window's border.
    const int cutWindow[4] = {0, 0, 16, 32};
    const int m = markedTexels(mask, cutWindow, 0.f, hull);
    EXPECT_FALSE(keepsOffBorder(hull, m, cutWindow));
    // Nothing marked: no corners.
    const int corner[4] = {0, 0, 3, 3};
    EXPECT_EQ(markedTexels(mask, corner, 0.5f, hull), 0);
}

TEST(ClipGeometryTest, FootprintsOfNeighbouringHexagonsPassWhereTheirBoxesMeet) {
    // Two pointed-top hexagons of radius 10 (as the board's cells), one beside the other
    // along the 60 degree axis with a gap: their boxes overlap, their footprints do not.
    auto hexagon = [](float cx, float cy) {
        Footprint f = Footprint::empty();
        for (int k = 0; k < 6; ++k)
            {
            const float angle = (30.f + 60.f * k) * 3.14159265f / 180.f;
            f.add(cx + 10.f * std::cos(angle), cy + 10.f * std::sin(angle));
        }
        return f;
    };
    const float d = 19.f;  // centres 19 apart, each 8.66 from centre to edge: 1.7 apart
    const Footprint a = hexagon(0, 0), b = hexagon(d * 0.5f, d * 0.8660254f);
    EXPECT_FALSE(a.meets(b));
    const PixelBox boxA{-8.67f, -10, 8.67f, 10};
    const PixelBox boxB{d * 0.5f - 8.67f, d * 0.866f - 10, d * 0.5f + 8.67f, d * 0.866f + 10};
    EXPECT_TRUE(boxA.meets(boxB));
    Footprint grown = a;
    grown.grow(2.f);  // past the gap
    EXPECT_TRUE(grown.meets(b));
    Footprint none = a;
    none.cut(hexagon(100, 100));
    EXPECT_FALSE(none.meets(a));
}

TEST(ClipGeometryTest, TexelsMapToPixelsThroughTheQuadsCorners) {
    // Texels 16..48 of a 64-wide picture on a quad from (100, 200) to (132, 168), y down.
    DrawCommand c = quadWithUv(0.25f, 0.25f, 0.75f, 0.75f);
    const float xy[8] = {100, 200, 132, 200, 132, 168, 100, 168};
    int rect[4];
    texelRect(c, 64, 64, rect);
    EXPECT_EQ(std::vector<int>(rect, rect + 4), (std::vector<int>{16, 16, 48, 48}));
    ClipPolygon p;
    p[0] = ClipCorner{16, 48, 0, 0, Color4B()};  // bottom-left texel corner (v grows downwards)
    p[1] = ClipCorner{32, 32, 0, 0, Color4B()};  // the middle
    ASSERT_TRUE(texelsToPixels(c, xy, 64, 64, p, 2));
    EXPECT_NEAR(p[0].x, 100.f, 1e-4f);
    EXPECT_NEAR(p[0].y, 200.f, 1e-4f);
    EXPECT_NEAR(p[1].x, 116.f, 1e-4f);
    EXPECT_NEAR(p[1].y, 184.f, 1e-4f);
    // A quad showing one texel line has no inverse.
    EXPECT_FALSE(texelsToPixels(quadWithUv(0.25f, 0.5f, 0.75f, 0.5f), xy, 64, 64, p, 1));
}

TEST(ClipGeometryTest, RectangleStencilsBecomeThePixelsTheirCentresFallIn) {
    struct Case {
        const char* what;
        float xy[8];
        int clip[4];
        bool rectangle;
        int rect[4];
    };
    const Case cases[] = {
        {"on pixel edges", {10, 30, 40, 30, 40, 20, 10, 20}, {0, 0, 0, 0}, true, {10, 20, 30, 10}},
        {"edges through centres count the centre below and right",
         {10.5f, 30.5f, 40.5f, 30.5f, 40.5f, 20.5f, 10.5f, 20.5f}, {0, 0, 0, 0}, true, {10, 20, 30, 10}},
        {"edges short of a centre", {10.6f, 29.4f, 39.4f, 29.4f, 39.4f, 20.6f, 10.6f, 20.6f}, {0, 0, 0, 0}, true,
         {11, 21, 28, 8}},
        {"cut to the surface", {-5, 130, 40, 130, 40, 90, -5, 90}, {0, 0, 0, 0}, true, {0, 90, 40, 10}},
        {"cut to the surface's clip", {10, 30, 40, 30, 40, 20, 10, 20}, {20, 0, 5, 100}, true, {20, 20, 5, 10}},
        {"outside the clip: empty", {10, 30, 40, 30, 40, 20, 10, 20}, {60, 0, 5, 100}, true, {60, 20, 0, 10}},
        {"turned", {10, 30, 40, 31, 40, 20, 10, 20}, {0, 0, 0, 0}, false, {}},
        {"flat", {10, 30, 40, 30, 40, 30, 10, 30}, {0, 0, 0, 0}, false, {}},
    };
    for (const Case& c : cases) {
        int rect[4] = {-1, -1, -1, -1};
        ASSERT_EQ(rectanglePixels(c.xy, 100, 100, c.clip, rect), c.rectangle) << c.what;
        if (c.rectangle) {
            EXPECT_EQ(std::vector<int>(rect, rect + 4), std::vector<int>(c.rect, c.rect + 4)) << c.what;
        }
    }
}
