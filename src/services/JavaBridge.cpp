/*
 * Runs static Java methods found by name and signature, and turns a missing method or a Java
 * exception into a false return. The call functions hand callStatic a signature and a lambda; it
 * takes a snapshot of the shared state through target, finds the class, runs the lambda and drops
 * the local references. The VM, class name and loader are shared between threads under g_mutex.
 * That mutex is not recursive and currentEnv takes it through javaVM, so currentEnv must not be
 * called while it is held. Calls reach Java only after setJavaVM has installed a VM.
 */
#include "services/JavaBridge.h"

#include <mutex>
#include <vector>

#include "engine/Utf8.h"
#include "services/JniSupport.h"

namespace javabridge {
namespace {

std::mutex g_mutex;  // guards the three below
JavaVM* g_vm = nullptr;
std::string g_className = kDefaultUtilsClass;
jobject g_loader = nullptr;  // global ref to the class loader of g_className, or null

// Guards the two below; kept apart from g_mutex, so logging never contends with the VM state.
std::mutex g_logMutex;
bool g_logOn = false;
std::vector<std::string> g_log;

void logCall(const char* method, const std::string* arg) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (!g_logOn) return;
    g_log.push_back(arg ? std::string(method) + " " + *arg : std::string(method));
}

// Detaches, at thread exit, a thread that this bridge attached.
struct AttachedThread {
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        if (vm) vm->DetachCurrentThread();
    }
};
// Its destructor runs when the thread ends. vm stays null on threads that were already attached,
// so a thread owned by Java is not detached from here.
thread_local AttachedThread t_attached;

// The Android jni.h declares the first parameter as JNIEnv**, the desktop JDK header as void**;
// the cast is confined to this function.
jint attach(JavaVM* vm, JNIEnv** env, JavaVMAttachArgs* args) {
#if defined(__ANDROID__)
    return vm->AttachCurrentThread(env, args);
#else
    return vm->AttachCurrentThread(reinterpret_cast<void**>(env), args);
#endif
}

// What one call needs. The loader reference is made before callStatic pushes its frame, so popping
// the frame does not free it and callStatic deletes it by hand.
struct Target {
    JNIEnv* env = nullptr;
    std::string className;
    jobject loader = nullptr;  // local ref
};

// Environment, class name and a local ref to the loader, copied under the lock so a
// concurrent clearJavaVM cannot pull them from under a call.
bool target(Target* t) {
    JavaVM* vm;
    {
        // The lock ends with this block because currentEnv below locks the same mutex again.
        std::lock_guard<std::mutex> lock(g_mutex);
        vm = g_vm;
        t->className = g_className;
    }
    if (!vm) return false;
    t->env = currentEnv();
    if (!t->env) return false;
    std::lock_guard<std::mutex> lock(g_mutex);
    // clearJavaVM may have run between the two locks. While the lock is held and the VM is still
    // the same, g_loader has not been handed over for deletion, so taking a local reference to it
    // is valid.
    if (g_vm != vm) return false;
    t->loader = g_loader ? t->env->NewLocalRef(g_loader) : nullptr;
    return true;
}

// ClassLoader.loadClass expects dots where FindClass expects slashes: "a/b/C" becomes "a.b.C".
std::string dotted(std::string name) {
    for (char& c : name)
        if (c == '/') c = '.';
    return name;
}

// Looks the class up at the moment of the call: FindClass first (the app's loader on a
// Java thread), then the kept loader for threads that see only the system loader.
jclass findClass(JNIEnv* env, const std::string& name, jobject loader) {
    jclass cls = env->FindClass(name.c_str());
    if (cls) return cls;
    // A failed FindClass leaves an exception pending, and most JNI functions must not be called in
    // that state.
    clearException(env);
    if (!loader) return nullptr;
    jclass loaderClass = env->GetObjectClass(loader);
    jmethodID loadClass =
        env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    if (!loadClass) {
        clearException(env);
        return nullptr;
    }
    jstring jname = newJavaString(env, dotted(name));
    if (!jname) return nullptr;
    jobject found = env->CallObjectMethod(loader, loadClass, jname);
    // loadClass reports an unknown class by throwing, not by returning null. The references made
    // here are left to the frame that callStatic pops.
    if (clearException(env)) return nullptr;
    return static_cast<jclass>(found);
}

