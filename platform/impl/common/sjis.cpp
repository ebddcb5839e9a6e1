/*
 * Converts text between CP932 and UTF-8 and turns backslashes in Shift-JIS paths into slashes.
 * Plain ASCII is returned as it is; other text goes to an iconv descriptor that the calling thread
 * keeps for that direction. The strict conversions give nothing when any part fails, while the
 * lossy one goes on character by character and puts a question mark for what does not convert.
 */
#include "platform/sjis.h"

#include <iconv.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "platform/impl/common/charset.h"

namespace platform {
namespace impl {
namespace {

bool isAscii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

// One iconv descriptor per direction and thread, closed when the thread ends.
class Converter {
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~Converter() {
        if (valid()) iconv_close(handle_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // iconv_open reports failure as -1 cast to its handle type, not as null.
    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    std::optional<std::string> convert(std::string_view input) {
        if (!valid()) return std::nullopt;
        // The descriptor is reused, and an earlier conversion may have stopped midway, so its
        // state is reset first.
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        // A first guess that need not be enough: a half-width katakana takes one byte in CP932 and
        // three in UTF-8. Ten input bytes start with room for 36.
        std::string output(input.size() * 2 + 16, '\0');
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        size_t used = 0;
        while (true) {
            // Taken anew on each pass, because growing the string may move its bytes.
            char* out = output.data() + used;
            size_t outLeft = output.size() - used;
            size_t result = iconv(handle_, &in, &inLeft, &out, &outLeft);
            used = output.size() - outLeft;
            if (result != static_cast<size_t>(-1)) break;
            // E2BIG only means that the output is full. iconv has moved in and inLeft past what it
            // converted, so the next pass goes on from there. Bad or cut-off characters end the
            // whole conversion.
            if (errno != E2BIG) return std::nullopt;
            output.resize(output.size() * 2);
        }
        char* out = output.data() + used;
        size_t outLeft = output.size() - used;
        // A call without input writes out whatever the converter still holds back.
        if (iconv(handle_, nullptr, nullptr, &out, &outLeft) == static_cast<size_t>(-1)) return std::nullopt;
        output.resize(output.size() - outLeft);
        return output;
    }

private:
    iconv_t handle_;
};

Converter& converterFor(const char* to, const char* from) {
    // A small per-thread cache keyed by the pair of names.
    struct Entry {
        std::string to, from;
        std::unique_ptr<Converter> converter;
    };
    // Entries hold their converter by pointer, so a reference returned earlier stays valid when
    // the vector grows. A pair that iconv could not open is kept as well, and its conversions
    // return nothing.
    thread_local std::vector<Entry> entries;
    for (Entry& entry : entries)
        if (entry.to == to && entry.from == from) return *entry.converter;
    entries.push_back({to, from, std::make_unique<Converter>(to, from)});
    return *entries.back().converter;
}

}  // namespace

std::optional<std::string> ConvertWithIconv(std::string_view text, const char* to, const char* from) {
    return converterFor(to, from).convert(text);
}

std::string ToUtf8Lossy(std::string_view sjis) {
    if (auto converted = ToUtf8(sjis)) return *converted;
    // Convert character by character, keeping what converts.
    std::string result;
    for (size_t i = 0; i < sjis.size();) {
        // A lead byte that ends the text has no partner and is tried alone. A pair that fails is
        // replaced as a whole by one question mark.
        size_t length = IsLeadByte(static_cast<unsigned char>(sjis[i])) && i + 1 < sjis.size() ? 2 : 1;
        if (auto piece = ToUtf8(sjis.substr(i, length)))
            result += *piece;
        else
            result += '?';
        i += length;
    }
    return result;
}

}  // namespace impl

std::optional<std::string> ToUtf8(std::string_view sjis) {
    if (impl::isAscii(sjis)) return std::string(sjis);
    return impl::ConvertWithIconv(sjis, "UTF-8", "CP932");
}

std::optional<std::string> FromUtf8(std::string_view utf8) {
    if (impl::isAscii(utf8)) return std::string(utf8);
    return impl::ConvertWithIconv(utf8, "CP932", "UTF-8");
}

std::string NormalisePath(std::string_view sjis) {
    std::string result(sjis);
    for (size_t i = 0; i < result.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(result[i]);
        if (IsLeadByte(c)) {
            // A trail byte can have the value of a backslash, as in 0x83 0x5C, and replacing it
            // would destroy the character. If the lead byte is the last byte, this step just ends
            // the loop.
            ++i;  // the trail byte is part of the character
        } else if (c == '\\') {
            result[i] = '/';
        }
    }
    return result;
}

}  // namespace platform
