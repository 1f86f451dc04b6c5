// Toasts and one-time hints on the running scene. Their nodes live in src/screens, so
// this file builds with the game rather than with the rest of the services.

#include <climits>

#include "engine/FrameLoop.h"
#include "engine/Scene.h"
#include "screens/Hint.h"
#include "screens/Toast.h"
#include "services/CommonUtils.h"
#include "services/InfoUtils.h"

using namespace engine;

namespace {

// Toasts above everything, hints above ordinary content and below toasts.
constexpr int kToastZ = INT_MAX;
constexpr int kHintZ = 999;

}  // namespace

void CommonUtils::showMsg(const std::string& text, float seconds, std::function<void()> callback) {
    Scene* scene = FrameLoop::getInstance()->getRunningScene();
    if (!scene) return;
    Toast* toast = Toast::create(text, seconds, std::move(callback));
    if (!toast) return;
    // One toast at a time: the new one takes the old one's place and its pending callback.
    Toast* old = nullptr;
    for (Node* child : scene->getChildren())
        if ((old = dynamic_cast<Toast*>(child))) break;
    if (old) toast->inheritCallback(old->withdraw());
    scene->addChild(toast, kToastZ);
}

bool CommonUtils::showCourseTap(const std::string& key, const Rect& target, std::function<void()> callback) {
    if (!InfoUtils::getInstance()->valueForKey("Base", key).isNull()) return false;
    Scene* scene = FrameLoop::getInstance()->getRunningScene();
    if (!scene) return false;
    Hint* hint = Hint::create(key, target, std::move(callback));
    if (!hint) return false;
    scene->addChild(hint, kHintZ);
    return true;
}
