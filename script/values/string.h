#pragma once
// The script engine's byte string: text of string values, identifiers,
// member names and source text. One pointer to a shared, counted header,
// copied by sharing and copied on write. A null header is the absent string,
// which differs from a present string of length 0. Bytes are Shift-JIS and
// never interpreted.

#include <cstdint>

#include "script/values/pool.h"

namespace PSL {

class variable::string {
public:
    string() = default;                    // the absent string
    string(const char* text);              // null or "" give the absent string
    string(const char* text, unsigned n);  // at most n bytes, up to the first NUL
    [[gnu::always_inline]] string(const string& other) : header_(other.header_) {
        if (header_) ++header_->refcount;
    }
    string& operator=(const string& other);
    ~string() { release(); }

    // Like the C-string constructor, except that "" gives a present string of
    // length 0.
    static string initHeader(const char* text);
    // Upper-case hexadecimal digits, no prefix, no leading zeros ("0" for 0).
    static string fromHex(unsigned value);
    // One shared copy per text for the whole program, so that names compare
    // by their header first. The absent string stays absent.
    static string intern(const string& text);
    // Decimal digits with '-' when negative, written into this string.
    void setDecimal(int value);

    string concat(const string& other) const;
    // this = concat(other), appending in place (with room to spare) when this
    // string's bytes are its own.
    void appendText(const string& other);
    void append(char byte);
    void reserve(unsigned n);  // unshared and able to hold n bytes

    bool operator==(const string& other) const {
        if (header_ == other.header_) return true;
        if (!header_ || !other.header_ || header_->length != other.header_->length) return false;
        return sameBytes(header_->data, other.header_->data, header_->length);
    }
    bool operator!=(const string& other) const { return !(*this == other); }
    // The same text, told at once where both share one header (names of
    // instructions and the keys made from them are interned, see intern).
    [[gnu::always_inline]] bool equals(const string& other) const { return header_ == other.header_ || *this == other; }
    // Whether both share one header: the same text for sure, but the same text
    // may also be held apart (for checks that fall back to a full comparison).
    bool sharesText(const string& other) const { return header_ == other.header_; }
    bool operator==(const char* text) const;
    // Ordering by bytes taken as signed 8-bit numbers; the absent string sorts
    // before every present one.
    bool operator<=(const string& other) const;
    bool operator>=(const string& other) const;
    bool operator<(const string& other) const { return !(*this >= other); }
    bool operator>(const string& other) const { return !(*this <= other); }

    int find(const string& needle, int start) const;
    string substr(unsigned pos, unsigned len) const;

    bool absent() const { return header_ == nullptr; }
    unsigned length() const { return header_ ? header_->length : 0; }
    unsigned capacity() const { return header_ ? header_->capacity : 0; }
    bool shared() const { return header_ && header_->refcount > 1; }
    const char* data() const { return header_ ? header_->data : nullptr; }
    // Writes a NUL after the text (in place, also on a shared header: the
    // storage always has room for it) and returns the bytes; "" when absent.
    const char* c_str() const;
    // Writable bytes of an unshared present string (call reserve first).
    char* writable() { return header_->data; }
    void setLength(unsigned length) { header_->length = length; }
    void clear();  // becomes the absent string

private:
    struct Header : Pooled {
        uint32_t refcount;
        uint32_t capacity;
        uint32_t length;
        char* data;
    };
    static bool sameBytes(const char* a, const char* b, unsigned n) {
        for (unsigned i = 0; i < n; ++i) {
            if (a[i] != b[i]) return false;
        }
        return true;
    }
    static Header* newHeader(unsigned capacity);
    void release() {
        if (!header_ || !poolAlive) return;
        if (--header_->refcount == 0) freeHeader(header_);
        header_ = nullptr;
    }
    static void freeHeader(Header* header);

    Header* header_ = nullptr;
};

}  // namespace PSL
