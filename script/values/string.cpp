/*
 * Builds, joins, cuts and compares texts whose counted header and bytes share one pool block.
 * Builders take a header with refcount 1 from newHeader, fill in the bytes and set the length;
 * freeHeader returns the block once the last holder releases it. Writers such as append and
 * setDecimal call reserve first, which gives them a header of their own with enough room. Length
 * alone marks the end of a text, since no terminating NUL is stored until c_str writes one.
 */
#include "script/values/string.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace PSL {

using string = variable::string;

// A header and its bytes (with room for a NUL) are one block from the pool,
// the bytes right after the header.
string::Header* string::newHeader(unsigned capacity) {
    // The extra byte is not counted in capacity; c_str puts its NUL there when length equals
    // capacity.
    auto* header = ::new (Pool::instance().take(sizeof(Header) + std::size_t(capacity) + 1)) Header;
    header->refcount = 1;
    header->capacity = capacity;
    header->length = 0;
    header->data = reinterpret_cast<char*>(header + 1);
    return header;
}

string::string(const char* text) {
    if (!text || !*text) return;
    unsigned n = unsigned(std::strlen(text));
    header_ = newHeader(n);
    std::memcpy(header_->data, text, n);
    header_->length = n;
}

string::string(const char* text, unsigned n) {
    if (n == 0 || !text || !*text) return;  // n == 0: text may point just past its bytes
    // Capacity is n even when a NUL ends the text sooner: "ab", a NUL and "cd" with n = 5 give
    // length 2 and capacity 5.
    header_ = newHeader(n);
    unsigned copied = 0;
    while (copied < n && text[copied]) {
        header_->data[copied] = text[copied];
        ++copied;
    }
    header_->length = copied;
}

string& string::operator=(const string& other) {
    if (other.header_) ++other.header_->refcount;
    release();
    header_ = other.header_;
    return *this;
}

void string::freeHeader(Header* header) {
    // Has to be the size newHeader asked for, so capacity must not change during a header's life.
    Pool::instance().giveBack(header, sizeof(Header) + std::size_t(header->capacity) + 1);
}

void string::clear() { release(); }

string string::initHeader(const char* text) {
    string result(text);
    // The constructor leaves both null and "" absent; testing text tells them apart, so that only
    // "" gets a header.
    if (!result.header_ && text) result.header_ = newHeader(0);
    return result;
}

// Digits come out lowest first and are copied in reverse: 47 yields F, then 2, and is stored as
// 2F. The do loop gives 0 its one digit.
string string::fromHex(unsigned value) {
    string result;
    result.header_ = newHeader(11);
    char digits[8];
    unsigned count = 0;
    do {
        digits[count++] = "0123456789ABCDEF"[value & 15];
        value >>= 4;
    } while (value);
    for (unsigned i = 0; i < count; ++i) result.header_->data[i] = digits[count - 1 - i];
    result.header_->length = count;
    return result;
}

