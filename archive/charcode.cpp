#include "archive/charcode.h"

#include "platform/rawfile.h"

namespace archive {

namespace {

// Names inside archives are zero-terminated bytes; codes whose units hold
// zero bytes are walked one byte at a time.
bool stepsByByte(uint32_t charCode) {
    return charCode == 1200 || charCode == 1201 || charCode == 32766 || charCode == 32767;
}

}  // namespace

size_t datCharLength(const char* s, uint32_t charCode) {
    if (stepsByByte(charCode)) return 1;
    int bytes = 0;
    platform::CodeGetChar(s, int(charCode), &bytes);
    return bytes > 0 ? size_t(bytes) : 1;
}

void datUpperCase(std::string& text, uint32_t charCode) {
    if (!stepsByByte(charCode)) {
        platform::CodeStrUpper(text.data(), int(charCode));
        return;
    }
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
}

}  // namespace archive
