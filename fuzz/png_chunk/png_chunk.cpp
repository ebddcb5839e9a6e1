// The save data hidden in a PNG file's private chunk: the input is the file;
// the chunk is read whole and in part, then a new chunk is written into the
// file and must read back as written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/file.h"
#include "fuzz/support/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Zorel::fuzz::enterScratch();
    Zorel::fuzz::writeFile("shot.png", data, size);
    for (int length : {-1, 0, 1, 16, 100000}) (void)Zorel::readPngChunk("shot.png", length);
    const Zorel::Bytes saved = {'s', 'a', 'v', 'e', 0, 1, 2, 0xFF};
    // A file that held no save chunk before gives back exactly what was written;
    // one that did (even an empty one) keeps giving its own first.
    const bool hadChunk = Zorel::fuzz::textOf(data, size).find("saVe") != std::string_view::npos;
    if (Zorel::writePngChunk("shot.png", saved, int(saved.size())) && !hadChunk) {
        if (Zorel::readPngChunk("shot.png", -1) != saved) std::abort();
    }
    return 0;
}
