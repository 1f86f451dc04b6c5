#pragma once
// Key-frame animation of a node tree (from a scene file, see SceneFile.h). Run it on
// the tree's root with runAction; tracks find their nodes by name in that subtree
// when it starts. It never finishes by itself: it stays on its node, idle or playing,
// so a timeline paused at a frame can be played again later.
//
// Timing: frame f is reached at f / fps seconds of play; numeric properties move
// continuously between keys, `visible` and `frame` hold until the next key. Playing
// once ends exactly on the end frame's state; a loop wraps from the end back to its
// start frame with the left-over time carried over.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Ref.h"

namespace engine {

enum class TimelineProperty : uint8_t { Position, Scale, Rotation, Opacity, Visible, Frame };
enum class TimelineEase : uint8_t { Linear, In, Out, InOut };

struct TimelineKey {
    int frame = 0;
    // position, scale: x and y; rotation, opacity, visible (0 or 1): x.
    float x = 0.f;
    float y = 0.f;
    std::string text;  // frame: the sprite frame name
    // Easing of the stretch that ends at this key.
    TimelineEase ease = TimelineEase::Linear;
};

struct TimelineTrack {
    std::string target;  // node name
    TimelineProperty property = TimelineProperty::Position;
    std::vector<TimelineKey> keys;  // at least one, frames strictly increasing
};

struct TimelineLabel {
    std::string name;
    int start = 0;
    int end = 0;
};

// Progress t in 0..1 through the easing.
float applyTimelineEase(TimelineEase ease, float t);

class Timeline : public Action {
public:
    // fps > 0, duration >= 0 (frames). nullptr for bad arguments.
    static Timeline* create(float fps, int duration, std::vector<TimelineTrack> tracks,
                                  std::vector<TimelineLabel> labels = {});
    ~Timeline() override;
    Timeline* clone() const override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    bool isIdle() const override { return !_playing; }

    // Shows `start` at once and plays to the last frame (or `end`); with loop, starts
    // again from `start` each time the end is reached. Frames are clamped to 0..duration.
    // Called before the timeline runs on a tree, these show when it starts.
    void playFrom(int start, bool loop);
    void playFrom(int start, int end, bool loop);
    // Shows `frame` and stops there.
    void pauseAt(int frame);
    // Plays a named range of the file; false (nothing changes) for an unknown name.
    bool play(const std::string& label, bool loop);
    // Stop and continue where it is.
    void pause() { _playing = false; }
    void resume() { _playing = true; }

    bool isPlaying() const { return _playing; }
    bool isLooping() const { return _loop; }
    // The frame shown (whole frames: a frame counts once its time is reached).
    int getCurrentFrame() const;
    // The last frame of the file (its length in frames).
    int getDuration() const { return _duration; }
    int getStartFrame() const { return _start; }
    int getEndFrame() const { return _end; }
    float getFps() const { return _fps; }
    const std::vector<TimelineTrack>& getTracks() const { return _tracks; }

    // Called when the end frame is reached: at the end of a single play, and in each
    // step in which a loop wraps. It may replay, stop the timeline or remove the nodes.
    void setLastFrameCallback(const std::function<void()>& fn) { _lastFrame = fn; }

private:
    Timeline() = default;
    bool init(float fps, int duration, std::vector<TimelineTrack> tracks, std::vector<TimelineLabel> labels);

    int clampFrame(int f) const;
    void bind();
    void apply();  // shows the state at _time
    void reachedEnd();

    float _fps = 24.f;
    int _duration = 0;
    std::vector<TimelineTrack> _tracks;
    std::vector<TimelineLabel> _labels;
    std::vector<RefPtr<Node>> _bound;  // per track; null when the name is not in the tree

    double _time = 0.0;  // seconds since frame 0
    int _start = 0;
    int _end = 0;
    bool _loop = false;
    bool _playing = false;
    bool _positioned = false;  // playFrom or pauseAt came first: starting shows that frame
    std::function<void()> _lastFrame;
};

}  // namespace engine
