/*
 * Collects a frame's draw commands in call order and, at endFrame, makes them one list ordered by
 * global z. While every z is 0 the commands are only appended and group bounds noted; the first
 * non-zero z makes startOrdering rebuild the entries that sorting needs, and later commands add
 * their own. Entries refer to commands by index, and a group is a single entry in its parent, so
 * it moves as a whole. The order of calls is beginFrame, the adding calls, endFrame, then
 * getCommands.
 */
#include "engine/Renderer.h"

#include <algorithm>

namespace engine {

void Renderer::beginFrame() {
    _direct = false;
    _ordered = false;
    _commands.clear();
    if (_groups.empty()) _groups.emplace_back();
    for (size_t i = 0; i < _groupsUsed && i < _groups.size(); ++i) _groups[i].clear();
    _groups[0].clear();
    // Index 0 is the frame's own list, so the first group opened gets index 1. Lists from earlier
    // frames stay allocated and are used again.
    _groupsUsed = 1;
    _groupStack.clear();
    _pendingGroups.clear();
    _pendingDepth = 0;
    _seq = 0;
    _globalZ = 0.f;
}

void Renderer::reserve(size_t commands) {
    _commands.reserve(commands);
    _output.reserve(commands);
    if (_groups.empty()) _groups.emplace_back();
    _groups[0].reserve(commands);
    // Groups (clips) are few, and nest shallowly.
    _pendingGroups.reserve(commands / 4);
    _groupStack.reserve(16);
}

void Renderer::addEntry(const Entry& e) {
    // The innermost open group takes the entry; outside any group it goes to the frame's list.
    int g = _groupStack.empty() ? 0 : _groupStack.back();
    _groups[static_cast<size_t>(g)].push_back(e);
}

void Renderer::addCommand(const DrawCommand& command) { emplaceCommand(command.type) = command; }

DrawCommand& Renderer::emplaceCommand(CommandType type) {
    if (_groups.empty()) beginFrame();
    // Must come before the append: startOrdering enters every command already in _commands at z 0,
    // so the new one would be entered twice, once with the wrong z.
    if (!_ordered && _globalZ != 0.f) startOrdering();
    // The reference holds only until the next append, which may move the buffer.
    DrawCommand& c = _commands.emplace_back();
    c.type = type;
    if (_ordered)
        addEntry({_globalZ, _seq++, static_cast<int32_t>(_commands.size() - 1), -1, type != CommandType::Quad});
    return c;
}

void Renderer::startOrdering() {
    _ordered = true;
    // Everything so far was at global z 0: replay it, with the groups opened and closed
    // where they were, as if ordering had been kept from the start.
    size_t next = 0;
    // Runs one step past the last command, to replay groups opened or closed after it. For a quad,
    // a group around a second quad, then a quad at z 1, the notes are open at 1 and close at 2:
    // the frame's list gets command 0 and the group's marker, the group gets command 1, and the
    // close at step 2 puts the new quad back in the frame's list.
    for (size_t i = 0; i <= _commands.size(); ++i) {
        for (; next < _pendingGroups.size() && _pendingGroups[next].at == i; ++next) {
            if (_pendingGroups[next].open)
                openGroup(0.f);
            else if (!_groupStack.empty())
                _groupStack.pop_back();
        }
        if (i < _commands.size())
            addEntry({0.f, _seq++, static_cast<int32_t>(i), -1, _commands[i].type != CommandType::Quad});
    }
    _pendingGroups.clear();
    _pendingDepth = 0;
}

void Renderer::openGroup(float z) {
    int id = static_cast<int>(_groupsUsed++);
    if (_groups.size() < _groupsUsed) _groups.emplace_back();
    _groups[static_cast<size_t>(id)].clear();
    // The marker goes in before the group is pushed, so that it lands in the parent. The other way
    // round the group would contain itself and flatten would never end.
    addEntry({z, _seq++, -1, id, false});
    _groupStack.push_back(id);
}

// The transform is applied to the corners here, so the command carries finished positions and no
// transform.
void Renderer::addQuad(const AffineTransform& t, const Rect& rect, Texture* texture,
                       const Rect& uv, const Color4B& color, BlendMode blend) {
    const float x0 = rect.getMinX(), x1 = rect.getMaxX(), y0 = rect.getMinY(), y1 = rect.getMaxY();
    const float u0 = uv.getMinX(), u1 = uv.getMaxX(), v0 = uv.getMinY(), v1 = uv.getMaxY();
    // uv rows run top-down, positions bottom-up.
    const Vertex corners[4] = {{t.apply({x0, y0}), {u0, v1}, color},
                               {t.apply({x1, y0}), {u1, v1}, color},
                               {t.apply({x1, y1}), {u1, v0}, color},
                               {t.apply({x0, y1}), {u0, v0}, color}};
    addQuad(corners, texture, blend);
}

void Renderer::addQuad(const Vertex (&corners)[4], Texture* texture, BlendMode blend) {
    if (_groups.empty()) beginFrame();
    if (!_ordered && _globalZ != 0.f) startOrdering();
    _commands.emplace_back(texture, blend, corners);
    // This overload adds nothing but quads, so the entry is never a barrier.
    if (_ordered) addEntry({_globalZ, _seq++, static_cast<int32_t>(_commands.size() - 1), -1, false});
}

void Renderer::addColorQuad(const AffineTransform& t, const Rect& rect, const Color4B& color,
                            BlendMode blend) {
    addQuad(t, rect, nullptr, Rect(0.f, 0.f, 1.f, 1.f), color, blend);
}

void Renderer::pushGroup() {
    if (_groups.empty()) beginFrame();
    if (!_ordered && _globalZ != 0.f) startOrdering();
    if (!_ordered) {
        // While every global z is 0 nothing moves: only note where the group starts.
        _pendingGroups.push_back({static_cast<uint32_t>(_commands.size()), true});
        ++_pendingDepth;
        return;
    }
    openGroup(_globalZ);
}

void Renderer::popGroup() {
    if (!_ordered) {
        // A popGroup with no group open is ignored, here and in the ordered case below, so an
        // extra call does no harm to the noted pairs.
        if (_pendingDepth == 0) return;
        _pendingGroups.push_back({static_cast<uint32_t>(_commands.size()), false});
        --_pendingDepth;
        return;
    }
    if (!_groupStack.empty()) _groupStack.pop_back();
}

// Like the other clip and target calls, this goes through addCommand with a type other than Quad,
// which is what makes its entry a barrier.
void Renderer::beginClip(bool inverted, float alphaThreshold) {
    DrawCommand c;
    c.type = CommandType::ClipBegin;
    c.inverted = inverted;
    c.alphaThreshold = alphaThreshold;
    addCommand(c);
}

void Renderer::endStencil() {
    DrawCommand c;
    c.type = CommandType::ClipContent;
    addCommand(c);
}

void Renderer::endClip() {
    DrawCommand c;
    c.type = CommandType::ClipEnd;
    addCommand(c);
}

void Renderer::beginRenderTarget(Texture* target, bool clear, const Color4B& clearColor) {
    DrawCommand c;
    c.type = CommandType::TargetBegin;
    c.texture = target;
    c.clear = clear;
    c.clearColor = clearColor;
    addCommand(c);
}

void Renderer::endRenderTarget() {
    DrawCommand c;
    c.type = CommandType::TargetEnd;
    addCommand(c);
}

void Renderer::endFrame() {
    _output.clear();
    _groupStack.clear();
    _direct = false;
    if (_groups.empty()) return;
    if (!_ordered) {
        _direct = true;  // the common frame: every global z was 0, nothing moves
        return;
    }
    // Every group's content was added between its marker and the next entry of its
    // parent, so when no group needs reordering the flattened list is the commands in
    // the order they came: hand those out instead of copying them.
    auto byZ = [](const Entry& a, const Entry& b) { return a.z < b.z; };
    bool sorted = true;
    // Barriers are compared by z too, so this test can fail where no command has to move, as for z
    // 1, a barrier, z 0. flatten then gives the same order, at the cost of a copy.
    for (size_t g = 0; g < _groupsUsed && sorted; ++g)
        sorted = std::is_sorted(_groups[g].begin(), _groups[g].end(), byZ);
    if (sorted) {
        _direct = true;
        return;
    }
    flatten(0);
}

void Renderer::flatten(int group) {
    // The reference stays valid through the recursion because flatten adds no lists to _groups.
    std::vector<Entry>& q = _groups[static_cast<size_t>(group)];
    auto byZ = [](const Entry& a, const Entry& b) { return a.z < b.z; };
    // std::sort does not keep equal elements in order, so seq has to decide between equal z.
    auto byZThenSeq = [](const Entry& a, const Entry& b) {
        return a.z < b.z || (a.z == b.z && a.seq < b.seq);
    };
    // Order by global z within each run between barriers; seq keeps tree order on ties.
    size_t start = 0;
    // The step at q.size() closes the last run, which has no barrier after it. A barrier is in
    // neither run: z 0, 2, 1, barrier, 0 becomes 0, 1, 2, barrier, 0.
    for (size_t i = 0; i <= q.size(); ++i) {
        if (i == q.size() || q[i].barrier) {
            auto b = q.begin() + static_cast<std::ptrdiff_t>(start);
            auto e = q.begin() + static_cast<std::ptrdiff_t>(i);
            if (!std::is_sorted(b, e, byZ)) std::sort(b, e, byZThenSeq);
            start = i + 1;
        }
    }
    for (const Entry& e : q) {
        if (e.command >= 0)
            _output.push_back(_commands[static_cast<size_t>(e.command)]);
        else
            flatten(e.group);
    }
}

}  // namespace engine
