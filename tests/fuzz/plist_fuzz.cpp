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
    engine::ValueMap map = FileUtils::getValueMapFromData(text, size);
    const std::string again = FileUtils::serializeValueMap(map);
    if (Value(FileUtils::getValueMapFromData(again.data(), again.size())) != Value(map)) __builtin_trap();

    engine::ValueVector vec = FileUtils::getValueVectorFromData(text, size);
    const std::string vecAgain = FileUtils::serializeValueVector(vec);
    if (Value(FileUtils::getValueVectorFromData(vecAgain.data(), vecAgain.size())) != Value(vec)) __builtin_trap();
    return 0;
}
