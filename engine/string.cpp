#include "engine/string.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace Zorel {

namespace {

// True when text[i] and text[i + 1] form one double-byte character.
bool doubleByteAt(const char* text, size_t length, size_t i) {
    return isSjisLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < length &&
           isSjisTrailByte(static_cast<unsigned char>(text[i + 1]));
}

bool isBrace(char byte) { return byte == '{' || byte == '}'; }

// One pass over a format, a character at a time: does it hold a brace of its
// own, and does some double-byte character end in a brace byte?
struct FormatScan {
    bool brace = false;
    bool trailBrace = false;
};

FormatScan scanFormat(const char* text, size_t length) {
    FormatScan scan;
    for (size_t i = 0; i < length; ++i) {
        if (doubleByteAt(text, length, i))
            scan.trailBrace |= isBrace(text[++i]);
        else
            scan.brace |= isBrace(text[i]);
    }
    return scan;
}

// The formatting library scans bytes; a brace byte inside a double-byte
// character ('ボ' is 83 7B) is doubled so that the library prints it as text.
std::string escapeTrailBraces(const char* text, size_t length) {
    std::string escaped;
    escaped.reserve(length + 8);
    for (size_t i = 0; i < length; ++i) {
        bool doubleByte = doubleByteAt(text, length, i);
        escaped += text[i];
        if (!doubleByte) continue;
        char trail = text[++i];
        escaped += trail;
        if (isBrace(trail)) escaped += trail;
    }
    return escaped;
}

// Formats come from data tables, so only bare "{}" fields (and the "{{" and
// "}}" escapes) are formatted: a width, precision or index from data could ask
// for gigabytes of padding. Works on the text with trail braces doubled.
bool onlyBareFields(fmt::string_view format) {
    const char* text = format.data();
    const size_t length = format.size();
    for (size_t i = 0; i < length; ++i) {
        if (text[i] != '{') continue;
        if (i + 1 < length && (text[i + 1] == '{' || text[i + 1] == '}')) {
            ++i;
            continue;
        }
        return false;
    }
    return true;
}

}  // namespace

bool findCharSjis(const char* begin, const char* end, char ch, const char*& out) {
    const char* position = begin;
    while (position < end) {
        out = position;
        auto byte = static_cast<unsigned char>(*position);
        if (isSjisLeadByte(byte) && position + 1 < end && isSjisTrailByte(static_cast<unsigned char>(position[1]))) {
            position += 2;
            continue;
        }
        if (*position == ch) return true;
        ++position;
    }
    out = end;
    return false;
}

String::String(const String& source, int pos, int count) {
    size_t start = std::min(static_cast<size_t>(std::max(pos, 0)), source.size());
    size_t length = std::min(static_cast<size_t>(std::max(count, 0)), source.size() - start);
    assign(source, start, length);
}

String::String(String format, int value) {
    const char* text = format.c_str();
    size_t length = std::strlen(text);
    formatBraces(text, length, scanFormat(text, length).trailBrace, {value});
}

String::String(String format, int a, int b, int c, int d) {
    const char* text = format.c_str();
    size_t length = std::strlen(text);
    formatBraces(text, length, scanFormat(text, length).trailBrace, {a, b, c, d});
}

bool String::formatBracesIfAny(const char* format, std::initializer_list<int> values) {
    if (!format) return false;
    size_t length = std::strlen(format);
    FormatScan scan = scanFormat(format, length);
    if (!scan.brace) return false;
    formatBraces(format, length, scan.trailBrace, values);
    return true;
}

// "{}" formatting through the formatting library. A format it rejects (a stray
// brace, more fields than values) comes from a data table, so it is logged and
// kept as it stands rather than stopping the game. The text is formatted into
// a buffer on the stack first, so the string is allocated once at its size.
void String::formatBraces(const char* format, size_t length, bool trailBrace, std::initializer_list<int> values) {
    std::string escaped;
    fmt::string_view view(format, length);
    if (trailBrace) {
        escaped = escapeTrailBraces(format, length);
        view = fmt::string_view(escaped);
    }
    if (!onlyBareFields(view)) {
        assign(format, length);
        String("format \"%s\" not formatted: %s", format, "only {} fields are formatted").logWarn();
        return;
    }
    fmt::memory_buffer out;
    const int* v = values.begin();
    try {
        if (values.size() == 1)
            fmt::format_to(fmt::appender(out), fmt::runtime(view), v[0]);
        else
            fmt::format_to(fmt::appender(out), fmt::runtime(view), v[0], v[1], v[2], v[3]);
    } catch (const fmt::format_error& error) {
        assign(format, length);
        String("format \"%s\" not formatted: %s", format, error.what()).logWarn();
        return;
    }
    assign(out.data(), out.size());
}

String String::fromCStr() const { return String(c_str()); }

String String::fromBytes(const Bytes& bytes, int offset, int count) {
    String result;
    if (count <= 0 || offset < 0 || static_cast<size_t>(offset) >= bytes.size()) return result;
    size_t end = std::min(bytes.size(), static_cast<size_t>(offset) + static_cast<size_t>(count));
    auto first = bytes.begin() + offset;
    auto last = std::find(first, bytes.begin() + static_cast<std::ptrdiff_t>(end), std::uint8_t{0});
    result.assign(first, last);
    return result;
}

// Decimal value after leading spaces and one sign. Values beyond the int range
// wrap around (the digits are gathered in unsigned arithmetic).
int String::toInt() const {
    const char* text = data();
    size_t length = size();
    size_t i = 0;
    while (i < length && text[i] == ' ') ++i;
    char sign = i < length ? text[i] : '\0';
    if (sign == '-' || sign == '+') ++i;
    std::uint32_t value = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
    if (sign == '-') value = 0u - value;
    return static_cast<int>(value);
}

float String::toFloat() const { return static_cast<float>(std::atof(c_str())); }

// Byte-wise split; empty pieces are kept except a trailing one.
std::vector<String> String::split(const char* delimiter) const {
    std::vector<String> pieces;
    std::string text(c_str());
    size_t delimiterLength = delimiter ? std::strlen(delimiter) : 0;
    size_t start = 0;
    if (delimiterLength > 0) {
        for (size_t found; (found = text.find(delimiter, start, delimiterLength)) != std::string::npos;
             start = found + delimiterLength)
            pieces.emplace_back(text.substr(start, found - start));
    }
    if (start < text.size()) pieces.emplace_back(text.substr(start));
    return pieces;
}

// Replaces every match of `from`; the search goes on after the inserted text,
// so replacing "a" by "aa" does not loop.
void String::replaceAll(const String& from, const String& to) {
    size_t patternLength = std::strlen(from.c_str());
    if (patternLength == 0) return;
    for (size_t position = 0; (position = find(from.c_str(), position, patternLength)) != npos; position += to.size())
        replace(position, patternLength, to);
}

bool String::isDigitAt(int pos) const {
    if (pos < 0 || static_cast<size_t>(pos) >= size()) return false;
    char byte = (*this)[static_cast<size_t>(pos)];
    return byte >= '0' && byte <= '9';
}

String capitalize(String text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

bool isEmpty(const char* text) { return text == nullptr || *text == '\0'; }

}  // namespace Zorel
