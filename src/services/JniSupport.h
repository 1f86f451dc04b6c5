#pragma once
// The JNI side of the bridge: the process-wide Java VM, thread attachment, string
// conversion and the registration of the activity's native methods. Only code in
// src/services/ includes this header.

#include <jni.h>

#include <string>

#include "services/JavaBridge.h"

namespace javabridge {

// Installs the VM and the class that calls go to (JNI form, "a/b/C"). When the class
// can be found from the calling thread, its class loader is kept too, so that threads
// attached later (which only see the system loader) still reach the app's classes.
void setJavaVM(JavaVM* vm, const char* className = kDefaultUtilsClass);
// Forgets the VM; every call takes its fallback afterwards. The VM itself stays alive.
void clearJavaVM();
JavaVM* javaVM();

// The calling thread's environment, attaching the thread when needed (it is detached
// again when the thread ends); nullptr without a VM.
JNIEnv* currentEnv();

// True when an exception was pending; it is cleared either way.
bool clearException(JNIEnv* env);

// A new local reference to a Java string holding the UTF-8 text; nullptr on failure.
jstring newJavaString(JNIEnv* env, const std::string& text);
// The string's text as UTF-8 ("" for null).
std::string javaStringToUtf8(JNIEnv* env, jstring s);

// Binds videoReady, videoReward, bannerReady and, when the class declares it, shareDone
// ("()V" each); false when one of the first three is missing.
// The Android library's JNI_OnLoad does this for the default activity class when Java
// loads it; an embedding that creates its own VM calls it after creating it.
bool registerNatives(JNIEnv* env, const char* activityClass = kDefaultActivityClass);

}  // namespace javabridge
