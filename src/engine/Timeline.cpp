/*
 * Plays key-framed tracks on a node tree. Starting binds tracks to nodes by name; step then
 * advances a time in seconds, and apply turns that time into a frame position and writes the track
 * values to the bound nodes. playFrom and pauseAt set the same time directly, so they also work
 * before a target exists: apply does nothing until binding is done, and the start shows the chosen
 * frame.
 */
#include "engine/Timeline.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

namespace engine {

namespace {

// Float steps of 1/60 s sum a hair short of a frame boundary; this much still counts.
constexpr double kFrameEpsilon = 1e-3;

}  // namespace

// The curves run from 0 to 1. At t = 0.25, In gives 0.0625, Out 0.4375 and InOut 0.125; the two
// halves of InOut meet at 0.5.
float applyTimelineEase(TimelineEase ease, float t) {
    switch (ease) {
        case TimelineEase::In: return t * t;
        case TimelineEase::Out: return 1.f - (1.f - t) * (1.f - t);
        case TimelineEase::InOut: return t < 0.5f ? 2.f * t * t : 1.f - 2.f * (1.f - t) * (1.f - t);
        case TimelineEase::Linear: break;
    }
    return t;
}

Timeline* Timeline::create(float fps, int duration, std::vector<TimelineTrack> tracks,
                                       std::vector<TimelineLabel> labels) {
    return autoreleaseIfInit(new (std::nothrow) Timeline(), &Timeline::init, fps, duration, std::move(tracks),
                             std::move(labels));
}

Timeline::~Timeline() = default;

bool Timeline::init(float fps, int duration, std::vector<TimelineTrack> tracks,
                          std::vector<TimelineLabel> labels) {
    // Written as a negated comparison so that a NaN rate is refused too.
    if (!(fps > 0.f) || !std::isfinite(fps) || duration < 0) return false;
    // apply reads a key of every bound track without checking, so an empty track is refused here.
    for (const TimelineTrack& t : tracks)
        if (t.keys.empty()) return false;
    _fps = fps;
    _duration = duration;
    _tracks = std::move(tracks);
    _labels = std::move(labels);
    _end = duration;
    return true;
}

// Copies the animation data only; the clone starts idle at frame 0, without the play range, loop
// flag or callback.
Timeline* Timeline::clone() const { return create(_fps, _duration, _tracks, _labels); }

int Timeline::clampFrame(int f) const { return std::clamp(f, 0, _duration); }

void Timeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    bind();
    // Without an earlier playFrom or pauseAt the nodes keep the look they already have.
    if (_positioned) apply();
}

void Timeline::stop() {
    _bound.clear();
    Action::stop();
}

void Timeline::bind() {
    _bound.assign(_tracks.size(), RefPtr<Node>());
    if (!_target) return;
    // First node of each name, parents before children.
    std::unordered_map<std::string, Node*> byName;
    // The list grows while it is walked, which gives breadth-first order; emplace ignores a name
    // already present, so the node nearest the root wins.
    std::vector<Node*> queue{_target};
    for (size_t i = 0; i < queue.size(); ++i) {
        Node* n = queue[i];
        if (!n->getName().empty()) byName.emplace(n->getName(), n);
        for (Node* c : n->getChildren()) queue.push_back(c);
    }
    for (size_t i = 0; i < _tracks.size(); ++i) {
        auto it = byName.find(_tracks[i].target);
        if (it != byName.end()) _bound[i] = it->second;
    }
}

void Timeline::playFrom(int start, bool loop) { playFrom(start, _duration, loop); }

void Timeline::playFrom(int start, int end, bool loop) {
    _start = clampFrame(start);
    // An end before the start becomes the start, so the range is never negative.
    _end = std::max(_start, clampFrame(end));
    _loop = loop;
    _time = _start / static_cast<double>(_fps);
    _playing = true;
    _positioned = true;
    apply();
}

void Timeline::pauseAt(int frame) {
    _time = clampFrame(frame) / static_cast<double>(_fps);
    _playing = false;
    _positioned = true;
    apply();
}

bool Timeline::play(const std::string& label, bool loop) {
    for (const TimelineLabel& l : _labels) {
        if (l.name != label) continue;
        playFrom(l.start, l.end, loop);
        return true;
    }
    return false;
}

