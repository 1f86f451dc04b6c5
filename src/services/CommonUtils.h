#pragma once
// Static helpers shared by every scene: the value cipher, sound switches, the
// platform bridge calls, screen geometry, the first-launch stamp, toasts and hints.
// Each group lives in its own source file (CommonUtilsCipher.cpp, ...).

#include <functional>
#include <string>

#include "engine/Types.h"

namespace engine {
class Node;
class Action;
}

class CommonUtils {
public:
    // Value cipher of the protected store: AES-256-CBC, zero IV, zero padding, Base64.
    static std::string encrypt(const std::string& text);
    static std::string decrypt(const std::string& text);

    // Sound switches in the settings store ("Sound", "Music"), both default true.
    static bool getSoundAvailable();
    static void setSoundAvailable(bool on);
    static bool getMusicAvailable();
    static void setMusicAvailable(bool on);
    static void playClickSound();
    static std::string getSystemFont(bool bold = true);

    // Platform bridge.
    static bool rateUs();
    static void share(const engine::Vec2& position, const std::string& text,
                      std::function<void()> onShared, bool flag);
    // False on this platform; a phone build can have it.
    static bool canFeedback();
    static void feedback();
    // Tests: makes canFeedback report `available`, as a platform with feedback would.
    static void setFeedbackAvailableForTesting(bool available);

    // Screen geometry in design units.
    static bool designiPhoneX();
    static float designMarginTopCompact();
    static float designMarginTop();
    static float designMarginBottom();

    // Records the first launch; true when it was more than 8 hours ago.
    static bool appInstalledRegist();

    // A toast on the running scene for `seconds` or until the first tap; the callback runs
    // once when it goes. A toast still up is replaced, and its pending callback runs
    // (once) before the new toast's.
    static void showMsg(const std::string& text, float seconds, std::function<void()> callback);
    // The one-time hint over target (origin: the spot's centre on screen). False, showing
    // nothing, when "Base" already holds the key; tapping through stores it and calls back.
    static bool showCourseTap(const std::string& key, const engine::Rect& target,
                              std::function<void()> callback);
    // The same hint made now and shown later by showCourseTap(hint): nullptr when "Base"
    // holds the key or no hint can be made. Showing it then allocates nothing.
    static engine::Node* makeCourseTap(const std::string& key, const engine::Rect& target,
                                       std::function<void()> callback);
    static bool showCourseTap(engine::Node* made);
    // Whether the hint of `key` was seen (tapped through): "Base" holds the key.
    static bool courseTapSeen(const std::string& key);
    // What shows the toasts and hints above: the screens' nodes, which build on these
    // services and so are handed in (the launch does it before the first scene). Until
    // then showMsg shows nothing and showCourseTap returns false.
    struct Overlays {
        std::function<void(const std::string& text, float seconds, std::function<void()> callback)> toast;
        std::function<bool(const std::string& key, const engine::Rect& target, std::function<void()> callback)> hint;
        std::function<engine::Node*(const std::string& key, const engine::Rect& target, std::function<void()> callback)>
            makeHint;
        std::function<bool(engine::Node* made)> showMadeHint;
    };
    static void setOverlays(Overlays overlays);
    // Frames "name_1.png" .. "name_<count>.png" (then back down to 2 with reverse), cached
    // under "%s_%d_%f_%d" of the arguments, which keyOut receives.
    static engine::Action* createFSAnimate(const std::string& name, int count, float delay,
                                           bool reverse, std::string* keyOut);
    static void removeFSAnimate(const std::string& key);
};
