// CommonUtils' part of the platform bridge: store page, sharing, feedback and the
// screen geometry that makes room for tall screens.

#include "engine/FrameLoop.h"
#include "services/CommonUtils.h"
#include "services/JavaBridge.h"

namespace {
constexpr const char* kProductPage = "https://vexelgames.com/vexel";
// Tall screens: frame width / height outside [0.55, 1.8], compared in single precision.
constexpr float kTallBelow = 0.55f;
constexpr float kTallAbove = 1.8f;
constexpr float kTallTopMargin = 90.f;
bool g_feedbackAvailable = false;
}  // namespace

bool CommonUtils::rateUs() {
    javabridge::callVoid("skipMarket");
    return true;
}

void CommonUtils::share(const engine::Vec2&, const std::string& text, std::function<void()> onShared, bool) {
    // Kept before the call: a Java side may report the share before appShare returns.
    javabridge::setShareCompletion(std::move(onShared));
    javabridge::callVoidString("appShare", text + kProductPage);
}

bool CommonUtils::canFeedback() { return g_feedbackAvailable; }

void CommonUtils::setFeedbackAvailableForTesting(bool available) { g_feedbackAvailable = available; }

void CommonUtils::feedback() {}

bool CommonUtils::designiPhoneX() {
    const engine::Size frame = engine::FrameLoop::getInstance()->getFrameSize();
    if (!(frame.width > 0.f) || !(frame.height > 0.f)) return false;
    const float ratio = frame.width / frame.height;
    return ratio < kTallBelow || ratio > kTallAbove;
}

float CommonUtils::designMarginTopCompact() { return designiPhoneX() ? kTallTopMargin : 0.f; }

float CommonUtils::designMarginTop() { return designiPhoneX() ? kTallTopMargin : 0.f; }

float CommonUtils::designMarginBottom() { return 0.f; }
