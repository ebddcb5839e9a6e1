#pragma once
// Conversions shared by the platform's own code (not part of the kit).
#include <optional>
#include <string>
#include <string_view>

namespace platform::impl {

// Any pair of iconv encodings; nothing when the text does not convert.
std::optional<std::string> ConvertWithIconv(std::string_view text, const char* to, const char* from);

// Shift-JIS -> UTF-8 for display: characters that do not convert become '?'.
std::string ToUtf8Lossy(std::string_view sjis);

}  // namespace platform::impl
