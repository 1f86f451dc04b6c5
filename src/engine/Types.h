/*
 * Supplies the arithmetic, comparison and hit testing that geometry and colour code builds on, all
 * held by value with no heap memory. Defaults make a bare declaration usable: points and sizes
 * start at zero, colours at opaque white, transforms at identity. Rect is built from a Vec2 and a
 * Size, and AffineTransform maps Vec2 points, with concat chaining two maps and inverse undoing
 * one.
 */
#pragma once
// Plain value types shared by the whole engine layer: points, sizes, rectangles,
// colours and 2D affine transforms. Angles are degrees, positive clockwise.

#include <cmath>
#include <cstdint>

namespace engine {

struct Vec2 {
    float x = 0.f;
    float y = 0.f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // s must be non-zero for a finite result; nothing is checked here.
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
    // Exact float comparison, no tolerance: two points reached by different arithmetic may differ
    // in the last bit and compare unequal.
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y); }
    float distance(const Vec2& o) const { return (*this - o).length(); }

    static const Vec2 ZERO;
    static const Vec2 ANCHOR_MIDDLE;
    static const Vec2 ANCHOR_BOTTOM_LEFT;
    static const Vec2 ANCHOR_MIDDLE_LEFT;
    static const Vec2 ANCHOR_MIDDLE_RIGHT;
};

// The constants are defined outside the struct because a type is still incomplete within its own
// body. As inline constexpr they are one object across all translation units and are ready before
// any dynamic initialiser runs.
inline constexpr Vec2 Vec2::ZERO{0.f, 0.f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
inline constexpr Vec2 Vec2::ANCHOR_BOTTOM_LEFT{0.f, 0.f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE_LEFT{0.f, 0.5f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE_RIGHT{1.f, 0.5f};

struct Size {
    float width = 0.f;
    float height = 0.f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(const Size& o) const { return !(*this == o); }
    constexpr Size operator*(float s) const { return {width * s, height * s}; }

    static const Size ZERO;
};

inline constexpr Size Size::ZERO{0.f, 0.f};

struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMidX() const { return origin.x + size.width * 0.5f; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    float getMidY() const { return origin.y + size.height * 0.5f; }

    // Edges included, as a touch on the border of a button still hits it.
    bool containsPoint(const Vec2& p) const {
        // Origin (10, 20) with size (30, 40) accepts x from 10 to 40 and y from 20 to 60. A
        // rectangle of size zero still contains its own origin.
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }

    static const Rect ZERO;
};

inline constexpr Rect Rect::ZERO{0.f, 0.f, 0.f, 0.f};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(const Color3B& o) const { return !(*this == o); }

    static const Color3B WHITE;
    static const Color3B BLACK;
};

inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color4B(const Color3B& c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
    constexpr bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Color4B& o) const { return !(*this == o); }

    static const Color4B WHITE;
    static const Color4B BLACK;
};

inline constexpr Color4B Color4B::WHITE{255, 255, 255, 255};
inline constexpr Color4B Color4B::BLACK{0, 0, 0, 255};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    // These defaults form the identity; IDENTITY and the fallback in inverse() both rely on them.
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;

    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this * o: apply o first, then this.
    AffineTransform concat(const AffineTransform& o) const {
        // Order matters. A move by (10, 0) concat a scale by 2 gives a = d = 2, tx = 10, so (1, 1)
        // maps to (12, 2). With the operands swapped tx becomes 20 and the same point maps to (22,
        // 2).
        return {a * o.a + c * o.b,           b * o.a + d * o.b,
                a * o.c + c * o.d,           b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx,    b * o.tx + d * o.ty + ty};
    }
    AffineTransform inverse() const {
        float det = a * d - b * c;
        // A zero determinant means the plane is flattened, as by a scale of 0 on one axis, and
        // cannot be undone. The identity is returned, so points come back unchanged instead of as
        // infinities or NaN.
        if (det == 0.f) return {};
        float id = 1.f / det;
        // The linear part is inverted first and the negated translation is then passed through it.
        // For a = d = 2, tx = 10 the determinant is 4, giving a = d = 0.5 and tx = -5, which takes
        // (12, 2) back to (1, 1).
        return {d * id, -b * id, -c * id, a * id,
                (c * ty - d * tx) * id, (b * tx - a * ty) * id};
    }

    static const AffineTransform IDENTITY;
};

inline constexpr AffineTransform AffineTransform::IDENTITY{};

}  // namespace engine
