/*
 * Answers where quads and texel outlines lie and cuts polygons to shape. PixelBox and Footprint
 * are cheap bounds for overlap tests, the second with two slanted axes besides x and y. The
 * polygon functions work in place on a ClipPolygon and return its new corner count, which the
 * caller must carry on to the next call; 0 means nothing is left. All cutting comes down to
 * clipHalfPlane. Outlines from markedTexels are in texels, and texelsToPixels moves such corners
 * onto the drawn quad.
 */
#include "engine/ClipGeometry.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The footprint's axes: x, y, and the directions at 60 and 120 degrees.
constexpr float kAxisX[4] = {1.f, 0.f, 0.5f, -0.5f};
// All four axes have length 1, so extents along them are true distances. The point (2, 0) projects
// to 2, 0, 1 and -1.
constexpr float kAxisY[4] = {0.f, 1.f, 0.8660254f, 0.8660254f};

// Touching counts: a pixel centre on a shared edge may belong to either.
constexpr float kTouch = 0.01f;

uint8_t lerp8(uint8_t a, uint8_t b, float t) { return static_cast<uint8_t>(std::lround(a + (b - a) * t)); }

}  // namespace

// Spans 0..10 and 10..20 meet, while 0..10 and 10.02..20 do not.
bool PixelBox::meets(const PixelBox& o) const {
    return x0 < o.x1 + kTouch && o.x0 < x1 + kTouch && y0 < o.y1 + kTouch && o.y0 < y1 + kTouch;
}

PixelBox PixelBox::around(const float (&xy)[8]) {
    PixelBox b{xy[0], xy[1], xy[0], xy[1]};
    for (int k = 2; k < 8; k += 2) {
        b.x0 = std::min(b.x0, xy[k]);
        b.x1 = std::max(b.x1, xy[k]);
        b.y0 = std::min(b.y0, xy[k + 1]);
        b.y1 = std::max(b.y1, xy[k + 1]);
    }
    return b;
}

