// The file and binary libraries: reading loose files through C streams.
// Open streams are kept in a registry; a member that a script copied or
// overwrote is closed only when it names a registered, open stream, and only
// once.

#include <cstdio>
#include <set>
#include <string>

#include "script/library/globals.h"
#include "script/values/base.h"
#include "script/values/string_value.h"
#include "script/vm.h"

namespace PSL {
namespace {

// The member that ties a script object to its stream. Opening writes it, closing overwrites it and
// the read natives find the stream through it, so they must all use this one text.
const char* const streamMember = "$$__FILE*fp__$$";

// The set is made on first use and never deleted, so a script destructor that closes its file
// during exit still finds it.
std::set<std::FILE*>& openStreams() {
    static auto* streams = new std::set<std::FILE*>;
    return *streams;
}

// A failed open registers nothing, so null is never in the registry.
std::FILE* openStream(const std::string& path, const char* mode) {
    std::FILE* stream = std::fopen(path.c_str(), mode);
    if (stream) openStreams().insert(stream);
    return stream;
}

// The pointer is only compared with the registered ones until erase finds it; null, or a stream
// closed before, matches nothing and is left alone.
void closeStream(void* pointer) {
    auto* stream = static_cast<std::FILE*>(pointer);
    if (openStreams().erase(stream)) std::fclose(stream);
}

// The stream of a file object, or null when it holds none that is open.
std::FILE* streamOf(variable& self) {
    if (!self.value()->toBool()) return nullptr;
    Cell* member = self.value()->findMember(variable::string(streamMember));
    if (!member) return nullptr;
    auto* stream = static_cast<std::FILE*>(member->value->toPointer());
    return openStreams().count(stream) ? stream : nullptr;
}

std::string pathOf(variable& argument) {
    variable::string out;
    argument.value()->toString(out);
    return out.absent() ? std::string() : std::string(out.data(), out.length());
}

void setStream(variable& object, void* stream, const std::string& name) {
    object.value()->setMember(variable::string(streamMember), variable(stream).cell());
    object.value()->setMember(variable::string("name"), variable(variable::string::initHeader(name.c_str())).cell());
}

// The distance from the current position to the end, with the position put back: at 10 in a
// 100-byte file it gives 90. A stream that cannot seek gives 0.
long bytesLeft(std::FILE* stream) {
    long here = std::ftell(stream);
    if (here < 0 || std::fseek(stream, 0, SEEK_END) != 0) return 0;
    long end = std::ftell(stream);
    std::fseek(stream, here, SEEK_SET);
    return end > here ? end - here : 0;
}

using Installer = void (*)(variable&);

// With a true `this` the object is reopened in place and returned even on failure; otherwise a new
// object is made, and a failed open gives 0.
variable openWith(variable& self, variable& argument, const char* mode, Installer install) {
    std::string path = pathOf(argument);
    if (self.value()->toBool()) {
        // The old stream must be closed before setStream overwrites the member that names it, or
        // it would stay open with nothing here to find it by.
        if (Cell* member = self.value()->findMember(variable::string(streamMember)))
            closeStream(member->value->toPointer());
        std::FILE* stream = openStream(path, mode);
        // After a failed open the member holds a null pointer and the name is empty, so later
        // reads find no stream.
        setStream(self, stream, stream ? path : std::string());
        return self.pointer();
    }
    std::FILE* stream = openStream(path, mode);
    if (!stream) return variable(0);
    // The natives go into a temporary prototype, and calling that makes the object; the stream is
    // attached only afterwards, to the result.
    variable prototype(TypeCode::Object);
    install(prototype);
    variable object;
    {
        PSLVM machine(globalObject());
        prototype.value()->invokeNoArg(object, machine, prototype.cell());
    }
    setStream(object, stream, path);
    return object.pointer();
}

// Declared ahead because the open natives pass these installers on, while the installers in turn
// register the open natives.
void installFile(variable& library);
void installBinary(variable& library);

variable openText(variable& self, variable& argument) { return openWith(self, argument, "r", installFile); }
variable openBytes(variable& self, variable& argument) { return openWith(self, argument, "rb", installBinary); }

// This also serves as the destructor, so it may run again after an explicit close.
variable closeNative(variable& self, variable& argument) {
    if (self.value()->toBool()) {
        if (Cell* member = self.value()->findMember(variable::string(streamMember)))
            closeStream(member->value->toPointer());
        // A later fopen may reuse the closed stream's address; clearing the member keeps this
        // object from matching that new stream.
        self.value()->setMember(variable::string(streamMember), variable(0).cell());
        self.value()->setMember(variable::string("name"), variable(variable::string::initHeader("")).cell());
    }
    return argument.clone();
}

// Text mode: a carriage return before a line feed is dropped and a Ctrl+Z
// byte ends the input. The text ends at the first zero byte.
variable readText(variable& self, variable& argument) {
    std::FILE* stream = streamOf(self);
    int n = argument.value()->toInt();
    // One read makes at most the longest text a script may make; asking for
    // more is fine while the file ends first.
    const int limit = int(variable::Variable::vString::maxLength);
    const bool capped = n > limit;
    if (capped) n = limit;
    std::string text;
    if (stream && n > 0) {
        // Reserves the smaller of the two, so asking for a million bytes with 10 left reserves 10.
        long left = bytesLeft(stream);
        text.reserve(std::size_t(left < n ? left : n));
        // The limit counts bytes kept, not bytes read: with n = 3, "a\r\nb" gives "a\nb" after
        // four bytes.
        while (int(text.size()) < n) {
            int c = std::fgetc(stream);
            if (c == EOF) break;
            if (c == 0x1A) {
                // Moving to the end makes later reads of this stream stop at once too.
                std::fseek(stream, 0, SEEK_END);
                break;
            }
            if (c == '\r') {
                // Any other byte goes back to be read next, so "\r\r\n" becomes "\r\n".
                int next = std::fgetc(stream);
                if (next == '\n')
                    c = '\n';
                else if (next != EOF)
                    std::ungetc(next, stream);
            }
            text.push_back(char(c));
        }
        if (capped && int(text.size()) == n && bytesLeft(stream) > 0)
            variable::Variable::vString::reportTooLong((unsigned long long)n + (unsigned long long)bytesLeft(stream));
    }
    // The cut comes after reading, so the bytes behind the zero are already consumed and the next
    // read continues after them.
    std::size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    return variable(variable::string::initHeader(text.c_str()));
}

// Reads up to n units, 4-byte words or single bytes, into an object of Hex values.
template <bool Words>
variable readUnits(variable& self, variable& argument) {
    std::FILE* stream = streamOf(self);
    int n = argument.value()->toInt();
    variable result(TypeCode::Object);
    if (!stream || n == 0) return result.clone();
    int read = 0;
    bool ended = false;
    for (; read < n; ++read) {
        unsigned unit = 0;
        if (Words) {
            unsigned char bytes[4];
            // Fewer than four bytes at the end make no word: 10 bytes give two words and the last
            // two bytes are dropped.
            if (std::fread(bytes, 4, 1, stream) != 1) {
                ended = true;
                break;
            }
            // Lowest byte first: 78 56 34 12 gives 0x12345678. The top byte is made unsigned
            // before the shift, since 0x80 and above would not fit an int.
            unit = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | unsigned(bytes[3]) << 24;
        } else {
            int c = std::fgetc(stream);
            if (c == EOF) {
                ended = true;
                break;
            }
            unit = unsigned(c);
        }
        variable hex(TypeCode::Hex);
        hex.value()->addAssign(variable(int(unit)).cell());
        result.value()->push(hex.cell());
    }
    // Asking for 10 units with 4 left stores a length of 4.
    result.value()->setMember(variable::string("length"), variable(ended ? read : n).cell());
    return result.clone();
}

void installFile(variable& library) {
    setMember(library, "open", variable(openText));
    setMember(library, "close", variable(closeNative));
    setMember(library, "destructor", variable(closeNative));
    setMember(library, "read", variable(readText));
}

void installBinary(variable& library) {
    setMember(library, "open", variable(openBytes));
    setMember(library, "close", variable(closeNative));
    setMember(library, "destructor", variable(closeNative));
    setMember(library, "read", variable(readUnits<false>));
    setMember(library, "readdw", variable(readUnits<true>));
}

}  // namespace

// The library gets the same natives as the objects openWith makes, so `open` works from either.
void installFileLibrary(variable& library) { installFile(library); }
void installBinaryLibrary(variable& library) { installBinary(library); }

}  // namespace PSL