// The small allowance makes a position of 11.9995 count as frame 12 instead of 11.
int Timeline::getCurrentFrame() const {
    const double pos = _time * _fps + kFrameEpsilon;
    return std::clamp(static_cast<int>(std::floor(pos)), 0, _duration);
}

void Timeline::step(float dt) {
    if (!_playing || !_target) return;
    const double fps = _fps;
    double pos = (_time + dt) * fps;
    if (pos + kFrameEpsilon < _end) {
        _time = pos / fps;
        apply();
        return;
    }
    if (!_loop) {
        // Set exactly to the end so that the overshoot of the last step does not show.
        _time = _end / fps;
        _playing = false;
    } else {
        const double span = _end - _start;
        // With range 5 to 15 and pos 27, over is 12 and the remainder 2, so play goes on at frame
        // 7. Several wraps in one long step still lead to a single callback.
        const double over = std::max(0.0, pos - _end);
        pos = span > 0.0 ? _start + std::fmod(over, span) : _start;
        // A remainder just short of the end would count as the end again in the next step, so it
        // becomes the start.
        if (pos + kFrameEpsilon >= _end) pos = _start;
        _time = pos / fps;
    }
    // The nodes are updated before the callback runs, as it may restart or stop this timeline.
    apply();
    reachedEnd();
}

void Timeline::reachedEnd() {
    if (!_lastFrame) return;
    // The callback may drop this timeline or replace the function it is running.
    RefPtr<Timeline> keep(this);
    std::function<void()> fn = _lastFrame;
    fn();
}

void Timeline::apply() {
    // The sizes differ before binding and after stop, when there are no nodes to write to.
    if (!_target || _bound.size() != _tracks.size()) return;
    const double pos = _time * _fps;
    for (size_t i = 0; i < _tracks.size(); ++i) {
        Node* node = _bound[i].get();
        if (!node) continue;
        const TimelineTrack& track = _tracks[i];
        const std::vector<TimelineKey>& keys = track.keys;
        // The last key at or before pos (the first key before it begins).
        auto after = std::upper_bound(keys.begin(), keys.end(), pos + kFrameEpsilon,
                                      [](double p, const TimelineKey& k) { return p < k.frame; });
        const size_t k = after == keys.begin() ? 0 : static_cast<size_t>(after - keys.begin()) - 1;
        const TimelineKey& a = keys[k];
        float x = a.x, y = a.y;
        // Before the first key and after the last one, the nearest key's value holds. Visible and
        // Frame never blend.
        if (after != keys.begin() && after != keys.end() && track.property != TimelineProperty::Visible &&
            track.property != TimelineProperty::Frame) {
            const TimelineKey& b = *after;
            // The easing belongs to the later key. From x = 0 at frame 0 to x = 100 at frame 10,
            // position 5 gives 50 with Linear and 25 with In. The clamp matters because the
            // allowance can select key a slightly before its frame, which would make the fraction
            // negative.
            const float t = applyTimelineEase(
                b.ease, static_cast<float>(std::clamp((pos - a.frame) / (b.frame - a.frame), 0.0, 1.0)));
            x = a.x + (b.x - a.x) * t;
            y = a.y + (b.y - a.y) * t;
        }
        switch (track.property) {
            case TimelineProperty::Position: node->setPosition(x, y); break;
            case TimelineProperty::Scale: node->setScale(x, y); break;
            case TimelineProperty::Rotation: node->setRotation(x); break;
            case TimelineProperty::Opacity:
                // Clamped before rounding, as a value outside 0 to 255 would not fit the byte.
                node->setOpacity(static_cast<uint8_t>(std::lround(std::clamp(x, 0.f, 255.f))));
                break;
            case TimelineProperty::Visible: node->setVisible(x >= 0.5f); break;
            case TimelineProperty::Frame:
                if (auto* sprite = dynamic_cast<Sprite*>(node)) {
                    SpriteFrame* frame = SpriteFrameCache::getInstance()->findFrame(a.text);
                    // Missing art shows nothing rather than the previous picture.
                    sprite->setFrame(frame);
                }
                break;
        }
    }
}

}  // namespace engine