// Boxes that lie apart give an inverted result: spans 0..4 and 6..9 become 6..4.
PixelBox PixelBox::cut(const PixelBox& o) const {
    return PixelBox{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

// The result also covers any gap between the two: 0..4 and 6..9 become 0..9.
PixelBox PixelBox::join(const PixelBox& o) const {
    return PixelBox{std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

// Inverted intervals, so the first point added sets both ends, and an empty footprint meets
// nothing.
Footprint Footprint::empty() {
    Footprint f;
    for (int k = 0; k < 4; ++k) {
        f.lo[k] = 1e30f;
        f.hi[k] = -1e30f;
    }
    return f;
}

void Footprint::add(float x, float y) {
    for (int k = 0; k < 4; ++k) {
        float p = kAxisX[k] * x + kAxisY[k] * y;
        lo[k] = std::min(lo[k], p);
        hi[k] = std::max(hi[k], p);
    }
}

void Footprint::add(const Footprint& o) {
    for (int k = 0; k < 4; ++k) {
        lo[k] = std::min(lo[k], o.lo[k]);
        hi[k] = std::max(hi[k], o.hi[k]);
    }
}

void Footprint::grow(float by) {
    for (int k = 0; k < 4; ++k) {
        lo[k] -= by;
        hi[k] += by;
    }
}

// Intersects axis by axis, so the intervals may stay wider than the area really shared, and turn
// inverted when there is none.
void Footprint::cut(const Footprint& o) {
    for (int k = 0; k < 4; ++k) {
        lo[k] = std::max(lo[k], o.lo[k]);
        hi[k] = std::min(hi[k], o.hi[k]);
    }
}

// One axis that separates the two settles it. True only means that they may touch, since shapes
// can be apart along a direction not tested here.
bool Footprint::meets(const Footprint& o) const {
    for (int k = 0; k < 4; ++k)
        if (!(lo[k] < o.hi[k] + kTouch && o.lo[k] < hi[k] + kTouch)) return false;
    return true;
}

// Keeps the part where nx*x + ny*y <= d, walking the edges and adding a corner wherever one
// crosses the line. A corner exactly on the line counts as inside and can come out twice.
int clipHalfPlane(ClipPolygon& poly, int count, float nx, float ny, float d) {
    ClipPolygon in;
    // poly is rewritten while the edges are read, so they are read from a copy.
    std::copy(poly, poly + count, in);
    int out = 0;
    for (int i = 0; i < count && out < kMaxClipCorners; ++i) {
        const ClipCorner& a = in[i];
        const ClipCorner& b = in[(i + 1) % count];
        float da = nx * a.x + ny * a.y - d, db = nx * b.x + ny * b.y - d;
        if (da <= 0) poly[out++] = a;
        if ((da <= 0) != (db <= 0) && out < kMaxClipCorners) {
            // The ends lie on different sides, so the divisor is never 0. With da = -1 and db = 3,
            // t is 0.25, and position, uv and colour are all taken at that point.
            float t = da / (da - db);
            poly[out++] = ClipCorner{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.u + (b.u - a.u) * t,
                                     a.v + (b.v - a.v) * t,
                                     Color4B(lerp8(a.color.r, b.color.r, t), lerp8(a.color.g, b.color.g, t),
                                             lerp8(a.color.b, b.color.b, t), lerp8(a.color.a, b.color.a, t))};
        }
    }
    return out;
}

// Cuts by each edge of `shape` in turn, which is right only for a convex shape; either winding
// will do.
int clipToConvex(ClipPolygon& poly, int count, const ClipCorner* shape, int shapeCount) {
    float area = 0;
    for (int i = 0; i < shapeCount; ++i) {
        const ClipCorner &a = shape[i], &b = shape[(i + 1) % shapeCount];
        area += a.x * b.y - b.x * a.y;
    }
    // The sum is twice the signed area; its sign turns the normals outward for a clockwise shape
    // too. Their length doesn't matter, as clipHalfPlane uses only signs and ratios.
    float sign = area >= 0 ? 1.f : -1.f;
    for (int i = 0; i < shapeCount && count > 0; ++i) {
        const ClipCorner &a = shape[i], &b = shape[(i + 1) % shapeCount];
        // Inside lies to the left of a->b for a counter-clockwise shape.
        float nx = sign * (b.y - a.y), ny = -sign * (b.x - a.x);
        count = clipHalfPlane(poly, count, nx, ny, nx * a.x + ny * a.y);
    }
    return count;
}

// `rect` is x, y, width, height: {10, 20, 30, 40} keeps x in 10..40 and y in 20..60. Lower bounds
// are passed negated, since x >= 10 is -x <= -10.
int clipToRect(ClipPolygon& poly, int count, const float (&rect)[4]) {
    count = count ? clipHalfPlane(poly, count, -1, 0, -rect[0]) : 0;
    count = count ? clipHalfPlane(poly, count, 1, 0, rect[0] + rect[2]) : 0;
    count = count ? clipHalfPlane(poly, count, 0, -1, -rect[1]) : 0;
    return count ? clipHalfPlane(poly, count, 0, 1, rect[1] + rect[3]) : 0;
}

// Builds a convex outline around the marked texels of `rect` (left, top, right, bottom, the last
// two exclusive), each texel widened by `grow` on every side. Returns 0 and leaves `out` alone
// when none is marked.
int markedTexels(const TexelMask& mask, const int (&rect)[4], float grow, ClipPolygon& out) {
    // A row's outermost marked texels bound it on every axis but y.
    Footprint f = Footprint::empty();
    bool any = false;
    auto square = [&](int x, int y) {
        // A texel covers a whole unit: x = 3 with grow 0.5 spans 2.5 to 4.5.
        const float x0 = x - grow, y0 = y - grow, x1 = x + 1 + grow, y1 = y + 1 + grow;
        f.add(x0, y0);
        f.add(x1, y0);
        f.add(x1, y1);
        f.add(x0, y1);
        any = true;
    };
    for (int y = rect[1]; y < rect[3]; ++y) {
        int left, right;
        if (!mask.rowSpan(y, rect[0], rect[2], left, right)) continue;
        square(left, y);
        if (right != left) square(right, y);
    }
    if (!any) return 0;
    out[0] = ClipCorner{f.lo[0], f.lo[1], 0, 0, Color4B()};
    out[1] = ClipCorner{f.hi[0], f.lo[1], 0, 0, Color4B()};
    out[2] = ClipCorner{f.hi[0], f.hi[1], 0, 0, Color4B()};
    out[3] = ClipCorner{f.lo[0], f.hi[1], 0, 0, Color4B()};
    int n = 4;
    // The box already holds the x and y limits, so only the slanted axes are left to cut by.
    for (int k = 2; k < 4 && n; ++k) {
        n = clipHalfPlane(out, n, kAxisX[k], kAxisY[k], f.hi[k]);
        n = n ? clipHalfPlane(out, n, -kAxisX[k], -kAxisY[k], -f.lo[k]) : 0;
    }
    return n;
}

// Every corner must lie more than half a unit inside: for a rect from 0 to 16, strictly between
// 0.5 and 15.5.
bool keepsOffBorder(const ClipCorner* shape, int corners, const int (&rect)[4]) {
    for (int i = 0; i < corners; ++i) {
        const ClipCorner& p = shape[i];
        if (p.x <= rect[0] + 0.5f || p.y <= rect[1] + 0.5f || p.x >= rect[2] - 0.5f || p.y >= rect[3] - 0.5f)
            return false;
    }
    return true;
}

// Takes the extremes of all the vertices, so mirrored or turned uvs give the same rect. With w =
// 256, u from 0.25 to 0.5 gives 64 to 128; uvs beyond 0..1 end at the texture's edge.
void texelRect(const DrawCommand& c, int w, int h, int (&rect)[4]) {
    float u0 = c.vertices[0].uv.x, u1 = u0, v0 = c.vertices[0].uv.y, v1 = v0;
    for (const Vertex& v : c.vertices) {
        u0 = std::min(u0, v.uv.x);
        u1 = std::max(u1, v.uv.x);
        v0 = std::min(v0, v.uv.y);
        v1 = std::max(v1, v.uv.y);
    }
    rect[0] = std::clamp(static_cast<int>(std::lround(u0 * w)), 0, w);
    rect[1] = std::clamp(static_cast<int>(std::lround(v0 * h)), 0, h);
    rect[2] = std::clamp(static_cast<int>(std::lround(u1 * w)), 0, w);
    rect[3] = std::clamp(static_cast<int>(std::lround(v1 * h)), 0, h);
}

bool texelsToPixels(const DrawCommand& c, const float (&xy)[8], int w, int h, ClipPolygon& poly, int count) {
    // uv -> pixels, affine through three corners.
    const Vertex &c0 = c.vertices[0], &c1 = c.vertices[1], &c3 = c.vertices[3];
    float a = c1.uv.x - c0.uv.x, b = c3.uv.x - c0.uv.x, cc = c1.uv.y - c0.uv.y, d = c3.uv.y - c0.uv.y;
    float det = a * d - b * cc;
    // Corners 0, 1 and 3 span no area in the texture, so the mapping can't be inverted; poly is
    // left as it was.
    if (std::fabs(det) < 1e-12f) return false;
    for (int i = 0; i < count; ++i) {
        float du = poly[i].x / w - c0.uv.x, dv = poly[i].y / h - c0.uv.y;
        // s runs from corner 0 to corner 1 and t from corner 0 to corner 3. With a = d = 0.5, b =
        // cc = 0 and du = 0.25, s is 0.5, halfway along.
        float s = (d * du - b * dv) / det, t = (a * dv - cc * du) / det;
        poly[i].x = xy[0] + (xy[2] - xy[0]) * s + (xy[6] - xy[0]) * t;
        poly[i].y = xy[1] + (xy[3] - xy[1]) * s + (xy[7] - xy[1]) * t;
    }
    return true;
}

// True means that the quad is an upright rectangle, even if `rect` (x, y, width, height) ends up
// without pixels. The comparison is exact, so a slight rotation gives false.
bool rectanglePixels(const float (&xy)[8], int surfaceWidth, int surfaceHeight, const int (&clip)[4],
                     int (&rect)[4]) {
    const PixelBox b = PixelBox::around(xy);
    // Every corner on the box's corners: the quad is the box.
    for (int i = 0; i < 8; i += 2) {
        if (xy[i] != b.x0 && xy[i] != b.x1) return false;
        if (xy[i + 1] != b.y0 && xy[i + 1] != b.y1) return false;
    }
    if (b.isEmpty()) return false;
    // Pixels count whose centre lies inside.
    int px0 = static_cast<int>(std::ceil(b.x0 - 0.5f)), px1 = static_cast<int>(std::ceil(b.x1 - 0.5f));
    // Edges at 1.5 and 3.5 give 1 and 3, so pixels 1 and 2; a neighbour starting at 3.5 begins
    // with pixel 3, without gap or overlap.
    int py0 = static_cast<int>(std::ceil(b.y0 - 0.5f)), py1 = static_cast<int>(std::ceil(b.y1 - 0.5f));
    px0 = std::clamp(px0, 0, surfaceWidth);
    px1 = std::clamp(px1, 0, surfaceWidth);
    py0 = std::clamp(py0, 0, surfaceHeight);
    py1 = std::clamp(py1, 0, surfaceHeight);
    // A clip width of 0 or less means no clipping.
    if (clip[2] > 0) {
        px0 = std::max(px0, clip[0]);
        py0 = std::max(py0, clip[1]);
        px1 = std::min(px1, clip[0] + clip[2]);
        py1 = std::min(py1, clip[1] + clip[3]);
    }
    rect[0] = px0;
    rect[1] = py0;
    // A clip that misses the quad leaves the end before the start; the size is then 0, not
    // negative.
    rect[2] = std::max(0, px1 - px0);
    rect[3] = std::max(0, py1 - py0);
    return true;
}

}  // namespace engine
