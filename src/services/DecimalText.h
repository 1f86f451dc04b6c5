#pragma once
// Strict base-10 reading of the decimal texts the store holds: the whole text must be
// digits (a leading '-' for the signed form) within range, else nothing is read.

#include <cstdint>
#include <string>

namespace decimaltext {

bool parseSigned(const std::string& text, int64_t* out);
bool parseUnsigned(const std::string& text, uint64_t* out);

}  // namespace decimaltext
