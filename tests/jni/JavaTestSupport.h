#pragma once
// One embedded JVM per test process, started through the real desktop side in driver
// mode, plus small raw-JNI helpers that set up the Java test classes without going
// through the code under test.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "services/JniSupport.h"
#include "services/desktop/DesktopJava.h"

namespace jnitest {

inline constexpr const char* kTestNx = "com/vexelgames/vexel/test/TestNx";
inline constexpr const char* kOddNx = "com/vexelgames/vexel/test/OddNx";
inline constexpr const char* kStorm = "com/vexelgames/vexel/test/RewardStorm";

inline DesktopJava::Options driverOptions() {
    DesktopJava::Options o;
    o.driverMode = true;
    o.extraClassPath = VEXEL_TEST_JAR_FILE;
    return o;
}

// The process's JVM, kept apart from the bridge's setting so that tests may clear that.
inline JavaVM*& vm() {
    static JavaVM* v = nullptr;
    return v;
}

// Why the desktop side cannot start here, as one sentence. These tests need a real JVM:
// without one they fail (a machine without Java must not look green).
inline std::string whyJavaCannotStart() {
    struct stat st;
    if (stat(VEXEL_DESKTOP_JAR_FILE, &st) != 0)
        return std::string("The desktop jar ") + VEXEL_DESKTOP_JAR_FILE + " is missing: build the vexel_desktop_jar target.";
    const char* home = std::getenv("JAVA_HOME");
    const std::string where = std::string("JAVA_HOME ") + (home && *home ? home : "(unset)") + " or /usr/lib/jvm/default-java";
    const std::string lib = DesktopJava::findJvmLibrary();
    if (lib.empty())
        return "No Java virtual machine was found (no lib/server/libjvm.so under " + where +
               "): these tests need one, so install a Java 17 runtime or point JAVA_HOME at one.";
    if (void* h = ::dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        ::dlclose(h);
        return "The Java virtual machine " + lib + " loads but the desktop side did not start in it.";
    }
    const char* err = ::dlerror();
    return "The Java virtual machine " + lib + " cannot be loaded (" + (err ? err : "unknown error") +
           "): these tests need one built for this processor; point JAVA_HOME at one.";
}

// Starts (or restarts) the desktop side; the JVM itself is created only once. A failure
// says why.
inline ::testing::AssertionResult startJava(const DesktopJava::Options& options = driverOptions()) {
    if (!DesktopJava::start(VEXEL_DESKTOP_JAR_FILE, options))
        return ::testing::AssertionFailure() << whyJavaCannotStart();
    vm() = javabridge::javaVM();
    return ::testing::AssertionSuccess();
}

// The test thread created the JVM, so it is attached for good.
inline JNIEnv* env() {
    JNIEnv* e = nullptr;
    if (vm()) vm()->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6);
    return e;
}

inline jclass findClass(const char* name) {
    jclass c = env()->FindClass(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// ASCII values only: they read the same in modified UTF-8.
inline void setStaticString(const char* cls, const char* field, const char* ascii) {
    JNIEnv* e = env();
    jclass c = findClass(cls);
    jfieldID f = e->GetStaticFieldID(c, field, "Ljava/lang/String;");
    ASSERT_NE(f, nullptr) << field;
    jstring v = ascii ? e->NewStringUTF(ascii) : nullptr;
    e->SetStaticObjectField(c, f, v);
    if (v) e->DeleteLocalRef(v);
    e->DeleteLocalRef(c);
}

inline std::string callStaticAscii(const char* cls, const char* method) {
    JNIEnv* e = env();
    jclass c = findClass(cls);
    jmethodID m = e->GetStaticMethodID(c, method, "()Ljava/lang/String;");
    EXPECT_NE(m, nullptr) << method;
    auto s = static_cast<jstring>(e->CallStaticObjectMethod(c, m));
    std::string out = "null";
    if (s) {
        const char* chars = e->GetStringUTFChars(s, nullptr);
        out = chars;
        e->ReleaseStringUTFChars(s, chars);
        e->DeleteLocalRef(s);
    }
    e->DeleteLocalRef(c);
    return out;
}

// False without a JVM: tear-downs ask it after a set-up that could not start one.
inline bool pendingJavaException() {
    JNIEnv* e = env();
    return e && e->ExceptionCheck() == JNI_TRUE;
}

}  // namespace jnitest
