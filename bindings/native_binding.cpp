/*
 * Reads a script value's text for native code, either copied up to its first zero byte or kept in
 * storage the caller supplies.
 */
#include "bindings/native_binding.h"

#include <cstring>

namespace PSL {

Zorel::String toString(const variable& value) {
    variable::string text;
    value.value()->toString(text);
    if (text.absent()) return Zorel::String();
    const char* bytes = text.data();
    // The search is bounded by the length, so text without a zero byte is taken whole.
    const void* end = std::memchr(bytes, 0, text.length());
    size_t length = end ? size_t(static_cast<const char*>(end) - bytes) : text.length();
    return Zorel::String(std::string(bytes, length));
}

const char* toCString(const variable& value, variable::string& storage) {
    storage.clear();
    value.value()->toString(storage);
    return storage.absent() ? "" : storage.c_str();
}

}  // namespace PSL
