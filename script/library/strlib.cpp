// The string library: byte-level work on script texts.

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "script/host.h"
#include "script/library/globals.h"
#include "script/values/base.h"

namespace PSL {
namespace {

// Argument i of a call, or the argument itself when it has no elements.
Cell* argumentAt(variable& argument, unsigned index) { return elementOrSelf(argument.cell(), index); }

// The text of a value, read in place: a string value's bytes are shared, not
// copied; other values are converted once.
class Text {
public:
    explicit Text(Cell* cell) { cell->value->toString(held_); }
    std::string_view view() const {
        return held_.absent() ? std::string_view() : std::string_view(held_.data(), held_.length());
    }

private:
    variable::string held_;
};

Text textAt(variable& argument, unsigned index) { return Text(argumentAt(argument, index)); }
int intAt(variable& argument, unsigned index) { return argumentAt(argument, index)->value->toInt(); }
Text wholeText(variable& argument) { return Text(argument.cell()); }

// A present script string holding exactly these bytes, zero bytes included.
variable makeText(std::string_view bytes) {
    variable::string text = variable::string::initHeader("");
    text.reserve(unsigned(bytes.size()));
    if (!bytes.empty()) std::memcpy(text.writable(), bytes.data(), bytes.size());
    text.setLength(unsigned(bytes.size()));
    return variable(text);
}

int signedByte(char byte) { return int(static_cast<signed char>(byte)); }

int searchFrom(std::string_view s, std::string_view pattern, int pos) {
    if (pattern.empty() || pos < 0) return -1;
    std::size_t found = s.find(pattern, std::size_t(pos));
    return found == std::string_view::npos ? -1 : int(found);
}

variable charNative(variable& n) {
    char byte = char(n.value()->toInt() & 0xFF);
    return makeText(std::string_view(&byte, 1));
}

variable ctoi(variable& s) {
    Text text = wholeText(s);
    return variable(text.view().empty() ? 0 : signedByte(text.view()[0]));
}

// Outside the text gives 0.
variable at(variable& argument) {
    Text text = textAt(argument, 0);
    std::string_view s = text.view();
    int i = intAt(argument, 1);
    return variable(i < 0 || i >= int(s.size()) ? 0 : signedByte(s[std::size_t(i)]));
}

variable length(variable& s) { return variable(int(wholeText(s).view().size())); }

variable substr(variable& argument) {
    Text text = textAt(argument, 0);
    std::string_view s = text.view();
    int start = intAt(argument, 1), n = intAt(argument, 2);
    if (start < 0 || start >= int(s.size())) return makeText("");
    if (n <= 0 || n > int(s.size()) - start) return makeText(s.substr(std::size_t(start)));
    return makeText(s.substr(std::size_t(start), std::size_t(n)));
}

variable find(variable& argument) {
    Text text = textAt(argument, 0), what = textAt(argument, 1);
    std::string_view s = text.view(), c = what.view();
    int pos = intAt(argument, 2);
    if (pos < 0 || pos >= int(s.size())) return variable(-1);
    char byte = c.empty() ? '\0' : c[0];
    std::size_t found = s.find(byte, std::size_t(pos));
    return variable(found == std::string_view::npos ? -1 : int(found));
}

variable search(variable& argument) {
    Text text = textAt(argument, 0), pattern = textAt(argument, 1);
    return variable(searchFrom(text.view(), pattern.view(), intAt(argument, 2)));
}

variable rfind(variable& argument) {
    Text text = textAt(argument, 0), what = textAt(argument, 1);
    std::string_view s = text.view(), c = what.view();
    if (s.empty()) return variable(-1);
    int pos = argument.value()->length() >= 3 ? intAt(argument, 2) : -1;
    if (pos < 0 || pos >= int(s.size())) pos = int(s.size()) - 1;
    char byte = c.empty() ? '\0' : c[0];
    std::size_t found = s.rfind(byte, std::size_t(pos));
    return variable(found == std::string_view::npos ? -1 : int(found));
}

// An empty separator gives the whole text as the one piece.
variable split(variable& argument) {
    Text text = textAt(argument, 0), separatorText = textAt(argument, 1);
    std::string_view s = text.view(), separator = separatorText.view();
    variable result(TypeCode::Object);
    if (separator.empty()) {
        result.value()->push(makeText(s).cell());
        return result;
    }
    std::size_t h = 0;
    while (true) {
        std::size_t m = s.find(separator, h);
        if (m == std::string_view::npos) m = s.size();
        result.value()->push(makeText(s.substr(h, m - h)).cell());
        h = m + separator.size();
        if (h > s.size()) break;
    }
    return result;
}

variable spline(variable& argument) {
    Text text = wholeText(argument);
    std::string_view s = text.view();
    variable result(TypeCode::Object);
    std::size_t start = 0;
    while (true) {
        std::size_t i = s.find('\n', start);
        if (i == std::string_view::npos) i = s.size();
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
variable getcharNative(variable&) {
    char byte = char(readInputByte());
    return makeText(std::string_view(&byte, 1));
}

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
