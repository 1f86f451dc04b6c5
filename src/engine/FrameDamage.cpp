#include "engine/FrameDamage.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool sameQuad(const DrawCommand& a, const DrawCommand& b) {
    if (a.texture != b.texture || a.blend != b.blend) return false;
    for (int i = 0; i < 4; ++i) {
        const Vertex &p = a.vertices[i], &q = b.vertices[i];
        if (!(p.position == q.position) || !(p.uv == q.uv) || p.color != q.color) return false;
    }
    return true;
}

// As x0, y0, x1, y1 while merging.
using Span = std::array<int, 4>;

template <class T>
std::vector<T> withRoom(size_t n) {
    std::vector<T> room;
    room.reserve(n);
    return room;
}

Span join(const Span& a, const Span& b) {
    return {std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[2], b[2]), std::max(a[3], b[3])};
}

bool meet(const Span& a, const Span& b) { return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3]; }

long long area(const Span& s) { return static_cast<long long>(s[2] - s[0]) * (s[3] - s[1]); }

}  // namespace

bool frameDamage(const std::vector<DrawCommand>& before, const std::vector<DrawCommand>& now, float scaleX,
                 float scaleY, int width, int height, size_t maxRects, std::vector<PixelRect>& rects) {
    rects.clear();
    if (before.size() != now.size()) return false;
    // Room kept from frame to frame (each drawing thread its own), and made ahead for the
    // changed quads of a busy frame: comparing allocates nothing.
    static thread_local std::vector<Span> spans = withRoom<Span>(512);
    spans.clear();
    // What a quad can change is cut to the stencils of the clips it is shown in (not the
    // inverted ones'), old and new places alike: a turning light inside a tile's mask
    // changes the tile alone.
    struct Box {
        float x0, y0, x1, y1;
    };
    auto around = [&](const DrawCommand& c, Box& b) {
        for (const Vertex& v : c.vertices) {
            const float x = v.position.x * scaleX, y = height - v.position.y * scaleY;
            b.x0 = std::min(b.x0, x);
            b.x1 = std::max(b.x1, x);
            b.y0 = std::min(b.y0, y);
            b.y1 = std::max(b.y1, y);
        }
    };
    static thread_local std::vector<Box> cuts = withRoom<Box>(16);  // clips nest a few deep
    cuts.assign(1, Box{-1e30f, -1e30f, 1e30f, 1e30f});
    static thread_local std::vector<size_t> groupStarts = withRoom<size_t>(16);  // each open group's ClipBegin
    groupStarts.clear();
    auto add = [&](const DrawCommand& a, const DrawCommand& b) {
        Box q{1e30f, 1e30f, -1e30f, -1e30f};
        around(a, q);
        around(b, q);
        const Box& cut = cuts.back();
        const float x0 = std::max(q.x0, cut.x0), y0 = std::max(q.y0, cut.y0);
        const float x1 = std::min(q.x1, cut.x1), y1 = std::min(q.y1, cut.y1);
        if (!(x0 <= x1 && y0 <= y1)) return;
        // Filtering reaches a texel beyond a quad's edge; rasterising, the pixels it touches.
        const Span s{std::max(0, static_cast<int>(std::floor(x0)) - 2), std::max(0, static_cast<int>(std::floor(y0)) - 2),
                     std::min(width, static_cast<int>(std::ceil(x1)) + 2),
                     std::min(height, static_cast<int>(std::ceil(y1)) + 2)};
        if (s[2] > s[0] && s[3] > s[1]) spans.push_back(s);  // else all off the frame
    };
    for (size_t i = 0; i < now.size(); ++i) {
        const DrawCommand &a = before[i], &b = now[i];
        if (a.type != b.type) return false;
        switch (b.type) {
            case CommandType::Quad:
                if (!sameQuad(a, b)) add(a, b);
                break;
            case CommandType::ClipBegin:
                if (a.inverted != b.inverted || a.alphaThreshold != b.alphaThreshold) return false;
                cuts.push_back(cuts.back());  // the stencil's own quads: cut as the clip is
                groupStarts.push_back(i);
                break;
            case CommandType::ClipContent: {
                if (groupStarts.empty() || now[groupStarts.back()].inverted) break;
                // The stencil's quads, old and new (only a stencil of plain quads cuts).
                Box stencil{1e30f, 1e30f, -1e30f, -1e30f};
                bool plain = true;
                for (size_t k = groupStarts.back() + 1; k < i && plain; ++k) {
                    plain = now[k].type == CommandType::Quad && before[k].type == CommandType::Quad;
                    around(before[k], stencil);
                    around(now[k], stencil);
                }
                if (!plain) break;
                Box& cut = cuts.back();
                cut = Box{std::max(cut.x0, stencil.x0), std::max(cut.y0, stencil.y0), std::min(cut.x1, stencil.x1),
                          std::min(cut.y1, stencil.y1)};
                break;
            }
            case CommandType::ClipEnd:
                if (cuts.size() > 1) cuts.pop_back();
                if (!groupStarts.empty()) groupStarts.pop_back();
                break;
            case CommandType::TargetBegin:
            case CommandType::TargetEnd: return false;
        }
    }
    // Overlapping parts become one; then, while there are too many, the two whose
    // enclosing rectangle adds the least area.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < spans.size() && !merged; ++i)
            for (size_t j = i + 1; j < spans.size() && !merged; ++j)
                if (meet(spans[i], spans[j])) {
                    spans[i] = join(spans[i], spans[j]);
                    spans.erase(spans.begin() + static_cast<long>(j));
                    merged = true;
                }
        if (!merged && spans.size() > std::max<size_t>(1, maxRects)) {
            size_t bi = 0, bj = 1;
            long long best = -1;
            for (size_t i = 0; i < spans.size(); ++i)
                for (size_t j = i + 1; j < spans.size(); ++j) {
                    const long long grows = area(join(spans[i], spans[j])) - area(spans[i]) - area(spans[j]);
                    if (best < 0 || grows < best) best = grows, bi = i, bj = j;
                }
            spans[bi] = join(spans[bi], spans[bj]);
            spans.erase(spans.begin() + static_cast<long>(bj));
            merged = true;
        }
    }
    for (const Span& s : spans) rects.push_back({s[0], s[1], s[2] - s[0], s[3] - s[1]});
    return true;
}

PixelRect enclosing(const std::vector<PixelRect>& rects) {
    if (rects.empty()) return {0, 0, 0, 0};
    Span s{rects[0][0], rects[0][1], rects[0][0] + rects[0][2], rects[0][1] + rects[0][3]};
    for (const PixelRect& r : rects) s = join(s, {r[0], r[1], r[0] + r[2], r[1] + r[3]});
    return {s[0], s[1], s[2] - s[0], s[3] - s[1]};
}

}  // namespace engine
