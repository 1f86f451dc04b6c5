// Property-list reader: any bytes give a map or nothing, and whatever map comes out
// is written and read back unchanged.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/FileUtils.h"

using engine::FileUtils;
using engine::Value;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    engine::ValueMap map = FileUtils::parsePlist(text, size);
    const std::string again = FileUtils::plistText(map);
    if (Value(FileUtils::parsePlist(again.data(), again.size())) != Value(map)) __builtin_trap();

    engine::ValueVector vec = FileUtils::parsePlistArray(text, size);
    const std::string vecAgain = FileUtils::plistArrayText(vec);
    if (Value(FileUtils::parsePlistArray(vecAgain.data(), vecAgain.size())) != Value(vec)) __builtin_trap();
    return 0;
}
