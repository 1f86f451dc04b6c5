// libvexel.so, the game on a phone. SDL's activity loads the libraries it lists, this
// one last: JNI_OnLoad binds the activity's callbacks (videoReady, videoReward,
// bannerReady, shareDone) and points the game's calls at NxUtils; then SDL calls SDL_main
// on its own thread, which runs the same SDL window front end as the desktop's `vexel`:
// fullscreen at the display's size, content from the package's assets, records in SDL's
// per-user folder (the app's internal storage), the back key trapped and handed on to
// Android's own back where nothing of the game takes it.

#include <jni.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "driver/Options.h"
#include "driver/Session.h"
#include "driver/WindowFrontEnd.h"
#include "engine/sdl/SdlPlatform.h"
#include "services/JniSupport.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK || !env) return JNI_ERR;
    if (!javabridge::registerNatives(env, javabridge::kDefaultActivityClass)) return JNI_ERR;
    // Runs inside System.loadLibrary, on a thread that sees the app's classes, so the
    // class loader kept here serves SDL's thread too.
    javabridge::setJavaVM(vm, javabridge::kDefaultUtilsClass);
    return JNI_VERSION_1_6;
}

// argv[0] is the program; the rest are `vexel play`'s options (SDLActivity's
// getArguments(), none in the app; the host's check passes its own).
extern "C" JNIEXPORT int SDL_main(int argc, char* argv[]) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    driver::Options options;
    std::string error;
    if (!driver::parseOptions(args, &options, &error)) {
        std::fprintf(stderr, "vexel: %s\n", error.c_str());
        return 2;
    }
    options.packagedContent = true;
    options.fullscreen = true;
    driver::setSystemBack([] { engine::sdlSystemBack(); });
    const int status = driver::runSdlWindow(options);
    // SDL calls SDL_main again when the activity is made anew in a living process: nothing
    // one launch loaded or read from its store carries over.
    GameApp::forgetLaunch();
    return status;
}
