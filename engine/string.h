#pragma once
// The engine's string: a byte string holding Shift-JIS text, with the
// formatting constructors, conversions and the few text operations the game
// uses everywhere (paths, table keys, cell values, log lines, drawn texts).
#include <concepts>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

namespace Zorel {

// Files and save blocks are handled as vectors of unsigned bytes.
using Bytes = std::vector<std::uint8_t>;

// Arguments the printf form accepts: numbers, enums and pointers (C strings).
// Class objects are refused at compile time instead of being passed through "...".
template <class T>
concept PrintfArgument =
    std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T> || std::is_null_pointer_v<T>;

class String : public std::string {
public:
    String() = default;
    String(const char* text) : std::string(text ? text : "") {}
    String(const std::string& text) : std::string(text) {}
    String(std::string&& text) : std::string(std::move(text)) {}
    String(const String&) = default;
    String(String&&) noexcept = default;
    String& operator=(const String&) = default;
    String& operator=(String&&) noexcept = default;
    virtual ~String() = default;

    // `count` copies of `ch`.
    String(int count, char ch) : std::string(count > 0 ? count : 0, ch) {}

    // The bytes of `source` from `pos` on, at most `count` of them.
    String(const String& source, int pos, int count);

    // Formatting from a C-string format. With one int (or four ints) and a
    // format that holds a brace, the "{}" rules apply ("{}", "{}%", "ボ{}マ");
    // otherwise the C library's printf conventions ("%d", "%02d", "%s", "%.2f").
    template <class... Args>
    requires(sizeof...(Args) > 0 && (PrintfArgument<Args> && ...)) String(const char* format, Args... args) {
        if constexpr ((std::is_same_v<Args, int> && ...) && (sizeof...(Args) == 1 || sizeof...(Args) == 4)) {
            if (formatBracesIfAny(format, {args...})) return;
        }
        formatPrintf(format, args...);
    }

    // "{}" forms with the format held in a string.
    String(String format, int value);
    String(String format, int a, int b, int c, int d);

    String fromCStr() const;
    static String fromBytes(const Bytes& bytes, int offset, int count);

    int toInt() const;
    float toFloat() const;
    std::vector<String> split(const char* delimiter) const;
    void replaceAll(const String& from, const String& to);
    bool isDigitAt(int pos) const;

    // Log lines (engine/log.h): "[Info]", "[Warn]" and "[Error]".
    void logInfo() const;
    void logWarn() const;
    void logError() const;

private:
    bool formatBracesIfAny(const char* format, std::initializer_list<int> values);
    void formatBraces(const char* format, size_t length, bool trailBrace, std::initializer_list<int> values);

    template <class... Args>
    void formatPrintf(const char* format, Args... args) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
        int length = std::snprintf(nullptr, 0, format, args...);
        if (length <= 0) return;
        resize(static_cast<size_t>(length));
        std::snprintf(data(), static_cast<size_t>(length) + 1, format, args...);
#pragma GCC diagnostic pop
    }
};

// A string returned by table and XML lookups; usable directly as an int.
class ReturnValue : public String {
public:
    using String::String;
    ReturnValue() = default;
    ReturnValue(const String& text) : String(text) {}
    ReturnValue(String&& text) : String(std::move(text)) {}
    operator int() const { return toInt(); }
};

String capitalize(String text);
bool isEmpty(const char* text);

// Shift-JIS lead and trail bytes: a lead byte followed by a trail byte is one
// double-byte character whose second byte may equal an ASCII symbol.
inline bool isSjisLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}
inline bool isSjisTrailByte(unsigned char byte) { return byte >= 0x40 && byte <= 0xFC; }

// Finds `ch` between `begin` and `end` one character at a time, never inside
// a double-byte character. `out` is the match, or `end` when there is none.
bool findCharSjis(const char* begin, const char* end, char ch, const char*& out);

}  // namespace Zorel

template <>
struct std::hash<Zorel::String> {
    size_t operator()(const Zorel::String& text) const noexcept { return std::hash<std::string>()(text); }
};

template <>
struct std::hash<Zorel::ReturnValue> {
    size_t operator()(const Zorel::ReturnValue& text) const noexcept { return std::hash<std::string>()(text); }
};
