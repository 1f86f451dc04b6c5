#pragma once
// Where two frames drawn from two draw lists can differ. A back end that keeps its last
// frame redraws only those parts when the next list has the same commands in the same
// order and only some quads moved, turned or changed colour: every pixel outside the
// old and new places of those quads (cut to the stencils of the clips that show them)
// goes through the same passes as before.

#include <array>
#include <vector>

#include "engine/Renderer.h"

namespace engine {

using PixelRect = std::array<int, 4>;  // x, y, w, h

// Points map to pixels of a width x height frame as (x * scaleX, height - y * scaleY).
// Fills `rects` with at most maxRects rectangles apart from each other (none when the
// frames are the same) and returns true when the lists differ in their quads' corners,
// uv, colours, textures or blend alone; false when the whole frame must be drawn: a
// command added, removed or of another kind, a clip's settings changed, or a render
// target (whose picture may change while the quads showing it do not).
bool frameDamage(const std::vector<DrawCommand>& before, const std::vector<DrawCommand>& now, float scaleX,
                 float scaleY, int width, int height, size_t maxRects, std::vector<PixelRect>& rects);

// The smallest rectangle holding all of them (w == 0 when there are none).
PixelRect enclosing(const std::vector<PixelRect>& rects);

}  // namespace engine
