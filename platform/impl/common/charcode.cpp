// Character codes of the archive reader: conversions between code pages and
// stepping through texts one character at a time.
#include <cstring>

#include "platform/impl/common/charset.h"
#include "platform/rawfile.h"
#include "platform/sjis.h"

namespace platform {
namespace {

// How many bytes a character takes and in which order they lie. CodeGetChar and CodePutChar both
// switch on it, so a new value needs a case in each.
enum class Unit { Byte, DoubleByte, Utf16Le, Utf16Be, Utf8, FourLe, FourBe };

struct CodeInfo {
    int code;
    const char* iconvName;  // null: bytes pass through unchanged
    Unit unit;
};

// The 932 row must stay first, because infoFor falls back to row 0. Rows without an iconv name can
// be stepped through but not converted.
constexpr CodeInfo codeInfos[] = {
    {932, "CP932", Unit::DoubleByte}, {936, "CP936", Unit::DoubleByte},  {949, "CP949", Unit::DoubleByte},
    {950, "CP950", Unit::DoubleByte}, {1200, "UTF-16LE", Unit::Utf16Le}, {1201, "UTF-16BE", Unit::Utf16Be},
    {1252, "CP1252", Unit::Byte},     {65001, "UTF-8", Unit::Utf8},      {32764, nullptr, Unit::Byte},
    {32766, nullptr, Unit::FourLe},   {32767, nullptr, Unit::FourBe},
};

// Unknown codes are taken as 932.
const CodeInfo& infoFor(int code) {
    for (const CodeInfo& info : codeInfos)
        if (info.code == code) return info;
    return codeInfos[0];
}

// The pages other than 932 share one range, 0x81 to 0xFE. CodeGetChar passes the code of the row
// it found, so an unknown code follows the 932 rule here too.
bool isLead(int code, unsigned char byte) {
    if (code == 932) return IsLeadByte(byte);
    return byte >= 0x81 && byte <= 0xFE;
}

uint32_t readUnit16(const unsigned char* p, bool little) { return little ? (p[0] | p[1] << 8) : (p[0] << 8 | p[1]); }

void writeUnit16(char* out, uint32_t value, bool little) {
    out[little ? 0 : 1] = static_cast<char>(value & 0xFF);
    out[little ? 1 : 0] = static_cast<char>(value >> 8);
}

// Sets bytes to 0 at the terminator, else to 2 or 4. The units 0xD83D 0xDE00 give 0x10000 + (0x3D
// << 10) + 0x200 = 0x1F600. A surrogate without its partner comes back as a plain two-byte unit,
// so stepping can go on.
uint32_t getUtf16(const unsigned char* p, bool little, int* bytes) {
    uint32_t first = readUnit16(p, little);
    if (first >= 0xD800 && first < 0xDC00) {
        // Looking ahead stays inside a terminated text: the first unit is not zero, so at least
        // the terminator follows it.
        uint32_t second = readUnit16(p + 2, little);
        if (second >= 0xDC00 && second < 0xE000) {
            *bytes = 4;
            return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
        }
    }
    *bytes = first == 0 ? 0 : 2;
    return first;
}

uint32_t getUtf8(const unsigned char* p, int* bytes) {
    unsigned char c = p[0];
    // The top bits of the first byte give the length. 0 marks a byte that cannot start a sequence,
    // such as 0x80, which is then taken as a single byte.
    int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length <= 1) {
        *bytes = c == 0 ? 0 : 1;
        return c;
    }
    // Drops the length marker: for 0xE3 the mask is 0x7F >> 3 = 0x0F, which leaves 3. With 0x81
    // and 0x82 following, the loop builds 0xC1 and then 0x3042.
    uint32_t value = c & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        // The zero terminator fails this test as well, so a sequence cut off by the end of the
        // text is not read past it.
        if ((p[i] & 0xC0) != 0x80) {  // broken sequence: one byte at a time
            *bytes = 1;
            return c;
        }
        value = value << 6 | (p[i] & 0x3F);
    }
    *bytes = length;
    return value;
}

// Encodes into a local buffer first, so the length is known even when out is null. 0x3042 becomes
// 0xE3 0x81 0x82.
int putUtf8(uint32_t value, char* out) {
    char buffer[4];
    int length;
    if (value < 0x80) {
        buffer[0] = static_cast<char>(value);
        length = 1;
    } else if (value < 0x800) {
        buffer[0] = static_cast<char>(0xC0 | value >> 6);
        buffer[1] = static_cast<char>(0x80 | (value & 0x3F));
        length = 2;
    } else if (value < 0x10000) {
        buffer[0] = static_cast<char>(0xE0 | value >> 12);
        buffer[1] = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        buffer[2] = static_cast<char>(0x80 | (value & 0x3F));
        length = 3;
    } else {
        buffer[0] = static_cast<char>(0xF0 | value >> 18);
        buffer[1] = static_cast<char>(0x80 | ((value >> 12) & 0x3F));
        buffer[2] = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        buffer[3] = static_cast<char>(0x80 | (value & 0x3F));
        length = 4;
    }
    if (out) std::memcpy(out, buffer, length);
    return length;
}

}  // namespace