// Runs fn(env, cls, method) for the static method, inside a local frame that is popped
// afterwards (the game thread on the phone is a Java thread whose native frame never
// returns, so local references would otherwise pile up). False when the class or method
// is missing or the method threw.
template <typename Fn>
bool callStatic(const char* method, const char* signature, const std::string* logArg, Fn fn, bool* found = nullptr) {
    // Set before the first return, so a call that fails early reports the method as not found.
    if (found) *found = false;
    Target t;
    if (!method || !target(&t)) return false;
    JNIEnv* env = t.env;
    if (env->PushLocalFrame(16) != JNI_OK) {
        clearException(env);
        if (t.loader) env->DeleteLocalRef(t.loader);
        return false;
    }
    bool ok = false;
    if (jclass cls = findClass(env, t.className, t.loader)) {
        jmethodID id = env->GetStaticMethodID(cls, method, signature);
        if (id) {
            if (found) *found = true;
            // Logged before the call, so a method that throws still appears in the log.
            logCall(method, logArg);
            ok = fn(env, cls, id);
            // fn may return true although the Java method threw; the pending exception decides,
            // and it has to be cleared before the next JNI call.
            if (clearException(env)) ok = false;
        } else {
            clearException(env);
        }
    }
    // Frees the local references made since the push, so fn must copy its results into C++ objects
    // before it returns.
    env->PopLocalFrame(nullptr);
    if (t.loader) env->DeleteLocalRef(t.loader);
    return ok;
}

}  // namespace

void setJavaVM(JavaVM* vm, const char* className) {
    // Drops the previous VM and its loader first; with a null vm this call therefore amounts to
    // clearJavaVM.
    clearJavaVM();
    if (!vm) return;
    std::string name = className && *className ? className : kDefaultUtilsClass;
    {
        // The VM has to be stored before currentEnv is called, because currentEnv reads it from
        // there. Until the loader is stored at the end, calls from other threads rely on FindClass
        // alone.
        std::lock_guard<std::mutex> lock(g_mutex);
        g_vm = vm;
        g_className = name;
    }
    // Keep the class's loader when this thread can see the class.
    JNIEnv* env = currentEnv();
    if (!env) return;
    jobject loader = nullptr;
    if (jclass cls = env->FindClass(name.c_str())) {
        jclass classClass = env->GetObjectClass(cls);
        jmethodID getLoader = env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
        if (getLoader) {
            jobject local = env->CallObjectMethod(cls, getLoader);
            // A local reference is valid only on this thread and for a limited time; the global
            // one can be used from other threads until clearJavaVM deletes it.
            if (!clearException(env) && local) loader = env->NewGlobalRef(local);
            if (local) env->DeleteLocalRef(local);
        }
        env->DeleteLocalRef(classClass);
        env->DeleteLocalRef(cls);
    }
    // Covers a class that was not found or a failed method lookup; the loader then stays null and
    // the VM remains installed.
    clearException(env);
    std::lock_guard<std::mutex> lock(g_mutex);
    g_loader = loader;
}

void clearJavaVM() {
    JavaVM* vm;
    jobject loader;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        vm = g_vm;
        loader = g_loader;
        // Emptied under the lock and deleted after it, so target can no longer pick up the loader
        // once its deletion begins.
        g_vm = nullptr;
        g_loader = nullptr;
        g_className = kDefaultUtilsClass;
    }
    if (vm && loader) {
        JNIEnv* env = nullptr;
        // GetEnv is asked directly because currentEnv would return null now that g_vm is cleared.
        if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK && env)
            env->DeleteGlobalRef(loader);
        // A thread outside Java cannot free the global ref; one class loader is not worth
        // attaching for.
    }
}

