// Data archives: the input is an archive, opened from memory (in place, and
// as a kept scrambled copy) and as a file, listed folder by folder, and every
// file in it read to its end and seeked about.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/stream.h"
#include "fuzz/support/fuzz.h"

namespace {

constexpr const char* keyText = "Zorel01";

// One lookup checks a name an entry of each record on its path (at most the
// table's entries each) and one a folder for the file's key; no check reads
// more than datNameCheckBytes, whatever lies after the name in the table.
void checkLookup(const archive::DatArchive& a, const std::string& path, uint64_t names, uint64_t bytes) {
    const uint64_t components = uint64_t(std::count(path.begin(), path.end(), '/')) + 1;
    const uint64_t entries = a.header().tableSize / archive::fileEntrySize + 1;
    const uint64_t checked = a.namesChecked() - names;
    if (checked > components * entries + archive::maxFolderDepth + 1) std::abort();
    if (a.nameBytesRead() - bytes > checked * archive::datNameCheckBytes) std::abort();
}

void readWhole(const archive::DatArchive& a, const std::string& path) {
    archive::DatStream stream;
    const uint64_t names = a.namesChecked(), bytes = a.nameBytesRead();
    const int opened = stream.open(&a, path.c_str());
    checkLookup(a, path, names, bytes);
    if (opened != 0) return;
    uint8_t buffer[4096];
    for (int rounds = 0; stream.read(buffer, sizeof buffer) > 0 && rounds < 4096; ++rounds) {}
    stream.seek(-3, 2);
    stream.read(buffer, 10);
    stream.seek(1, 0);
    stream.read(buffer, 1);
}

// Every entry below `folder` ("" or "name/"), folders first seen first.
void walk(const archive::DatArchive& a, const std::string& folder, int depth, int& budget) {
    platform::FindEntry entry;
    auto search = a.findFirst((folder + "*").c_str(), &entry);
    if (!search) return;
    std::vector<std::string> folders;
    do {
        if (--budget < 0) return;
        std::string path = folder + entry.name;
        if (entry.folder) {
            folders.push_back(path + "/");
        } else {
            readWhole(a, path);
        }
    } while (a.findNext(*search, &entry) == 0);
    if (depth >= 8) return;
    for (const std::string& inner : folders) walk(a, inner, depth + 1, budget);
}

void exercise(const archive::DatArchive& a, size_t size) {
    // The walk at open reads each entry once: within a few steps per byte of
    // the table, however its records share their entries.
    if (a.openWalkSteps() > 2 * uint64_t(a.header().tableSize) + 16) std::abort();
    // The table decoded within its bound: 64 times its stored bytes, and
    // what it grew past that taken from the archive's allowance.
    const uint64_t stored = size - std::min<uint64_t>(a.header().tableOffset, size);
    if (a.tableBytes() > archive::datTableLimit(stored) || a.tableDrawn() > archive::alwaysExpandable) std::abort();
    int budget = 2000;
    walk(a, "", 0, budget);
    readWhole(a, "readme.txt");
    readWhole(a, "missing/none.bin");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Zorel::fuzz::enterScratch();
    {
        std::vector<uint8_t> image(data, data + size);
        archive::DatArchive inPlace;
        if (inPlace.openMemory(image.data(), image.size(), false, false, keyText, "mem") == 0) exercise(inPlace, size);
    }
    {
        archive::DatArchive copied;
        std::vector<uint8_t> image(data, data + size);
        if (copied.openMemory(image.data(), image.size(), true, true, keyText, "copy") == 0) exercise(copied, size);
    }
    Zorel::fuzz::writeFile("case.dat", data, size);
    archive::DatArchive streamed;
    if (streamed.openFile("case.dat", keyText) == 0) exercise(streamed, size);
    return 0;
}
