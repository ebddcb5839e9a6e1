#include "platform/impl/gl/file_bytes.h"

#include <cstdio>
#include <string>

namespace platform::impl::gl {
namespace {

// Backslashes become slashes outside double-byte characters (a trail byte
// may be 0x5C).
std::string normalise(const char* path) {
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p; ++p) {
        const bool lead = (*p >= 0x81 && *p <= 0x9F) || (*p >= 0xE0 && *p <= 0xFC);
        if (lead && p[1]) {
            out += char(*p++);
            out += char(*p);
        } else {
            out += *p == '\\' ? '/' : char(*p);
        }
    }
    return out;
}

}  // namespace

bool ReadFileBytes(const char* path, std::vector<uint8_t>& out) {
    if (!path) return false;
    FILE* f = std::fopen(normalise(path).c_str(), "rb");
    if (!f) return false;
    out.clear();
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.insert(out.end(), buffer, buffer + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool WriteFileBytes(const char* path, const std::vector<uint8_t>& bytes) {
    if (!path) return false;
    FILE* f = std::fopen(normalise(path).c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace platform::impl::gl
