#pragma once
// Character steps in the codes an archive may declare. A double-byte code's
// trail byte can look like 'a'..'z', '/' or '\\'; it is never taken alone.
#include <cstddef>
#include <cstdint>
#include <string>

namespace archive {

// Bytes taken by the character at s (1 or 2; 1 at a string's last byte).
size_t datCharLength(const char* s, uint32_t charCode);
// Upper-cases ASCII letters that stand as characters of their own.
void datUpperCase(std::string& text, uint32_t charCode);
inline bool isSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace archive
