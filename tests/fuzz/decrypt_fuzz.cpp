// Value cipher: any text deciphers to something or nothing without fault, and any
// text without a zero byte survives encrypt then decrypt.

#include <cstddef>
#include <cstdint>
#include <string>

#include "services/CommonUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string plain = CommonUtils::decrypt(input);
    if (plain.find('\0') != std::string::npos) __builtin_trap();

    const std::string text = input.substr(0, input.find('\0'));
    const std::string enc = CommonUtils::encrypt(text);
    const size_t padded = (text.size() + 15) / 16 * 16;
    if (enc.size() != (padded + 2) / 3 * 4) __builtin_trap();
    if (CommonUtils::decrypt(enc) != text) __builtin_trap();
    return 0;
}
