// The string library: byte-level work on script texts.

#include <cstdio>
#include <cstring>
#include <string>

#include "script/host.h"
#include "script/library/globals.h"
#include "script/values/base.h"

namespace PSL {
namespace {

// Argument i of a call, or the argument itself when it has no elements.
Cell* argumentAt(variable& argument, unsigned index) { return elementOrSelf(argument.cell(), index); }

std::string textAt(variable& argument, unsigned index) {
    variable::string out;
    argumentAt(argument, index)->value->toString(out);
    return out.absent() ? std::string() : std::string(out.data(), out.length());
}
int intAt(variable& argument, unsigned index) { return argumentAt(argument, index)->value->toInt(); }

std::string wholeText(variable& argument) {
    variable::string out;
    argument.value()->toString(out);
    return out.absent() ? std::string() : std::string(out.data(), out.length());
}

// A present script string holding exactly these bytes, zero bytes included.
variable makeText(const std::string& bytes) {
    variable::string text = variable::string::initHeader("");
    text.reserve(unsigned(bytes.size()));
    if (!bytes.empty()) std::memcpy(text.writable(), bytes.data(), bytes.size());
    text.setLength(unsigned(bytes.size()));
    return variable(text);
}

int signedByte(char byte) { return int(static_cast<signed char>(byte)); }

int searchFrom(const std::string& s, const std::string& pattern, int pos) {
    if (pattern.empty() || pos < 0) return -1;
    std::size_t found = s.find(pattern, std::size_t(pos));
    return found == std::string::npos ? -1 : int(found);
}

variable charNative(variable& n) { return makeText(std::string(1, char(n.value()->toInt() & 0xFF))); }

variable ctoi(variable& s) {
    std::string text = wholeText(s);
    return variable(text.empty() ? 0 : signedByte(text[0]));
}

// Outside the text gives 0.
variable at(variable& argument) {
    std::string s = textAt(argument, 0);
    int i = intAt(argument, 1);
    return variable(i < 0 || i >= int(s.size()) ? 0 : signedByte(s[std::size_t(i)]));
}

variable length(variable& s) { return variable(int(wholeText(s).size())); }

variable substr(variable& argument) {
    std::string s = textAt(argument, 0);
    int start = intAt(argument, 1), n = intAt(argument, 2);
    if (start < 0 || start >= int(s.size())) return makeText("");
    if (n <= 0 || n > int(s.size()) - start) return makeText(s.substr(std::size_t(start)));
    return makeText(s.substr(std::size_t(start), std::size_t(n)));
}

variable find(variable& argument) {
    std::string s = textAt(argument, 0), c = textAt(argument, 1);
    int pos = intAt(argument, 2);
    if (pos < 0 || pos >= int(s.size())) return variable(-1);
    char byte = c.empty() ? '\0' : c[0];
    std::size_t found = s.find(byte, std::size_t(pos));
    return variable(found == std::string::npos ? -1 : int(found));
}

variable search(variable& argument) {
    return variable(searchFrom(textAt(argument, 0), textAt(argument, 1), intAt(argument, 2)));
}

variable rfind(variable& argument) {
    std::string s = textAt(argument, 0), c = textAt(argument, 1);
    if (s.empty()) return variable(-1);
    int pos = argument.value()->length() >= 3 ? intAt(argument, 2) : -1;
    if (pos < 0 || pos >= int(s.size())) pos = int(s.size()) - 1;
    char byte = c.empty() ? '\0' : c[0];
    std::size_t found = s.rfind(byte, std::size_t(pos));
    return variable(found == std::string::npos ? -1 : int(found));
}

// An empty separator gives the whole text as the one piece.
variable split(variable& argument) {
    std::string s = textAt(argument, 0), separator = textAt(argument, 1);
    variable result(TypeCode::Object);
    if (separator.empty()) {
        result.value()->push(makeText(s).cell());
        return result;
    }
    std::size_t h = 0;
    while (true) {
        std::size_t m = s.find(separator, h);
        if (m == std::string::npos) m = s.size();
        result.value()->push(makeText(s.substr(h, m - h)).cell());
        h = m + separator.size();
        if (h > s.size()) break;
    }
    return result;
}

variable spline(variable& argument) {
    std::string s = wholeText(argument);
    variable result(TypeCode::Object);
    std::size_t start = 0;
    while (true) {
        std::size_t i = s.find('\n', start);
        if (i == std::string::npos) i = s.size();
        bool dropped = i > start && s[i - 1] == '\r';
        std::size_t end = dropped ? i - 1 : i;
        result.value()->push(makeText(s.substr(start, end - start)).cell());
        start = i + 1;
        if (start > s.size()) break;
    }
    return result;
}

// The standard input is read only while it is open to the user (the
// developer console, or a command-line runner); otherwise it counts as
// closed, so a script can never stop the game waiting for input.
int readInputByte() { return Zorel::psl::standardInput ? std::getchar() : EOF; }

// One byte; at the end of the input the end-of-file code cut to 8 bits.
variable getcharNative(variable&) { return makeText(std::string(1, char(readInputByte()))); }

// Bytes up to and including the next line feed, or up to the end of input.
variable getsNative(variable&) {
    std::string line;
    for (int byte; (byte = readInputByte()) != EOF;) {
        line.push_back(char(byte));
        if (byte == '\n') break;
    }
    return makeText(line);
}

}  // namespace

void installStringLibrary(variable& library) {
    library["char"] = charNative;
    library["ctoi"] = ctoi;
    library["at"] = at;
    library["length"] = length;
    library["substr"] = substr;
    library["find"] = find;
    library["search"] = search;
    library["rfind"] = rfind;
    library["split"] = split;
    library["spline"] = spline;
    library["getchar"] = getcharNative;
    library["gets"] = getsNative;
}

}  // namespace PSL
