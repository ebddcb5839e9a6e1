// Compiled script code read back, then written again. A form read from the
// bytes that a reading of the written form gives must write the same bytes:
// reading settles the code (folds, drops what names nothing) in one go.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> first = readAndWrite(data, size);
    if (first.empty()) return 0;
    // A copy of exactly its size, so that the second reading is checked too.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[first.size()]);
    std::memcpy(copy.get(), first.data(), first.size());
    std::vector<uint8_t> second = readAndWrite(copy.get(), first.size());
    if (second != first) std::abort();
    return 0;
}
