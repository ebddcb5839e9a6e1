#pragma once
// Base64 decoding for data embedded in text files (tile layers of the maps).
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

// Decodes standard Base64 (A-Z a-z 0-9 + /, "=" padding to a multiple of four
// characters). Spaces, tabs, CR and LF anywhere are skipped. Any other
// character, misplaced padding or a truncated last group gives an empty result.
std::vector<uint8_t> Base64Decode(std::string_view text);

}  // namespace platform
