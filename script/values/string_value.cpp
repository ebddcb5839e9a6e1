#include "script/values/string_value.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace PSL {

using vString = variable::Variable::vString;

variable::string vString::textOf(Cell* right) {
    variable::string out;
    return right->value->toString(out);
}

// Leaves `count` bytes starting at `from` as a private present text.
void vString::keepBytes(unsigned from, unsigned count) {
    text.reserve(text.length());
    if (from != 0) std::memmove(text.writable(), text.writable() + from, count);
    text.setLength(count);
}

variable::Variable::vBase* vString::substitute(Cell* right) {
    text = textOf(right);
    return this;
}

void vString::reportTooLong(unsigned long long length) {
    std::printf("runtime warning : a string of %llu bytes is longer than the limit of %u\n", length, maxLength);
}

// Appends the right text; a result longer than maxLength is refused and
// leaves the text as it was.
void vString::addAssign(Cell* right) {
    const variable::string tail = textOf(right);
    unsigned long long total = (unsigned long long)text.length() + tail.length();
    if (total > maxLength) {
        reportTooLong(total);
        return;
    }
    text.appendText(tail);
}

// Drops the last n bytes.
void vString::subAssign(Cell* right) {
    if (text.absent()) return;
    int n = right->value->toInt();
    unsigned length = text.length();
    keepBytes(0, n < 0 || unsigned(n) >= length ? 0 : length - unsigned(n));
}

// Repeats the text n times. A negative count gives the empty text; a result
// longer than maxLength is refused and leaves the text as it was.
void vString::mulAssign(Cell* right) {
    if (text.absent()) return;
    int n = right->value->toInt();
    unsigned length = text.length();
    if (n <= 0 || length == 0) {
        keepBytes(0, 0);
        return;
    }
    unsigned long long total = (unsigned long long)length * unsigned(n);
    if (total > maxLength) {
        reportTooLong(total);
        return;
    }
    text.reserve(unsigned(total));
    char* bytes = text.writable();
    for (unsigned copy = 1; copy < unsigned(n); ++copy) std::memcpy(bytes + copy * length, bytes, length);
    text.setLength(unsigned(total));
}

// Keeps the first n bytes.
void vString::divAssign(Cell* right) {
    if (text.absent()) return;
    int n = right->value->toInt();
    unsigned length = text.length();
    keepBytes(0, n < 0 || unsigned(n) >= length ? length : unsigned(n));
}

// Drops the first n bytes. A shared text that would be emptied is simply let
// go, which leaves the absent string.
void vString::modAssign(Cell* right) {
    if (text.absent()) return;
    int n = right->value->toInt();
    unsigned length = text.length();
    if (n < 0 || unsigned(n) >= length) {
        if (text.shared()) {
            text.clear();
        } else {
            keepBytes(0, 0);
        }
        return;
    }
    keepBytes(unsigned(n), length - unsigned(n));
}

bool vString::equal(Cell* right) { return text == textOf(right); }
bool vString::notEqual(Cell* right) { return !(text == textOf(right)); }
bool vString::lessEqual(Cell* right) { return text <= textOf(right); }
bool vString::greaterEqual(Cell* right) { return text >= textOf(right); }
bool vString::less(Cell* right) { return !(text >= textOf(right)); }
bool vString::greater(Cell* right) { return !(text <= textOf(right)); }

void vString::negate() {
    if (text.absent()) return;
    unsigned length = text.length();
    keepBytes(0, length);
    char* bytes = text.writable();
    for (unsigned i = 0, j = length; i + 1 < j; ++i, --j) std::swap(bytes[i], bytes[j - 1]);
}

int textToInt(const char* bytes, unsigned length) {
    unsigned i = 0;
    while (i < length && (bytes[i] == ' ' || bytes[i] == '\t')) ++i;
    bool negative = i < length && bytes[i] == '-';
    if (negative) ++i;
    uint32_t number = 0;
    for (; i < length && bytes[i] >= '0' && bytes[i] <= '9'; ++i) number = number * 10 + uint32_t(bytes[i] - '0');
    return int(negative ? 0u - number : number);
}

int vString::toInt() { return textToInt(text.data(), text.length()); }

double vString::toDouble() { return std::strtod(text.c_str(), nullptr); }

variable::string& vString::toString(variable::string& out) {
    out = text;
    return out;
}

}  // namespace PSL
