// Base64 decoding with the standard alphabet.
#include "platform/base64.h"

#include <array>

namespace platform {
namespace {

constexpr int skip = -1;
constexpr int pad = -2;
constexpr int invalid = -3;

constexpr std::array<int, 256> makeTable() {
    std::array<int, 256> table{};
    table.fill(invalid);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(alphabet[i])] = i;
    for (char c : {' ', '\t', '\r', '\n'}) table[static_cast<unsigned char>(c)] = skip;
    table['='] = pad;
    return table;
}

constexpr std::array<int, 256> decodeTable = makeTable();

}  // namespace

// Characters are gathered in groups of four; "=" may only fill the last one or
// two places of the final group, and nothing but white space may follow it.
std::vector<uint8_t> Base64Decode(std::string_view text) {
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    int group[4];
    int filled = 0;
    int padding = 0;
    for (char c : text) {
        const int value = decodeTable[static_cast<unsigned char>(c)];
        if (value == skip) continue;
        if (value == invalid) return {};
        if (value == pad) {
            if (filled < 2) return {};
            ++padding;
            group[filled++] = 0;
        } else {
            if (padding > 0) return {};
            group[filled++] = value;
        }
        if (filled < 4) continue;
        const uint32_t bits = group[0] << 18 | group[1] << 12 | group[2] << 6 | group[3];
        out.push_back(static_cast<uint8_t>(bits >> 16));
        if (padding < 2) out.push_back(static_cast<uint8_t>(bits >> 8));
        if (padding < 1) out.push_back(static_cast<uint8_t>(bits));
        filled = 0;
        if (padding > 0) padding = 3;  // the group was the last one
    }
    if (filled != 0) return {};
    return out;
}

}  // namespace platform