std::optional<std::string> ConvertCharCode(std::string_view text, int fromCode, int toCode) {
    const CodeInfo& from = infoFor(fromCode);
    const CodeInfo& to = infoFor(toCode);
    // Compares the rows found rather than the numbers passed, so an unknown code and 932 count as
    // equal. If either side has no iconv name, the bytes are copied as they are.
    if (from.code == to.code || !from.iconvName || !to.iconvName) return std::string(text);
    return impl::ConvertWithIconv(text, to.iconvName, from.iconvName);
}

// A length of 0 means the terminator or a null text, and loops such as CodeStrUpper stop on it.
// For double-byte pages the value is the two bytes joined, not a Unicode number: 0x82 0xA0 gives
// 0x82A0.
uint32_t CodeGetChar(const char* text, int code, int* bytes) {
    int length = 0;
    uint32_t value = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    if (p) {
        const CodeInfo& info = infoFor(code);
        switch (info.unit) {
        case Unit::Byte:
            value = p[0];
            length = value ? 1 : 0;
            break;
        case Unit::DoubleByte:
            // A lead byte right before the terminator is taken as a single byte; as a pair it
            // would carry the caller past the end of the text.
            if (isLead(info.code, p[0]) && p[1] != 0) {
                value = static_cast<uint32_t>(p[0] << 8 | p[1]);
                length = 2;
            } else {
                value = p[0];
                length = value ? 1 : 0;
            }
            break;
        case Unit::Utf16Le:
        case Unit::Utf16Be:
            value = getUtf16(p, info.unit == Unit::Utf16Le, &length);
            break;
        case Unit::Utf8:
            value = getUtf8(p, &length);
            break;
        case Unit::FourLe:
            // The top byte is widened before its shift, since shifting it as an int could run into
            // the sign bit.
            value = static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<uint32_t>(p[3]) << 24;
            length = value ? 4 : 0;
            break;
        case Unit::FourBe:
            value = static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1] << 16 | p[2] << 8 | p[3]);
            length = value ? 4 : 0;
            break;
        }
    }
    if (bytes) *bytes = length;
    return value;
}

// Returns the number of bytes the character needs, and with a null out only measures. No
// terminator is written, and the caller must provide room for up to 4 bytes.
int CodePutChar(uint32_t character, int code, char* out) {
    const CodeInfo& info = infoFor(code);
    switch (info.unit) {
    case Unit::Byte:
        if (out) out[0] = static_cast<char>(character);
        return 1;
    case Unit::DoubleByte:
        if (character > 0xFF) {
            if (out) {
                out[0] = static_cast<char>(character >> 8);
                out[1] = static_cast<char>(character & 0xFF);
            }
            return 2;
        }
        if (out) out[0] = static_cast<char>(character);
        return 1;
    case Unit::Utf16Le:
    case Unit::Utf16Be: {
        const bool little = info.unit == Unit::Utf16Le;
        if (character >= 0x10000) {
            if (out) {
                // For 0x1F600 the rest is 0xF600: its upper bits, 0x3D, give 0xD83D and its lower
                // ten, 0x200, give 0xDE00.
                const uint32_t rest = character - 0x10000;
                writeUnit16(out, 0xD800 + (rest >> 10), little);
                writeUnit16(out + 2, 0xDC00 + (rest & 0x3FF), little);
            }
            return 4;
        }
        if (out) writeUnit16(out, character, little);
        return 2;
    }
    case Unit::Utf8:
        return putUtf8(character, out);
    case Unit::FourLe:
    case Unit::FourBe:
        if (out)
            for (int i = 0; i < 4; ++i) {
                const int shift = info.unit == Unit::FourLe ? 8 * i : 8 * (3 - i);
                out[i] = static_cast<char>((character >> shift) & 0xFF);
            }
        return 4;
    }
    return 0;
}

// Works in place by whole characters, so the second byte of a pair is never mistaken for a letter:
// in 936, 0x81 0x61 is read as 0x8161, although 0x61 alone is 'a'.
void CodeStrUpper(char* text, int code) {
    if (!text) return;
    int length = 0;
    for (char* p = text;; p += length) {
        const uint32_t character = CodeGetChar(p, code, &length);
        if (length == 0) return;
        // A capital takes as many bytes as its small letter in these encodings, so the length just
        // read still leads to the next character.
        if (character >= 'a' && character <= 'z') CodePutChar(character - 32, code, p);
    }
}

}  // namespace platform
