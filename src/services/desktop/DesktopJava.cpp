/*
 * Loads libjvm with dlopen, obtains one JVM for the process and attaches it to the javabridge
 * functions. start() shuts down an earlier run, checks the jar, gets the VM, registers the natives
 * and configures the Java class, and only then raises the running flag; a failure after attaching
 * clears the bridge again. stop() detaches the bridge but keeps the VM pointer, so a later start
 * skips creation. The control and report calls test the flag first and then call static Java
 * methods directly through JNI.
 */
#include "services/desktop/DesktopJava.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "services/JniSupport.h"

#ifndef VEXEL_DESKTOP_JAR
#define VEXEL_DESKTOP_JAR ""
#endif

namespace {

using CreateJavaVMFn = jint (*)(JavaVM**, void**, void*);
using GetCreatedJavaVMsFn = jint (*)(JavaVM**, jsize, jsize*);

constexpr const char* kUtilsClass = "com/vexelgames/vexel/NxUtils";

// Guards g_vm and g_running. It is not recursive, so code that holds it must not call isRunning().
std::mutex g_mutex;
JavaVM* g_vm = nullptr;  // created once, never destroyed (a JVM cannot be created twice)
bool g_running = false;
// Atomic because the leak-check hook below reads it without taking g_mutex.
std::atomic<bool> g_vmInProcess{false};

bool fileExists(const std::string& path) {
    struct stat st;
    // stat follows symbolic links, so a link to a regular file passes; a directory does not.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

JavaVM* createVM(const std::string& classPath) {
    std::string lib = DesktopJava::findJvmLibrary();
    if (lib.empty()) return nullptr;
    void* handle = ::dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);  // kept for the process
    if (!handle) return nullptr;
    auto getCreated = reinterpret_cast<GetCreatedJavaVMsFn>(::dlsym(handle, "JNI_GetCreatedJavaVMs"));
    auto create = reinterpret_cast<CreateJavaVMFn>(::dlsym(handle, "JNI_CreateJavaVM"));
    if (!create) return nullptr;
    if (getCreated) {
        JavaVM* existing = nullptr;
        jsize count = 0;
        // JNI allows one VM per process, so one that already exists is taken over; classPath and
        // the options below then have no effect.
        if (getCreated(&existing, 1, &count) == JNI_OK && count > 0) return existing;
    }
    // Must stay alive until create() returns, because the first option points into this string's
    // buffer.
    std::string cp = "-Djava.class.path=" + classPath;
    // -Xrs leaves SIGINT/SIGTERM/SIGQUIT to the game; VM warnings go to stderr so the
    // driver's stdout stays pure JSON; serial GC and no perf data keep the embedded VM
    // small and leave no files behind.
    JavaVMOption opts[] = {
        {const_cast<char*>(cp.c_str()), nullptr},
        {const_cast<char*>("-Xrs"), nullptr},
        {const_cast<char*>("-XX:+DisplayVMOutputToStderr"), nullptr},
        {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
        {const_cast<char*>("-XX:-UsePerfData"), nullptr},
        {const_cast<char*>("-Xmx128m"), nullptr},
        {const_cast<char*>("-Djava.awt.headless=true"), nullptr},
    };
    JavaVMInitArgs args;
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(sizeof opts / sizeof opts[0]);
    args.options = opts;
    // An option the VM does not know makes creation fail instead of being skipped.
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (create(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) return nullptr;
    return vm;
}

// Calls a static method of the desktop NxUtils directly (not through the bridge, so
// control calls stay out of the game's call log). False when it is missing or threw.
bool callUtils(const char* name, const char* sig, jvalue* args) {
    JNIEnv* env = javabridge::currentEnv();
    if (!env) return false;
    jclass cls = env->FindClass(kUtilsClass);
    if (!cls) {
        javabridge::clearException(env);
        return false;
    }
    jmethodID id = env->GetStaticMethodID(cls, name, sig);
    bool ok = false;
    if (id) {
        env->CallStaticVoidMethodA(cls, id, args);
        ok = true;
    }
    // A failed lookup and a throwing method both leave a Java exception pending. Clearing it here
    // covers both, and later JNI calls on this thread need it gone.
    if (javabridge::clearException(env)) ok = false;
    env->DeleteLocalRef(cls);
    return ok;
}

bool callUtilsNoArgs(const char* name) { return callUtils(name, "()V", nullptr); }

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define VEXEL_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEXEL_LEAK_CHECKED 1
#endif
#endif
#ifdef VEXEL_LEAK_CHECKED
// LeakSanitizer's exit-time check cannot suspend the JVM's threads (its tracer crashes
// on them) and would fail a process that ran fine: with a JVM in the process the check
// stays off. Runs without Java (--no-java) are still checked.
extern "C" __attribute__((visibility("default"))) int __lsan_is_turned_off() {
    return g_vmInProcess.load() ? 1 : 0;
}
#endif

std::string DesktopJava::defaultJarPath() {
    if (const char* env = std::getenv("VEXEL_DESKTOP_JAR"); env && *env) return env;
    return VEXEL_DESKTOP_JAR;
}

// Tries both layouts of one home before moving to the next. With JAVA_HOME=/opt/jdk the order is
// /opt/jdk/lib/server/libjvm.so, /opt/jdk/jre/lib/server/libjvm.so, then the same two below the
// default home. An empty JAVA_HOME counts as unset.
std::string DesktopJava::findJvmLibrary() {
    std::vector<std::string> homes;
    if (const char* home = std::getenv("JAVA_HOME"); home && *home) homes.push_back(home);
    homes.push_back("/usr/lib/jvm/default-java");
    for (const std::string& home : homes) {
        for (const char* sub : {"/lib/server/libjvm.so", "/jre/lib/server/libjvm.so"}) {
            std::string path = home + sub;
            if (fileExists(path)) return path;
        }
    }
    return std::string();
}

bool DesktopJava::start(const std::string& jarPath, const Options& options) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The old run ends before anything is checked, so a restart that fails leaves nothing running.
    if (g_running) {
        callUtilsNoArgs("shutdown");
        javabridge::setCallLogEnabled(false);
        javabridge::clearJavaVM();
        g_running = false;
    }
    if (!fileExists(jarPath)) return false;
    if (!g_vm) {
        std::string cp = jarPath;
        if (!options.extraClassPath.empty()) cp += ":" + options.extraClassPath;
        g_vm = createVM(cp);
        if (!g_vm) return false;
        g_vmInProcess = true;
    }
    javabridge::setJavaVM(g_vm, kUtilsClass);
    JNIEnv* env = javabridge::currentEnv();
    if (!env || !javabridge::registerNatives(env, javabridge::kDefaultActivityClass)) {
        javabridge::clearJavaVM();
        return false;
    }
    jstring id = javabridge::newJavaString(env, options.mobileId);
    // The slots follow the signature passed below: two booleans, the string, two ints. JNI does
    // not check them against it, so both must change together.
    jvalue args[5];
    args[0].z = options.driverMode ? JNI_TRUE : JNI_FALSE;
    args[1].z = options.videoReady ? JNI_TRUE : JNI_FALSE;
    args[2].l = id;
    args[3].i = options.videoLoadMillis;
    args[4].i = options.videoPlayMillis;
    // A null id means the string could not be made; the call is then skipped and start() fails.
    bool ok = id && callUtils("configure", "(ZZLjava/lang/String;II)V", args);
    if (id) env->DeleteLocalRef(id);
    if (!ok) {
        javabridge::clearJavaVM();
        return false;
    }
    javabridge::setCallLogEnabled(false);  // drops what an earlier run left
    javabridge::setCallLogEnabled(true);
    g_running = true;
    return true;
}

void DesktopJava::stop() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_running) return;
    // Comes before clearJavaVM because callUtils gets its JNIEnv through the bridge.
    callUtilsNoArgs("shutdown");
    javabridge::setCallLogEnabled(false);
    javabridge::clearJavaVM();
    g_running = false;
}

