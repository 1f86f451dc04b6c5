#pragma once
// A one-time hint: the whole screen darkened except a cell-shaped window over a target,
// and a finger tapping at it. It goes only when the player taps the target's square,
// which records the hint for good (record "Base", the hint's key, the value true) and
// runs the callback; every other touch, and every key release, stops at the hint.

#include <functional>
#include <string>

#include "engine/Layer.h"

namespace engine {
class RenderTexture;
class Sprite;
}  // namespace engine

class Hint : public engine::Layer {
public:
    // target: its origin is the centre of the spot in screen coordinates; the larger of its
    // width and height is the side of the square that takes the tap. nullptr on failure.
    static Hint* create(const std::string& key, const engine::Rect& target, std::function<void()> callback);
    // A hint on the running scene, above its content and below toasts; false when there is
    // no running scene or the hint cannot be made. CommonUtils::showCourseTap shows its
    // hints through this, once it has checked the key.
    static bool show(const std::string& key, const engine::Rect& target, std::function<void()> callback);
    // Shows a hint made by create as show would; false (nothing shown) as show.
    static bool showMade(engine::Node* made);

    // The square that takes the tap, in the hint's (the screen's) coordinates.
    const engine::Rect& getTapSquare() const { return square; }
    // The veil, drawn once into its texture; nullptr when no texture could be made (the
    // hint then shows the finger over an undimmed screen).
    engine::RenderTexture* getVeil() const { return veil; }
    // The finger picture, whose loop taps at the target.
    engine::Sprite* getFinger() const { return finger; }

protected:
    Hint() = default;

private:
    bool initWithTarget(const std::string& key, const engine::Rect& target, std::function<void()> callback);
    void makeVeil(const engine::Vec2& centre);

    engine::Rect square;
    engine::RenderTexture* veil = nullptr;
    engine::Sprite* finger = nullptr;
};
