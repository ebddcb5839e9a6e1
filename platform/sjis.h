#pragma once
// Shift-JIS (code page 932) helpers of the platform boundary. Game strings are
// Shift-JIS bytes; SDL and POSIX take UTF-8. Conversions use glibc iconv with
// one converter per thread and a fast path for plain ASCII.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// True for a byte that starts a double-byte character (0x81-0x9F, 0xE0-0xFC);
// the byte after it is its trail byte, which may look like ASCII ('\\', '{').
constexpr bool IsLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Shift-JIS -> UTF-8; nothing when the bytes do not convert.
std::optional<std::string> ToUtf8(std::string_view sjis);

// UTF-8 -> Shift-JIS; nothing when a character has no Shift-JIS form.
std::optional<std::string> FromUtf8(std::string_view utf8);

// Turns every '\\' that is a separator into '/'. A 0x5C byte that is the trail
// byte of a double-byte character stays as it is. Nothing else changes.
std::string NormalisePath(std::string_view sjis);

}  // namespace platform
