/*
 * Turns little-endian header and table bytes into structs, works out how a file's stored bytes
 * divide, and derives and applies the 7-byte XOR key. The parsers read at fixed offsets and check
 * neither length nor values, so callers must pass whole records and test the header with usable().
 * Key bytes come from datCrc32, whose lookup table is the only shared state.
 */
#include "archive/format.h"

#include <array>
#include <mutex>

namespace archive {

DatHeader DatHeader::parse(const uint8_t* b) {
    DatHeader h;
    h.signature = readU16(b);
    h.version = readU16(b + 2);
    h.tableSize = readU32(b + 4);
    h.dataStart = readU64(b + 8);
    h.tableOffset = readU64(b + 16);
    h.fileTableOffset = readU64(b + 24);
    h.dirTableOffset = readU64(b + 32);
    h.charCode = readU32(b + 40);
    h.flags = readU32(b + 44);
    h.huffmanKb = b[48];
    return h;
}

uint32_t datValidCharCode(uint32_t code) {
    switch (code) {
    case 932:
    case 936:
    case 949:
    case 950:
    case 1200:
    case 1201:
    case 1252:
    case 32764:
    case 32766:
    case 32767:
    case 65001:
        return code;
    default:
        return 932;
    }
}

DatFileEntry DatFileEntry::parse(const uint8_t* b) {
    DatFileEntry e;
    e.nameOffset = readU64(b);
    e.attributes = readU64(b + 8);
    e.created = readU64(b + 16);
    e.accessed = readU64(b + 24);
    e.written = readU64(b + 32);
    e.dataOffset = readU64(b + 40);
    e.size = readU64(b + 48);
    e.lzSize = readU64(b + 56);
    e.huffmanSize = readU64(b + 64);
    return e;
}

DatDirRecord DatDirRecord::parse(const uint8_t* b) {
    return {readU64(b), readU64(b + 8), readU64(b + 16), readU64(b + 24)};
}

DatStoredLayout datStoredLayout(const DatFileEntry& entry, uint8_t huffmanKb) {
    DatStoredLayout layout;
    uint64_t afterLz = entry.lzCompressed() ? entry.lzSize : entry.size;
    if (!entry.huffmanCoded()) {
        // Without Huffman coding the LZ or plain bytes are stored as they are, and huffmanInput
        // stays 0.
        layout.storedLength = afterLz;
        return layout;
    }
    layout.huffmanInput = afterLz;
    uint64_t piece = uint64_t(huffmanKb) * 1024;
    // With huffmanKb 10 and 50000 bytes, the coder gets the first and last 10240 and 29520 stay
    // raw between them. At 20480 or fewer no middle is left, so everything is coded.
    if (huffmanKb != huffmanWhole && afterLz > 2 * piece) {
        layout.headAndTail = true;
        layout.headTail = piece;
        layout.middle = afterLz - 2 * piece;
    }
    layout.storedLength = entry.huffmanSize + layout.middle;
    return layout;
}

namespace {

const std::array<uint32_t, 256>& crcTable() {
    static std::array<uint32_t, 256> table;
    static std::once_flag built;
    // Threads may race to the first checksum; call_once makes the others wait until the table is
    // full.
    std::call_once(built, [] {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
    });
    return table;
}

}  // namespace

uint32_t datCrc32(const void* data, size_t count) {
    const auto& table = crcTable();
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void datCreateKey(const void* text, size_t length, DatKey key) {
    const char* chars = static_cast<const char*>(text);
    if (length == 0) length = std::strlen(chars);
    std::string t(chars, length);
    // Empty text thus becomes the default key text itself, and "ab" becomes "abKTVNOSEP".
    if (t.size() < 4) t += defaultKeyText;
    std::string even, odd;
    // "abcde" splits into "ace" and "bd". The first CRC fills key bytes 0 to 3, the second gives
    // its low three bytes to 4 to 6.
    for (size_t i = 0; i < t.size(); ++i) (i % 2 == 0 ? even : odd).push_back(t[i]);
    uint32_t a = datCrc32(even.data(), even.size());
    uint32_t b = datCrc32(odd.data(), odd.size());
    for (int i = 0; i < 4; ++i) key[i] = uint8_t(a >> (8 * i));
    for (int i = 0; i < 3; ++i) key[4 + i] = uint8_t(b >> (8 * i));
}

void datKeyXor(void* buffer, uint64_t length, uint64_t position, const DatKey key) {
    auto* p = static_cast<uint8_t*>(buffer);
    // Starting from the position lets a run be processed in pieces: position 10 begins at key[3].
    unsigned k = unsigned(position % 7);
    for (uint64_t i = 0; i < length; ++i) {
        p[i] ^= key[k];
        if (++k == 7) k = 0;
    }
}

}  // namespace archive
