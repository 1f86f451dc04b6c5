// The activity's native methods and their registration: by the Android library's
// JNI_OnLoad (src/android) when Java loads it, or by an embedding that creates its own VM
// (the desktop).

#include <functional>
#include <utility>

#include "engine/FrameLoop.h"
#include "engine/Scheduler.h"
#include "services/JniSupport.h"
#include "services/NxAdsVideoDelegate.h"

namespace javabridge {
namespace {

std::function<void()> g_shareCompletion;  // game thread only

void runOnGameThread(std::function<void()> fn) {
    engine::FrameLoop::getInstance()->getScheduler()->runOnGameThread(std::move(fn));
}

void JNICALL nativeVideoReady(JNIEnv*, jobject) { postVideoReady(); }
void JNICALL nativeVideoReward(JNIEnv*, jobject) { postVideoReward(); }
void JNICALL nativeBannerReady(JNIEnv*, jobject) {}
void JNICALL nativeShareDone(JNIEnv*, jobject) { postShareDone(); }

}  // namespace

void postVideoReady() {
    runOnGameThread([] { NxAdsVideoDelegate::getInstance()->onReady(); });
}

void postVideoReward() {
    runOnGameThread([] { NxAdsVideoDelegate::getInstance()->onCompleted(); });
}

void postShareDone() {
    runOnGameThread([] {
        std::function<void()> fn = std::move(g_shareCompletion);
        g_shareCompletion = nullptr;
        if (fn) fn();
    });
}

void setShareCompletion(std::function<void()> fn) { g_shareCompletion = std::move(fn); }

bool registerNatives(JNIEnv* env, const char* activityClass) {
    if (!env || !activityClass) return false;
    jclass cls = env->FindClass(activityClass);
    if (!cls) {
        clearException(env);
        return false;
    }
    const JNINativeMethod methods[] = {
        {const_cast<char*>("videoReady"), const_cast<char*>("()V"), reinterpret_cast<void*>(&nativeVideoReady)},
        {const_cast<char*>("videoReward"), const_cast<char*>("()V"), reinterpret_cast<void*>(&nativeVideoReward)},
        {const_cast<char*>("bannerReady"), const_cast<char*>("()V"), reinterpret_cast<void*>(&nativeBannerReady)},
    };
    bool ok = env->RegisterNatives(cls, methods, static_cast<jint>(sizeof methods / sizeof methods[0])) == JNI_OK;
    if (clearException(env)) ok = false;
    // shareDone is our own addition: an activity without it keeps the other three.
    const JNINativeMethod share = {const_cast<char*>("shareDone"), const_cast<char*>("()V"),
                                   reinterpret_cast<void*>(&nativeShareDone)};
    if (ok && env->RegisterNatives(cls, &share, 1) != JNI_OK) clearException(env);
    env->DeleteLocalRef(cls);
    return ok;
}

}  // namespace javabridge
