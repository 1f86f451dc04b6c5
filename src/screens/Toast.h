#pragma once
// A toast: a full-screen container holding a bar with a short text in the middle of the
// screen. It goes at the first tap anywhere or when its time is up, whichever comes
// first, and runs its callback (if any) then, exactly once. The back key is not its
// business.
//
// While it is up it takes every touch. The tap that dismisses a toast without a callback
// is offered again to what lies beneath, as a touch that begins and is then cancelled:
// the tap is not lost, yet nothing beneath is left holding a touch that never ends.

#include <functional>
#include <string>

#include "engine/Layer.h"

namespace engine {
class Label;
class NineSliceSprite;
}  // namespace engine

class Toast : public engine::Layer {
public:
    static constexpr const char* kBarName = "MyTipsMsgSprite";

    // A text wider than min(screen width - 120, 738) wraps at that width. nullptr on failure.
    static Toast* create(const std::string& text, float seconds, std::function<void()> callback);
    // A toast on the running scene above everything, in the place of one still up (whose
    // pending callback it inherits); CommonUtils::showMsg shows its toasts through this.
    static void show(const std::string& text, float seconds, std::function<void()> callback);

    // Takes the replaced toast's pending callback, to run before its own when this toast
    // goes: a replaced toast's callback is neither lost nor run twice.
    void inheritCallback(std::function<void()> earlier);
    // Leaves the screen without running the callback, which is handed back.
    std::function<void()> withdraw();

    engine::NineSliceSprite* getBar() const { return bar; }
    engine::Label* getLabel() const { return label; }
    bool hasCallback() const { return static_cast<bool>(callback); }

protected:
    Toast() = default;

private:
    bool initWithText(const std::string& text, float seconds, std::function<void()> callback);
    // Removes the toast and runs the callback once; false when there was none to run.
    bool finish();

    engine::NineSliceSprite* bar = nullptr;
    engine::Label* label = nullptr;
    std::function<void()> callback;
};
