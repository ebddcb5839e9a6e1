/*
 * Checks the archive's key making, key scrambling and stored-size arithmetic without opening an
 * archive. Expected values come from known constants, from the test packer's own CRC and key code,
 * or from comparing two calls that must agree.
 */
#include "archive/format.h"

#include <gtest/gtest.h>

#include "archive/packer.h"

namespace {

using packer::Bytes;

// With length 0 the text runs to its terminating zero; any other length cuts it there.
Bytes keyOf(const std::string& text, size_t length = 0) {
    archive::DatKey key;
    archive::datCreateKey(text.data(), length, key);
    return Bytes(key, key + 7);
}

TEST(ArchiveKeys, Crc32IsTheCommonReflectedCrc) {
    EXPECT_EQ(archive::datCrc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(archive::datCrc32("", 0), 0u);
}

TEST(ArchiveKeys, KeyComesFromTheCrcsOfEvenAndOddBytes) {
    // "ABCDEFG": even bytes "ACEG", odd bytes "BDF".
    uint32_t even = packer::crc32(packer::toBytes("ACEG"));
    uint32_t odd = packer::crc32(packer::toBytes("BDF"));
    // Low byte first, all four bytes of the even CRC and three of the odd one; its top byte is
    // left out to make seven.
    Bytes expected = {uint8_t(even), uint8_t(even >> 8), uint8_t(even >> 16), uint8_t(even >> 24),
                      uint8_t(odd),  uint8_t(odd >> 8),  uint8_t(odd >> 16)};
    EXPECT_EQ(keyOf("ABCDEFG"), expected);
}

TEST(ArchiveKeys, ShortTextsTakeTheDefaultTextBehind) {
    EXPECT_EQ(keyOf("abc"), keyOf("abcKTVNOSEP"));
    EXPECT_NE(keyOf("abcd"), keyOf("abcdKTVNOSEP"));
    EXPECT_EQ(keyOf("abcd"), packer::makeKey("abcd"));
    EXPECT_EQ(keyOf(""), keyOf("KTVNOSEP"));
    EXPECT_EQ(keyOf("abcdefgh", 3), keyOf("abcKTVNOSEP")) << "a given length below 4";
    EXPECT_EQ(keyOf("abcdefgh", 5), keyOf("abcde"));
}

TEST(ArchiveKeys, ScramblingRunsOnFromItsStartPosition) {
    Bytes key = keyOf("key text");
    Bytes whole(40, 0);
    // XOR onto zeros leaves the bare key stream, which the parts below are compared with.
    archive::datKeyXor(whole.data(), whole.size(), 0, key.data());
    for (uint64_t start : {1ull, 6ull, 7ull, 13ull}) {
        Bytes part(whole.size() - start, 0);
        archive::datKeyXor(part.data(), part.size(), start, key.data());
        EXPECT_TRUE(std::equal(part.begin(), part.end(), whole.begin() + long(start))) << start;
    }
    Bytes far(3, 0);
    archive::datKeyXor(far.data(), far.size(), (1ull << 40) + 5, key.data());
    // 2^40 leaves 2 when divided by 7, so this start falls on key[0]; a start cut to 32 bits would
    // give key[5].
    EXPECT_EQ(far, (Bytes{key[((1ull << 40) + 5) % 7], key[((1ull << 40) + 6) % 7], key[((1ull << 40) + 7) % 7]}));
    archive::datKeyXor(whole.data(), whole.size(), 0, key.data());
    EXPECT_EQ(whole, Bytes(40, 0)) << "its own inverse";
}

TEST(ArchiveLayout, HuffmanInputOfTwiceTheHeadSizeIsCodedWhole) {
    archive::DatFileEntry entry;
    entry.size = 2048;
    entry.huffmanSize = 100;
    // The 1 counts KiB kept at each end: 2048 bytes are all head and tail, while 2049 leave a
    // middle of one byte, stored beside the 100 coded ones.
    auto whole = archive::datStoredLayout(entry, 1);
    EXPECT_FALSE(whole.headAndTail);
    EXPECT_EQ(whole.storedLength, 100u);
    entry.size = 2049;
    auto split = archive::datStoredLayout(entry, 1);
    EXPECT_TRUE(split.headAndTail);
    EXPECT_EQ(split.middle, 1u);
    EXPECT_EQ(split.storedLength, 101u);
    EXPECT_FALSE(archive::datStoredLayout(entry, 255).headAndTail);
    entry.lzSize = 3000;  // the Huffman input is the LZ stream
    EXPECT_EQ(archive::datStoredLayout(entry, 1).middle, 3000u - 2048u);
}

}  // namespace