bool DesktopJava::isRunning() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_running;
}

bool DesktopJava::setVideoReady(bool ready) {
    if (!isRunning()) return false;
    jvalue arg;
    arg.z = ready ? JNI_TRUE : JNI_FALSE;
    return callUtils("setVideoReady", "(Z)V", &arg);
}

// callUtils handles void methods only, so the lookup is spelled out here for the boolean result.
// No environment, class or method, or a Java exception, all read as not playing.
bool DesktopJava::isVideoPlaying() {
    if (!isRunning()) return false;
    JNIEnv* env = javabridge::currentEnv();
    if (!env) return false;
    jclass cls = env->FindClass(kUtilsClass);
    if (!cls) {
        javabridge::clearException(env);
        return false;
    }
    bool playing = false;
    if (jmethodID id = env->GetStaticMethodID(cls, "isVideoPlaying", "()Z"))
        playing = env->CallStaticBooleanMethod(cls, id) == JNI_TRUE;
    if (javabridge::clearException(env)) playing = false;
    env->DeleteLocalRef(cls);
    return playing;
}

bool DesktopJava::reportVideoLoaded() { return isRunning() && callUtilsNoArgs("reportVideoLoaded"); }

bool DesktopJava::reportReward() { return isRunning() && callUtilsNoArgs("reportReward"); }

bool DesktopJava::reportShareDone() { return isRunning() && callUtilsNoArgs("reportShareDone"); }

std::vector<std::string> DesktopJava::takeCallLog() { return javabridge::takeCallLog(); }