JavaVM* javaVM() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_vm;
}

bool hasJava() { return javaVM() != nullptr; }

JNIEnv* currentEnv() {
    JavaVM* vm = javaVM();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    jint r = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (r == JNI_OK) return env;
    // Attaching helps only a detached thread; other errors, such as an unsupported JNI version,
    // end here.
    if (r != JNI_EDETACHED) return nullptr;
    JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>("vexel-native"), nullptr};
    if (attach(vm, &env, &args) != JNI_OK) return nullptr;
    // Recorded only after this function attached the thread, which is what makes t_attached detach
    // it at exit.
    t_attached.vm = vm;
    return env;
}

bool clearException(JNIEnv* env) {
    if (!env || !env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

bool callVoid(const char* method) {
    return callStatic(method, "()V", nullptr, [](JNIEnv* env, jclass cls, jmethodID id) {
        env->CallStaticVoidMethod(cls, id);
        return true;
    });
}

bool callVoidString(const char* method, const std::string& arg) {
    return callStatic(method, "(Ljava/lang/String;)V", &arg, [&arg](JNIEnv* env, jclass cls, jmethodID id) {
        jstring s = newJavaString(env, arg);
        // The failed conversion already cleared its exception, so false is the only sign of it
        // that reaches callStatic.
        if (!s) return false;
        env->CallStaticVoidMethod(cls, id, s);
        return true;
    });
}

bool callString(const char* method, std::string* out, bool* found) {
    std::string text;
    bool ok = callStatic(
        method, "()Ljava/lang/String;", nullptr,
        [&text](JNIEnv* env, jclass cls, jmethodID id) {
            jobject r = env->CallStaticObjectMethod(cls, id);
            // Checked but not cleared, since callStatic clears it. The result of a method that
            // threw must not be read.
            if (env->ExceptionCheck()) return false;
            // Copied into text here because r dies with the local frame. A Java null gives "" and
            // still counts as success.
            text = javaStringToUtf8(env, static_cast<jstring>(r));
            return true;
        },
        found);
    if (out) *out = ok ? text : std::string();
    return ok;
}

void setCallLogEnabled(bool on) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_logOn = on;
    if (!on) g_log.clear();
}

std::vector<std::string> takeCallLog() {
    std::lock_guard<std::mutex> lock(g_logMutex);
    std::vector<std::string> out;
    // The swap leaves the log empty, so each entry is handed out once.
    out.swap(g_log);
    return out;
}

jstring newJavaString(JNIEnv* env, const std::string& text) {
    // NewStringUTF would expect JNI's modified UTF-8, which encodes NUL and characters beyond
    // U+FFFF differently; NewString takes UTF-16 units and a length.
    std::u16string u = utf8ToUtf16(text);
    std::vector<jchar> chars(u.begin(), u.end());
    jstring s = env->NewString(chars.data(), static_cast<jsize>(chars.size()));
    if (clearException(env)) return nullptr;
    return s;
}

std::string javaStringToUtf8(JNIEnv* env, jstring s) {
    if (!s) return std::string();
    jsize n = env->GetStringLength(s);
    std::vector<jchar> chars(static_cast<size_t>(n));
    if (n > 0) env->GetStringRegion(s, 0, n, chars.data());
    if (clearException(env)) return std::string();
    return utf16ToUtf8(std::u16string(chars.begin(), chars.end()));
}

std::u16string utf8ToUtf16(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (char32_t c : engine::decodeUtf8(text)) {
        // Characters beyond U+FFFF need a surrogate pair. U+1F600 less 0x10000 is 0xF600; its
        // upper bits 0x3D give 0xD83D and its low ten bits 0x200 give 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string utf16ToUtf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high surrogate counts only with a low one right after it: 0xD83D 0xDE00 gives 0x10000
        // + (0x3D << 10) + 0x200 = U+1F600. The extra step of i skips the low half, which would
        // otherwise be read as a lone surrogate.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        engine::appendUtf8(out, c);
    }
    return out;
}

}  // namespace javabridge
