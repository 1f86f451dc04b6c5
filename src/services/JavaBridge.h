#pragma once
// Calls into the static methods of the Java utility class NxUtils. Every call looks
// the class and method up by name and JNI signature at the moment of the call; a
// missing class or method (or no Java side at all) makes the call return false and
// leaves no pending Java exception. Texts cross as real UTF-8 in both directions.
// Calls are made on the game thread; the post* functions may be called from any thread.
// The JNI side of the set-up (the JavaVM, native registration) is in JniSupport.h.

#include <functional>
#include <string>
#include <vector>

namespace javabridge {

// Class the calls go to until setJavaVM names another.
inline constexpr const char* kDefaultUtilsClass = "com/vexelgames/vexel/NxUtils";
// Class that declares the native methods videoReady, videoReward, bannerReady, shareDone.
inline constexpr const char* kDefaultActivityClass = "com/vexelgames/vexel/VexelActivity";

// True while a Java VM is installed.
bool hasJava();

// "()V" methods.
bool callVoid(const char* method);
// "(Ljava/lang/String;)V" methods.
bool callVoidString(const char* method, const std::string& arg);
// "()Ljava/lang/String;" methods; *out receives the text (empty for a Java null or a failure).
// *found (when given) tells whether the method was there, so a method that threw can be
// told from a missing one.
bool callString(const char* method, std::string* out, bool* found = nullptr);

// Log of the calls that reached a Java method: "method", or "method text" for a
// method that takes a text. Off by default, so nothing grows on the phone.
void setCallLogEnabled(bool on);
std::vector<std::string> takeCallLog();

// What the native methods do, callable from any thread: each queues its work on the
// game thread and returns at once. The work runs during the next frame.
void postVideoReady();   // NxAdsVideoDelegate::onReady
void postVideoReward();  // NxAdsVideoDelegate::onCompleted
void postShareDone();    // the pending share completion, if any

// Share completion (game thread): keeps fn until a share is reported, then runs it once.
// A newer share replaces a pending one that was never reported.
void setShareCompletion(std::function<void()> fn);

// Text conversion between UTF-8 and Java's UTF-16. Malformed input (bad UTF-8 bytes,
// lone surrogates) becomes U+FFFD; embedded NUL and characters beyond U+FFFF survive.
std::u16string utf8ToUtf16(const std::string& text);
std::string utf16ToUtf8(const std::u16string& text);

}  // namespace javabridge
