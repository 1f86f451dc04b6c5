#pragma once
// Calls into the static methods of the Java utility class NxUtils. Every call looks
// the method up by name and JNI signature at the moment of the call; a missing class
// or method (or no Java side at all) makes the call return false and leaves no
// pending Java exception. Texts cross as real UTF-8 in both directions.

#include <string>

namespace javabridge {

// "()V" methods.
bool callVoid(const char* method);
// "(Ljava/lang/String;)V" methods.
bool callVoidString(const char* method, const std::string& arg);
// "()Ljava/lang/String;" methods; *out receives the text (empty for a Java null).
bool callString(const char* method, std::string* out);

}  // namespace javabridge
