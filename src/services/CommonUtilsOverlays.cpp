// Toasts and one-time hints, shown by the overlays the screens hand in.

#include "services/CommonUtils.h"
#include "services/InfoUtils.h"

namespace {

// Built on first use with empty functions, so a call made before setOverlays finds nothing to run.
CommonUtils::Overlays& overlays() {
    static CommonUtils::Overlays shown;
    return shown;
}

}  // namespace

void CommonUtils::setOverlays(Overlays given) { overlays() = std::move(given); }

void CommonUtils::showMsg(const std::string& text, float seconds, std::function<void()> callback) {
    if (overlays().toast) overlays().toast(text, seconds, std::move(callback));
}

bool CommonUtils::courseTapSeen(const std::string& key) {
    // Any stored value counts as seen; its content is not looked at.
    return !InfoUtils::getInstance()->valueForKey("Base", key).isNull();
}

bool CommonUtils::showCourseTap(const std::string& key, const engine::Rect& target, std::function<void()> callback) {
    // Tested before the overlay, so a seen key is refused without running the callback or handing
    // it on.
    if (courseTapSeen(key)) return false;
    return overlays().hint && overlays().hint(key, target, std::move(callback));
}

engine::Node* CommonUtils::makeCourseTap(const std::string& key, const engine::Rect& target,
                                         std::function<void()> callback) {
    if (courseTapSeen(key) || !overlays().makeHint) return nullptr;
    return overlays().makeHint(key, target, std::move(callback));
}

bool CommonUtils::showCourseTap(engine::Node* made) {
    // The key is not tested again here; makeCourseTap did that when the hint was made.
    return made && overlays().showMadeHint && overlays().showMadeHint(made);
}