void string::setDecimal(int value) {
    // Eleven bytes hold the longest result, -2147483648: a sign and ten digits. The old text is
    // overwritten, so it does not matter if reserve cuts it.
    reserve(11);
    char digits[10];
    unsigned count = 0;
    // Through unsigned, so that the smallest int needs no negation of its own.
    uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    do {
        digits[count++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    unsigned length = 0;
    if (value < 0) header_->data[length++] = '-';
    while (count > 0) header_->data[length++] = digits[--count];
    header_->length = length;
}

string string::concat(const string& other) const {
    if (!header_) return other;
    if (!other.header_) return *this;
    string result;
    result.header_ = newHeader(header_->length + other.header_->length);
    std::memcpy(result.header_->data, header_->data, header_->length);
    std::memcpy(result.header_->data + header_->length, other.header_->data, other.header_->length);
    result.header_->length = header_->length + other.header_->length;
    return result;
}

void string::appendText(const string& other) {
    if (!other.header_) return;
    // Appending a string to itself must take this path too: growing in place would release the
    // very header that the source bytes are read from.
    if (!header_ || header_->refcount != 1 || header_ == other.header_) {
        *this = concat(other);
        return;
    }
    unsigned total = header_->length + other.header_->length;
    if (total > header_->capacity) {
        // Doubling keeps repeated appends cheap: capacity 10 and length 8 plus 5 bytes need 13 and
        // get 20. A capacity whose double would not fit 32 bits grows to the exact total.
        unsigned doubled = header_->capacity > 0x7FFFFFFFu ? total : 2 * header_->capacity;
        Header* fresh = newHeader(std::max(total, doubled));
        std::memcpy(fresh->data, header_->data, header_->length);
        fresh->length = header_->length;
        release();
        header_ = fresh;
    }
    std::memcpy(header_->data + header_->length, other.header_->data, other.header_->length);
    header_->length = total;
}

void string::append(char byte) {
    if (!header_) {
        header_ = newHeader(11);
        header_->data[0] = byte;
        header_->length = 1;
        return;
    }
    // A full private header of 11 bytes asks for 12 here and gets 23, so a run of appends
    // allocates once in twelve bytes.
    reserve(header_->length + 1);
    header_->data[header_->length++] = byte;
}

// Copy on write: a shared or too small header is replaced by a private one
// with 11 bytes of slack.
void string::reserve(unsigned n) {
    if (header_ && header_->refcount == 1 && header_->capacity >= n) return;
    Header* fresh = newHeader(n + 11);
    if (header_) {
        // A shared text can be longer than the new block: reserve(5) on a shared text of 40 bytes
        // keeps the first 16. Callers that need the whole text pass at least its length.
        unsigned keep = std::min(header_->length, n + 11);
        std::memcpy(fresh->data, header_->data, keep);
        fresh->length = keep;
    }
    // Comes after the copy, because it may free the old bytes.
    release();
    header_ = fresh;
}

string string::intern(const string& text) {
    // Kept for the life of the program, like the names it holds.
    static auto* table = new std::unordered_map<std::string_view, string>;
    if (!text.header_) return text;
    // The key only views the header's bytes. The string stored beside it holds a reference to that
    // header, which keeps the view valid.
    std::string_view bytes(text.header_->data, text.header_->length);
    auto found = table->find(bytes);
    if (found != table->end()) return found->second;
    // Sharing is safe: every writer copies a shared text first.
    table->emplace(bytes, text);
    return text;
}

// Null counts as "", and both an absent string and a present one of length 0 equal it, although
// the comparison of two strings tells those apart.
bool string::operator==(const char* text) const {
    if (!text) text = "";
    if (!header_) return *text == 0;
    std::size_t n = std::strlen(text);
    return n == header_->length && std::memcmp(header_->data, text, n) == 0;
}

namespace {
// -1, 0 or 1 from the first differing byte (signed), 0 when one text is a
// prefix of the other.
int compareSigned(const char* a, const char* b, unsigned n) {
    for (unsigned i = 0; i < n; ++i) {
        // The cast fixes the order whatever the sign of plain char: byte 0x82 counts as -126 and
        // sorts before 'A', which is 65.
        auto x = static_cast<signed char>(a[i]);
        auto y = static_cast<signed char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}
}  // namespace

bool string::operator<=(const string& other) const {
    if (header_ == other.header_ || !header_) return true;
    if (!other.header_) return false;
    int order = compareSigned(header_->data, other.header_->data, std::min(header_->length, other.header_->length));
    if (order != 0) return order < 0;
    // One text is a prefix of the other here, so the shorter sorts first: "ab" <= "abc" holds
    // because 2 <= 3.
    return header_->length <= other.header_->length;
}

bool string::operator>=(const string& other) const {
    // These tests mirror those of operator<=, since < and > are made by negating the two; a change
    // to the order must be made in both.
    if (header_ == other.header_) return true;
    if (!header_) return false;
    if (!other.header_) return true;
    int order = compareSigned(header_->data, other.header_->data, std::min(header_->length, other.header_->length));
    if (order != 0) return order > 0;
    return header_->length >= other.header_->length;
}

// Gives the offset from the start of the text, not from start: "bc" in "abcabc" from 2 is found at
// 4. An empty or absent needle is never found, and a negative start counts as 0.
int string::find(const string& needle, int start) const {
    unsigned n = needle.length();
    if (n == 0 || n > length()) return -1;
    if (start < 0) start = 0;
    for (unsigned p = unsigned(start); p + n <= header_->length; ++p) {
        if (std::memcmp(header_->data + p, needle.header_->data, n) == 0) return int(p);
    }
    return -1;
}

string string::substr(unsigned pos, unsigned len) const {
    if (!header_ || pos >= header_->length) return string();
    // A len of 0 means up to the end: substr(2, 0) of "abcdef" is "cdef". The subtraction cannot
    // wrap, as pos is below the length here, whereas pos + len could.
    if (len == 0 || len > header_->length - pos) len = header_->length - pos;
    string result;
    result.header_ = newHeader(len);
    std::memcpy(result.header_->data, header_->data + pos, len);
    result.header_->length = len;
    return result;
}

const char* string::c_str() const {
    if (!header_) return "";
    header_->data[header_->length] = 0;
    return header_->data;
}

}  // namespace PSL
