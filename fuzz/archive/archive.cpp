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
#include <unordered_set>
#include <vector>

#include "archive/archive.h"
#include "archive/decode.h"
#include "archive/stream.h"
#include "fuzz/support/fuzz.h"

namespace {

constexpr const char* keyText = "Zorel01";

// A lookup checks one name entry a component of its path, through the
// index, whatever the records list, and the file's key one more for the file
// and one a folder it lies in (at most the folder bound); no check reads more
// than datNameCheckBytes, whatever lies after the name in the table.
void checkLookup(const archive::DatArchive& a, const std::string& path, uint64_t names, uint64_t bytes) {
    const uint64_t components = uint64_t(std::count(path.begin(), path.end(), '/')) + 1;
    const uint64_t checked = a.namesChecked() - names;
    if (checked > components + 1 + archive::maxFolderDepth) std::abort();
    if (a.nameBytesRead() - bytes > checked * archive::datNameCheckBytes) std::abort();
}

// `read`, when given, holds the entries read before: each is read once, so
// what the reads decode can be held to what the archive credited.
void readWhole(const archive::DatArchive& a, const std::string& path, std::unordered_set<uint64_t>* read) {
    archive::DatFileRef ref;
    if (read != nullptr && a.findFileEntry(path.c_str(), &ref) && !read->insert(ref.entryOffset).second) return;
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
void walk(const archive::DatArchive& a, const std::string& folder, int depth, int& budget,
          std::unordered_set<uint64_t>& read) {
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
            readWhole(a, path, &read);
        }
    } while (a.findNext(*search, &entry) == 0);
    if (depth >= 8) return;
    for (const std::string& inner : folders) walk(a, inner, depth + 1, budget, read);
}

// The bytes the table block's coded stream uses, found apart from the
// reader: the stored bytes from the table offset on, unscrambled, and
// Huffman-decoded to learn where the stream ends.
uint64_t codedTableBytes(const archive::DatArchive& a, const uint8_t* data, size_t size) {
    const archive::DatHeader& h = a.header();
    const uint64_t from = std::min<uint64_t>(h.tableOffset, size);
    if (h.flags & archive::flagTableRaw) return h.tableSize;
    std::vector<uint8_t> stored(data + from, data + size);
    if (!(h.flags & archive::flagNoScramble)) {
        archive::DatKey key;
        archive::datCreateKey(keyText, 0, key);
        archive::datKeyXor(stored.data(), stored.size(), 0, key);
    }
    const int64_t decoded = archive::datDecodeHuffman(stored.data(), stored.size(), nullptr, 0);
    if (decoded < 0 || uint64_t(decoded) > stored.size() * 8) std::abort();  // the table opened
    std::vector<uint8_t> out(static_cast<size_t>(decoded));
    uint64_t used = 0;
    if (archive::datDecodeHuffman(stored.data(), stored.size(), out.data(), out.size(), &used) != decoded) std::abort();
    return used;
}

void exercise(const archive::DatArchive& a, const uint8_t* data, size_t size) {
    // The walk at open reads each entry once: within a few steps per byte of
    // the table, however its records share their entries.
    if (a.openWalkSteps() > 2 * uint64_t(a.header().tableSize) + 16) std::abort();
    // The table decoded within its bound: 64 times the bytes its coded
    // stream used (not whatever follows it) and its own MiB, and what it grew
    // past the 64 times taken from the archive's allowance.
    const uint64_t coded = codedTableBytes(a, data, size);
    if (a.tableBytes() > archive::datTableLimit(coded) || a.tableDrawn() > archive::alwaysExpandable) std::abort();
    // Each stored byte is credited once: what the files may decode to in all
    // is 64 times the archive's bytes and the allowance, and reading every
    // file once decodes no more than that.
    if (a.creditedBytes() > archive::maxExpansion * uint64_t(size) + archive::alwaysExpandable) std::abort();
    int budget = 2000;
    std::unordered_set<uint64_t> read;
    walk(a, "", 0, budget, read);
    if (a.bytesDecoded() > a.creditedBytes()) std::abort();
    readWhole(a, "readme.txt", nullptr);
    readWhole(a, "missing/none.bin", nullptr);
    // The root's first folder named again and again, as deep as a folder may
    // lie: a folder that led back to itself would make every level a folder.
    platform::FindEntry entry;
    auto search = a.findFirst("*", &entry);
    while (search && !(entry.folder && std::string(entry.name) != "."))
        if (a.findNext(*search, &entry) != 0) search.reset();
    if (search) {
        std::string deep;
        for (size_t i = 0; i < archive::maxFolderDepth; ++i) deep += std::string(entry.name) + "/";
        readWhole(a, deep + "readme.txt", nullptr);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Zorel::fuzz::enterScratch();
    {
        std::vector<uint8_t> image(data, data + size);
        archive::DatArchive inPlace;
        if (inPlace.openMemory(image.data(), image.size(), false, false, keyText, "mem") == 0)
            exercise(inPlace, data, size);
    }
    {
        archive::DatArchive copied;
        std::vector<uint8_t> image(data, data + size);
        if (copied.openMemory(image.data(), image.size(), true, true, keyText, "copy") == 0)
            exercise(copied, data, size);
    }
    Zorel::fuzz::writeFile("case.dat", data, size);
    archive::DatArchive streamed;
    if (streamed.openFile("case.dat", keyText) == 0) exercise(streamed, data, size);
    return 0;
}
