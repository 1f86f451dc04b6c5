#include "services/JavaBridge.h"

// Placeholder until the JNI bridge lands: behaves as if there were no Java side.
namespace javabridge {

bool callVoid(const char*) { return false; }
bool callVoidString(const char*, const std::string&) { return false; }
bool callString(const char*, std::string* out) {
    if (out) out->clear();
    return false;
}

}  // namespace javabridge
