/*
 * parseUnsigned reads the digits and parseSigned adds the sign and the narrower range; both write
 * *out only on success.
 */
#include "services/DecimalText.h"

#include <limits>

namespace decimaltext {

bool parseUnsigned(const std::string& text, uint64_t* out) {
    if (text.empty() || text.size() > 20) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const uint64_t d = static_cast<uint64_t>(c - '0');
        // Tested before multiplying, because unsigned overflow would wrap unnoticed.
        if (v > (std::numeric_limits<uint64_t>::max() - d) / 10) return false;
        v = v * 10 + d;
    }
    *out = v;
    return true;
}

bool parseSigned(const std::string& text, int64_t* out) {
    const bool negative = !text.empty() && text[0] == '-';
    uint64_t magnitude = 0;
    if (!parseUnsigned(negative ? text.substr(1) : text, &magnitude)) return false;
    // The negative side reaches one further: "-9223372036854775808" is read, the same digits
    // without the sign are refused.
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0);
    if (magnitude > limit) return false;
    *out = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

}  // namespace decimaltext
