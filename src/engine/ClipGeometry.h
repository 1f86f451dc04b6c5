#pragma once
// Plane geometry of clipping on a grid of pixels, for back ends that clip without a
// stencil buffer: convex polygons cut by half-planes and by each other, convex regions
// bounded on four axes, the hull of marked texels, and the pixels an axis-aligned
// rectangle holds. Pixel space: x right, y down, a pixel's centre at +0.5.

#include <cstdint>
#include <vector>

#include "engine/Renderer.h"
#include "engine/TexelMask.h"
#include "engine/Types.h"

namespace engine {

// A polygon corner in pixels, with its texture coordinates and colour.
struct ClipCorner {
    float x, y, u, v;
    Color4B color;
};
constexpr int kMaxClipCorners = 16;
using ClipPolygon = ClipCorner[kMaxClipCorners];

// An axis-aligned box; touching counts as meeting (a pixel centre on a shared edge may
// belong to either).
struct PixelBox {
    float x0, y0, x1, y1;
    bool meets(const PixelBox& o) const;
    // The box around a quad's four corners (x, y pairs).
    static PixelBox around(const float (&xy)[8]);
    PixelBox cut(const PixelBox& o) const;
    PixelBox join(const PixelBox& o) const;
    bool isEmpty() const { return !(x0 < x1 && y0 < y1); }
};

// A convex region bounded on the axes x, y and the directions at 60 and 120 degrees
// (tight around hexagons in any of their six turns). Empty when lo > hi.
struct Footprint {
    float lo[4], hi[4];
    static Footprint empty();
    void add(float x, float y);
    void add(const Footprint& o);
    void grow(float by);
    // Where both hold.
    void cut(const Footprint& o);
    bool meets(const Footprint& o) const;
};

// Keeps the part of a convex polygon where nx*x + ny*y <= d (uv and colour follow
// linearly); returns its new corner count. Each cut adds at most one corner.
int clipHalfPlane(ClipPolygon& poly, int count, float nx, float ny, float d);
// Cuts a convex polygon to a convex shape of either winding.
int clipToConvex(ClipPolygon& poly, int count, const ClipCorner* shape, int shapeCount);
// Cuts a convex polygon to the box x, y, w, h.
int clipToRect(ClipPolygon& poly, int count, const float (&rect)[4]);
// Texels marked in `mask` within the texel rectangle x0, y0, x1, y1 (end excluded), as
// a convex polygon in texel units bounded on the footprint's four axes, each texel grown
// by `grow` on every side; 0 corners when none is.
int markedTexels(const TexelMask& mask, const int (&rect)[4], float grow, ClipPolygon& out);
// True when a shape of marked texels (markedTexels, no growth) keeps off the border of
// its texel rectangle: then it lies inside a quad that shows that rectangle.
bool keepsOffBorder(const ClipCorner* shape, int corners, const int (&rect)[4]);
// The quad's texel rectangle (x0, y0, x1, y1, end excluded) in a w x h picture.
void texelRect(const DrawCommand& quad, int w, int h, int (&rect)[4]);
// Texel units of a w x h picture -> pixels, affine through the quad's corners (`xy` its
// corners in pixels); false when the quad is degenerate.
bool texelsToPixels(const DrawCommand& quad, const float (&xy)[8], int w, int h, ClipPolygon& poly, int count);
// When the quad (corners in pixels) is one whole axis-aligned box, the pixels whose
// centres it holds, as x, y, w, h within the surface's w x h and its clip (when
// clip[2] > 0); false when it is not such a box.
bool rectanglePixels(const float (&xy)[8], int surfaceWidth, int surfaceHeight, const int (&clip)[4],
                     int (&rect)[4]);

}  // namespace engine
