// libvexel.so's entry: JNI_OnLoad binds the activity's callbacks (the bridge) and the
// native methods of com.vexelgames.vexel.NativeGame, through which the phone's front end
// runs the game, and points the game's calls into Java at NxUtils.

#include <jni.h>

#include "native/NativeGame.h"
#include "services/JniSupport.h"

namespace {

constexpr const char* kNativeGameClass = "com/vexelgames/vexel/NativeGame";

// Built on the first call and shared by the native methods below, so they act on the same game.
NativeGame& game() {
    static NativeGame instance;
    return instance;
}

// The parameters after the class must follow the signature registered for "start": a string, two
// ints, three strings. JNI finds the function through an untyped pointer, so a mismatch is not
// caught by the compiler.
jboolean JNICALL nativeStart(JNIEnv* env, jclass, jstring backend, jint width, jint height, jstring assetsDir,
                             jstring dataDir, jstring language) {
    NativeGame::Launch launch;
    launch.backend = javabridge::javaStringToUtf8(env, backend);
    launch.width = width;
    launch.height = height;
    launch.assetsDir = javabridge::javaStringToUtf8(env, assetsDir);
    launch.dataDir = javabridge::javaStringToUtf8(env, dataDir);
    launch.language = javabridge::javaStringToUtf8(env, language);
    return game().start(launch) ? JNI_TRUE : JNI_FALSE;
}

void JNICALL nativeStop(JNIEnv*, jclass) { game().stop(); }

jboolean JNICALL nativeFrame(JNIEnv*, jclass, jfloat seconds) { return game().frame(seconds) ? JNI_TRUE : JNI_FALSE; }

void JNICALL nativeTouch(JNIEnv*, jclass, jint action, jint id, jfloat x, jfloat y) { game().touch(action, id, x, y); }

void JNICALL nativeKey(JNIEnv*, jclass, jint code, jboolean down) { game().key(code, down == JNI_TRUE); }

void JNICALL nativePause(JNIEnv*, jclass) { game().pause(); }

void JNICALL nativeResume(JNIEnv*, jclass) { game().resume(); }

// Returns false with no Java exception left pending, whether the class is missing or a method does
// not match.
bool registerGameNatives(JNIEnv* env) {
    jclass cls = env->FindClass(kNativeGameClass);
    if (!cls) {
        // A failed FindClass leaves an exception pending, and most JNI calls are not allowed until
        // it is cleared.
        javabridge::clearException(env);
        return false;
    }
    auto entry = [](const char* name, const char* signature, void* fn) {
        return JNINativeMethod{const_cast<char*>(name), const_cast<char*>(signature), fn};
    };
    // Each row ties a Java method name and signature to a function. For example, "(IIFF)V" is two
    // ints, two floats and no result, which is nativeTouch without its environment and class
    // arguments.
    const JNINativeMethod methods[] = {
        entry("start", "(Ljava/lang/String;IILjava/lang/String;Ljava/lang/String;Ljava/lang/String;)Z",
              reinterpret_cast<void*>(&nativeStart)),
        entry("stop", "()V", reinterpret_cast<void*>(&nativeStop)),
        entry("frame", "(F)Z", reinterpret_cast<void*>(&nativeFrame)),
        entry("touch", "(IIFF)V", reinterpret_cast<void*>(&nativeTouch)),
        entry("key", "(IZ)V", reinterpret_cast<void*>(&nativeKey)),
        entry("pause", "()V", reinterpret_cast<void*>(&nativePause)),
        entry("resume", "()V", reinterpret_cast<void*>(&nativeResume)),
    };
    bool ok = env->RegisterNatives(cls, methods, static_cast<jint>(sizeof methods / sizeof methods[0])) == JNI_OK;
    // A pending exception counts as failure even if the call returned JNI_OK.
    if (javabridge::clearException(env)) ok = false;
    env->DeleteLocalRef(cls);
    return ok;
}

}  // namespace

// Runs inside System.loadLibrary("vexel"), on a thread that sees the app's classes, so
// the class loader kept by setJavaVM is the app's.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    // GetEnv gives the environment of the current thread only, so it is used here and not kept.
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK || !env) return JNI_ERR;
    // Both registrations must succeed before the VM is handed on. Returning JNI_ERR makes
    // System.loadLibrary throw, so Java never runs with only part of the methods bound.
    if (!javabridge::registerNatives(env, javabridge::kDefaultActivityClass)) return JNI_ERR;
    if (!registerGameNatives(env)) return JNI_ERR;
    javabridge::setJavaVM(vm, javabridge::kDefaultUtilsClass);
    return JNI_VERSION_1_6;
}
