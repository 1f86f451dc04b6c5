// The host's stand-in for what SDL's Java side does on a phone once the libraries are
// loaded (SDLActivity's nativeRunMain): find SDL_main in the game's library and call it
// on the calling Java thread with the given arguments.

#include <dlfcn.h>
#include <jni.h>

#include <string>
#include <vector>

namespace {

std::string utf(JNIEnv* env, jstring s) {
    const char* chars = env->GetStringUTFChars(s, nullptr);
    std::string out = chars ? chars : "";
    if (chars) env->ReleaseStringUTFChars(s, chars);
    return out;
}

}  // namespace

extern "C" JNIEXPORT jint JNICALL Java_com_vexelgames_vexel_check_AndroidLibraryCheck_runMain(
    JNIEnv* env, jclass, jstring library, jobjectArray arguments) {
    // Already loaded by System.loadLibrary: this finds the same copy.
    void* handle = dlopen(utf(env, library).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return -100;
    using Main = int (*)(int, char**);
    auto main = reinterpret_cast<Main>(dlsym(handle, "SDL_main"));
    if (!main) {
        dlclose(handle);
        return -101;
    }
    std::vector<std::string> args{"app_process"};
    for (jsize i = 0, n = env->GetArrayLength(arguments); i < n; ++i) {
        auto s = static_cast<jstring>(env->GetObjectArrayElement(arguments, i));
        args.push_back(utf(env, s));
        env->DeleteLocalRef(s);
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int status = main(static_cast<int>(args.size()), argv.data());
    dlclose(handle);
    return status;
}
