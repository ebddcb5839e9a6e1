#pragma once
// A writer of data archives for the tests and benchmarks: its own LZ and
// Huffman coders and its own table layout, so the reader is checked against
// an independent writer.
#include <cstdint>
#include <string>
#include <vector>

namespace packer {

using Bytes = std::vector<uint8_t>;

Bytes toBytes(const std::string& text);

Bytes lzEncode(const Bytes& data);
Bytes huffmanEncode(const Bytes& data);
uint32_t crc32(const Bytes& data);
// The 7-byte key of a key text (the default text appended below 4 bytes).
Bytes makeKey(const std::string& keyText);

struct File {
    std::string path;  // '/' between folders
    Bytes data;
    bool lz = false;
    bool huffman = false;
    uint64_t created = 0;  // file times, 100 ns units since 1601
    uint64_t written = 0;
};

struct Options {
    std::string keyText{};  // empty: the default text
    bool noScramble = false;
    bool tableRaw = false;
    uint8_t huffmanKb = 255;  // head and tail size in KB, 255 = whole
    uint32_t charCode = 932;
};

Bytes pack(const std::vector<File>& files, const Options& options = {});

// A hostile table: `files` (at the root, in no folder) and one more folder,
// "x", whose record lists n folder entries, each naming one of n further
// records that all list those same n entries. Every record is valid on its
// own and the table codes to little, but a walk that reads every listing
// takes n * n steps.
Bytes packSharedFolders(const std::vector<File>& files, uint64_t n, const Options& options = {});
// The same folders, but the n records all list n copies of one file entry of
// x ("s"): a listing that reads every record has n * n lines.
Bytes packSharedFiles(const std::vector<File>& files, uint64_t n, const Options& options = {});

// A table block of `size` zero bytes, which reads as an empty archive (the
// root record at offset 0 lists nothing), LZ-coded at the longest match the
// form has (8194 bytes from 3 stored bytes) and then Huffman-coded: a few
// hundred KB stored for gigabytes decoded.
Bytes packZeroTable(uint64_t size, const Options& options = {});

// A root folder of `entries` file entries that all name one name record
// ("A.BIN") whose written name runs on through `tail` more bytes without a
// zero byte to the table's end, then one sound file, "readme.txt", holding
// `readme`. Every lookup in the root meets all the shared entries first.
Bytes packSharedName(uint64_t entries, uint64_t tail, const Bytes& readme, const Options& options = {});

// Where the packer put things, for tests that patch an archive.
struct Layout {
    uint64_t dataStart = 0;
    uint64_t tableOffset = 0;
    uint64_t fileTableOffset = 0;
    uint64_t dirTableOffset = 0;
    uint64_t tableSize = 0;
};
Layout layoutOf(const Bytes& archive);

void writeFile(const std::string& path, const Bytes& data);
Bytes readFile(const std::string& path);

// A root folder of `entries` empty files that all name one name entry,
// `name`, then the file "readme.txt" holding `readme`: a record that lists
// one name entry by entry, which a lookup by scanning passes over whole.
Bytes packSameName(uint64_t entries, const std::string& name, const Bytes& readme, const Options& options = {});
// A folder "d" that lists `entries` folders all named "x" that lead back to
// d, the file "y.wav" holding `contents`, and then itself: d/d/.../d/y.wav
// and d/x/.../x/y.wav, at any depth, would name that file.
Bytes packFolderListingItself(uint64_t entries, const Bytes& contents, const Options& options = {});
// One file entry at the root for every name, all pointing at the same stored
// bytes: `contents` LZ-coded once (with `lz` when given). Nothing is
// scrambled, so every entry decodes to `contents`.
Bytes packSharedStored(const std::vector<std::string>& names, const Bytes& contents, const Bytes& lz = {});
// An LZ stream of `data` that grows 64 times and no more: runs of zeros as
// matches of 256 bytes in 4, everything else as literals.
Bytes lzEncodeRuns(const Bytes& data);

}  // namespace packer
