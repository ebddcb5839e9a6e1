// Compiled script code read back, then written again. Reading settles the
// code (folds constants, drops bytes that name nothing), and a function whose
// instructions were all dropped is written with an empty code that the next
// reading takes as none. From the second writing on nothing is lost or
// gained: the length stays (the labels of a code are written in the order of
// their table, which a new reading may change).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/support/fuzz.h"
#include "script/bytecode.h"
#include "script/code.h"
#include "script/values/base.h"

namespace {

std::vector<uint8_t> readAndWrite(const uint8_t* data, size_t size) {
    // The bytes after a leading F1 00 are a whole file's; others are read as
    // they stand.
    size_t skip = size >= 2 && data[0] == 0xF1 && data[1] == 0 ? 2 : 0;
    const unsigned char* cursor = data + skip;
    PSL::variable unit;
    PSL::readByteCode(cursor, data + size, unit);
    PSL::CodeBuffer buffer;
    unit.value()->writeCode(PSL::variable::string(), buffer);
    return std::vector<uint8_t>(buffer.data, buffer.data + buffer.length);
}

std::vector<uint8_t> rewritten(const std::vector<uint8_t>& form) {
    // A copy of exactly its size, so that every reading is checked for reads
    // past the end.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[form.size()]);
    std::memcpy(copy.get(), form.data(), form.size());
    return readAndWrite(copy.get(), form.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> first = readAndWrite(data, size);
    if (first.empty()) return 0;
    std::vector<uint8_t> second = rewritten(first);
    if (second.empty()) return 0;
    if (rewritten(second).size() != second.size()) std::abort();
    return 0;
}
