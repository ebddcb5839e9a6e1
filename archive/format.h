#pragma once
// The data archive format: a 64-byte header, the stored bytes of every file,
// and a table block holding the name table, the file-entry table and the
// directory table. Every integer is little-endian.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace archive {

constexpr uint16_t datSignature = 0x5844;  // "DX"
constexpr uint16_t datVersion = 8;
constexpr size_t headerSize = 64;
constexpr size_t fileEntrySize = 72;
constexpr size_t dirRecordSize = 32;
constexpr uint64_t absent = ~0ull;  // "not compressed", "no parent"
constexpr uint64_t directoryAttribute = 0x10;
constexpr uint32_t flagNoScramble = 1;
constexpr uint32_t flagTableRaw = 2;
constexpr uint8_t huffmanWhole = 255;
constexpr const char* defaultKeyText = "KTVNOSEP";
constexpr size_t maxKeyText = 63;
constexpr size_t fileKeyBuffer = 2048;
constexpr size_t maxFileKeyText = 2040;
// Folders nest at most this deep; a walk over the whole tree stops there.
constexpr size_t maxFolderDepth = 256;

inline uint16_t readU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t readU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint64_t readU64(const uint8_t* p) { return readU32(p) | uint64_t(readU32(p + 4)) << 32; }

struct DatHeader {
    uint16_t signature = 0;
    uint16_t version = 0;
    uint32_t tableSize = 0;
    uint64_t dataStart = 0;
    uint64_t tableOffset = 0;
    uint64_t fileTableOffset = 0;
    uint64_t dirTableOffset = 0;
    uint32_t charCode = 0;
    uint32_t flags = 0;
    uint8_t huffmanKb = 0;  // N: head and tail size in KB, 255 = whole files

    static DatHeader parse(const uint8_t* bytes);  // headerSize bytes
    bool usable() const { return signature == datSignature && version == datVersion; }
};

// Name codes the archive may declare; anything else reads as Shift-JIS.
uint32_t datValidCharCode(uint32_t code);

struct DatFileEntry {
    uint64_t nameOffset = 0;
    uint64_t attributes = 0;
    uint64_t created = 0;
    uint64_t accessed = 0;
    uint64_t written = 0;
    uint64_t dataOffset = 0;  // files: from the data start; directories: their record
    uint64_t size = 0;
    uint64_t lzSize = absent;
    uint64_t huffmanSize = absent;

    static DatFileEntry parse(const uint8_t* bytes);  // fileEntrySize bytes
    bool isDirectory() const { return (attributes & directoryAttribute) != 0; }
    bool lzCompressed() const { return lzSize != absent; }
    bool huffmanCoded() const { return huffmanSize != absent; }
};

struct DatDirRecord {
    uint64_t selfEntry = 0;    // its own file entry
    uint64_t parent = absent;  // the parent's record, absent for the root
    uint64_t count = 0;
    uint64_t firstEntry = 0;  // entries are consecutive

    static DatDirRecord parse(const uint8_t* bytes);  // dirRecordSize bytes
};

// How a file's stored bytes are laid out: an optional Huffman-coded part, an
// optional raw middle piece, and what Huffman decoding yields.
struct DatStoredLayout {
    uint64_t huffmanInput = 0;  // bytes fed to the Huffman coder (LZ size or S)
    bool headAndTail = false;
    uint64_t headTail = 0;  // N KB; the coded part decodes to 2 x headTail bytes
    uint64_t middle = 0;    // raw middle piece
    uint64_t storedLength = 0;
};
DatStoredLayout datStoredLayout(const DatFileEntry& entry, uint8_t huffmanKb);

using DatKey = uint8_t[7];

uint32_t datCrc32(const void* data, size_t count);
// Makes the 7-byte key from a key text; length 0 takes the string length.
void datCreateKey(const void* text, size_t length, DatKey key);
// XORs byte k of the run with key[(position + k) mod 7]; its own inverse.
void datKeyXor(void* buffer, uint64_t length, uint64_t position, const DatKey key);

}  // namespace archive
