/*
 * Checks the LZ and Huffman decoders on hand-built streams, on round trips through the test
 * packer's encoders and on broken input. Both decoders take a source and a destination, each with
 * its length; a null destination makes them report the decoded size only, and refused input gives
 * -1. The hand-built streams pin the format itself, because a round trip would also pass if
 * encoder and decoder shared a mistake.
 */
#include "archive/decode.h"

#include <gtest/gtest.h>

#include <random>

#include "archive/packer.h"

namespace {

using packer::Bytes;
using packer::toBytes;

// The header is nine bytes: decoded size and encoded size, each four bytes with the low byte
// first, then the escape byte. The encoded size counts the header too, so four code bytes give 13.
Bytes lzStream(uint32_t decoded, uint8_t escape, const Bytes& code) {
    Bytes s;
    for (int i = 0; i < 4; ++i) s.push_back(uint8_t(decoded >> (8 * i)));
    uint32_t encoded = uint32_t(code.size() + 9);
    for (int i = 0; i < 4; ++i) s.push_back(uint8_t(encoded >> (8 * i)));
    s.push_back(escape);
    s.insert(s.end(), code.begin(), code.end());
    return s;
}

// Asks for the size first, then decodes into a buffer of exactly that size. A size of -1 becomes
// an empty buffer instead of a huge allocation.
int64_t decodeLz(const Bytes& stream, Bytes& out) {
    int64_t size = archive::datDecodeLz(stream.data(), stream.size(), nullptr, 0);
    out.assign(size > 0 ? size_t(size) : 0, 0);
    return archive::datDecodeLz(stream.data(), stream.size(), out.data(), out.size());
}

Bytes repeat(const std::string& text, size_t times) {
    Bytes out;
    for (size_t i = 0; i < times; ++i) out.insert(out.end(), text.begin(), text.end());
    return out;
}

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct LzCase {
    const char* what;
    uint8_t escape;
    Bytes code;
    Bytes expected;
};

TEST(LzDecoder, DecodesHandMadeCodes) {
    // The pattern repeats after 251 bytes, so a misread distance shows. Distance 300 copies 0, 1,
    // 2, 3; taking only the low distance byte, 0x2B, would mean distance 44 and copy 5, 6, 7, 8.
    Bytes hundred(300);
    for (size_t i = 0; i < hundred.size(); ++i) hundred[i] = uint8_t(i % 251);
    // The byte after the escape holds the length less 4 in its top five bits, the flag for a
    // further length byte in bit 2 and the distance selector in bits 0 and 1. So 0x30 is 6 + 4 =
    // 10, and a further length byte of 3 adds 3 * 32, making 100. Distances are stored less one,
    // low byte first: 0x2B 0x01 is 299, meaning 300. In the first selector 3 case the distance
    // goes from 2 to 3, which appends "babb" to "ababab".
    const LzCase cases[] = {
        {"a match of distance 1 and length 10 repeats the byte", 0xFF, {'x', 0xFF, 0x30, 0x00}, Bytes(11, 'x')},
        {"escape, escape is the escape byte as a literal", 0x41, {'a', 0x41, 0x41, 'b'}, {'a', 0x41, 'b'}},
        // Escape 0x80 with code byte 0x81 is element 0x80: length 20, one distance byte.
        {"a code byte above the escape counts one lower", 0x80, {'z', 0x80, 0x81, 0x00}, Bytes(21, 'z')},
        {"an overlapping match repeats the last bytes", 0xFF, {'a', 'b', 0xFF, 0x10, 0x01}, toBytes("abababab")},
        {"bit 2 brings a further length byte", 0xFF, {'q', 0xFF, 0x04, 0x03, 0x00}, Bytes(101, 'q')},
        {"two distance bytes", 0xFF, concat(hundred, {0xFF, 0x01, 0x2B, 0x01}),
         concat(hundred, Bytes(hundred.begin(), hundred.begin() + 4))},
        {"selector 3 takes the previous distance plus one",
         0xFF,
         {'a', 'b', 0xFF, 0x00, 0x01, 0xFF, 0x03},
         toBytes("abababbabb")},
        {"selector 3 before any match takes distance 1", 0xFF, {'c', 0xFF, 0x03}, Bytes(5, 'c')},
    };
    for (const LzCase& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes stream = lzStream(uint32_t(c.expected.size()), c.escape, c.code);
        Bytes out;
        EXPECT_EQ(decodeLz(stream, out), int64_t(c.expected.size()));
        EXPECT_EQ(out, c.expected);
    }
}

TEST(LzDecoder, RefusesStreamsThatReachOutsideTheirBuffers) {
    struct Bad {
        const char* what;
        // Serves as both the size in the header and the size of the destination, so a refusal
        // comes from the code bytes and not from a buffer that is too small.
        uint32_t decoded;
        Bytes code;
    } cases[] = {
        {"a match before any output", 8, {0xFF, 0x00, 0x00}},
        {"a distance beyond the output", 8, {'a', 0xFF, 0x00, 0x05}},
        {"a match longer than the room left", 3, {'a', 0xFF, 0x00, 0x00}},
        {"more literals than the decoded size", 2, {'a', 'b', 'c'}},
        {"the code ends inside a match", 8, {'a', 0xFF}},
        {"the code ends before its distance bytes", 8, {'a', 0xFF, 0x02, 0x00}},
        {"the code ends short of the decoded size", 8, {'a', 'b'}},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes stream = lzStream(c.decoded, 0xFF, c.code);
        Bytes out(c.decoded);
        EXPECT_EQ(archive::datDecodeLz(stream.data(), stream.size(), out.data(), out.size()), -1);
    }
    // This stream is sound, so each call below fails only for the length it is given: 12 bytes
    // where the header says 13, room for 3 of 4 bytes, and 8 bytes of a 9-byte header, which even
    // a size query must refuse.
    Bytes stream = lzStream(4, 0xFF, {'a', 'b', 'c', 'd'});
    Bytes out(4);
    EXPECT_EQ(archive::datDecodeLz(stream.data(), stream.size() - 1, out.data(), 4), -1)
        << "encoded size past the bytes";
    EXPECT_EQ(archive::datDecodeLz(stream.data(), stream.size(), out.data(), 3), -1) << "destination too small";
    EXPECT_EQ(archive::datDecodeLz(stream.data(), 8, nullptr, 0), -1) << "header cut short";
}

TEST(LzDecoder, WithoutDestinationReportsTheSizeOnly) {
    Bytes stream = lzStream(1234, 0xFF, {'a', 0xFF, 0x00});  // would fail if decoded
    // Grows the stream from 12 to 1012 bytes, so the encoded size of 1000 set next lies within the
    // bytes given.
    stream.resize(stream.size() + 1000, 0);
    stream[4] = 0xE8, stream[5] = 0x03;  // encoded size 1000
    EXPECT_EQ(archive::datDecodeLz(stream.data(), stream.size(), nullptr, 0), 1234);
}

TEST(LzDecoder, RoundTripsThePackersStreams) {
    std::mt19937 random(7);
    Bytes mixed;
    // Alternates 1,500 bytes drawn from four values with 1,500 bytes of noise, so one stream has
    // stretches rich in matches and stretches of mostly literals. The fixed seed keeps a failure
    // repeatable.
    for (int i = 0; i < 200000; ++i) mixed.push_back(i % 3000 < 1500 ? uint8_t(random() % 4) : uint8_t(random()));
    for (const Bytes& data : {Bytes{}, toBytes("a"), repeat("abc", 5000), Bytes(100000, 0xFF), mixed}) {
        Bytes out;
        EXPECT_EQ(decodeLz(packer::lzEncode(data), out), int64_t(data.size()));
        EXPECT_EQ(out, data);
    }
}

// ---- Huffman --------------------------------------------------------------

struct MsbWriter {
    Bytes bytes;
    // Bits taken in the last byte; starting at 8 makes the first put open a new byte.
    int used = 8;
    size_t bits = 0;
    // Writes the low `count` bits of the value, highest first. put(2, 6) and then put(7, 3) give
    // 000010 111, stored as 0x0B 0x80.
    void put(uint64_t value, int count) {
        for (int k = count - 1; k >= 0; --k, ++bits) {
            if (used == 8) bytes.push_back(0), used = 0;
            if ((value >> k) & 1) bytes.back() |= uint8_t(0x80 >> used);
            ++used;
        }
    }
};

// Mirrors the bit order: 'o', 0x6F, becomes 0xF6.
uint8_t reversed(uint8_t b) {
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i) r |= uint8_t(((b >> i) & 1) << (7 - i));
    return r;
}

// All weights zero: merges pair the leaves in index order into a full tree of
// depth 8, so byte k's code is k's bits from the top, and the coded byte (read
// low bit first) is k with its bits reversed.
TEST(HuffmanDecoder, ZeroWeightsGiveEveryByteAnEightBitCodeByIndex) {
    const Bytes message = toBytes("Zorel\x01\xFE");
    MsbWriter header;
    // Each 6-bit field gives the width of the number after it, less one: 2 announces the three
    // bits that hold the message size of 7, and 1 announces two bits.
    header.put(2, 6);
    header.put(message.size(), 3);
    header.put(1, 6);
    header.put(0, 2);
    header.put(0, 3);
    header.put(0, 1);
    header.put(0, 2);
    // Byte 0's weight took 3 + 1 + 2 zero bits above; the other 255 take the same six each. The
    // header comes to 17 + 256 * 6 = 1553 bits, one bit into its 195th byte, so the test also
    // shows that coded data starts at the next whole byte.
    for (int s = 1; s < 256; ++s) header.put(0, 6);
    ASSERT_NE(header.bits % 8, 0u) << "the header should end inside a byte";
    Bytes stream = header.bytes;
    for (uint8_t b : message) stream.push_back(reversed(b));

    EXPECT_EQ(archive::datDecodeHuffman(stream.data(), stream.size(), nullptr, 0), int64_t(message.size()));
    Bytes out(message.size());
    EXPECT_EQ(archive::datDecodeHuffman(stream.data(), stream.size(), out.data(), out.size()), int64_t(message.size()));
    EXPECT_EQ(out, message);
}

TEST(HuffmanDecoder, RoundTripsThePackersStreams) {
    std::mt19937 random(3);
    Bytes uniform(5000), skewed(20000), everyByte(256);
    for (auto& b : uniform) b = uint8_t(random());
    for (size_t i = 0; i < skewed.size(); ++i) {
        int r = int(random() % 1000);
        // About 90% 'e', 9% spread over 'a' to 't' and 1% over the values 222 to 231, so code
        // lengths differ widely.
        skewed[i] = r < 900 ? 'e' : r < 990 ? uint8_t('a' + r % 20) : uint8_t(r % 256);
    }
    for (int i = 0; i < 256; ++i) everyByte[size_t(i)] = uint8_t(i);
    // Covers the empty input and inputs of a single byte value, where the tree has just one leaf
    // in use.
    const Bytes inputs[] = {Bytes{}, toBytes("x"), Bytes(17, 'a'), Bytes(18, 'a'), toBytes("a short text"),
                            uniform, skewed,       everyByte,      Bytes(70000, 0)};
    for (const Bytes& data : inputs) {
        SCOPED_TRACE(data.size());
        Bytes stream = packer::huffmanEncode(data);
        Bytes out(data.size());
        EXPECT_EQ(archive::datDecodeHuffman(stream.data(), stream.size(), out.data(), out.size()),
                  int64_t(data.size()));
        EXPECT_EQ(out, data);
    }
}

TEST(HuffmanDecoder, RefusesStreamsThatReachOutsideTheirBuffers) {
    Bytes data(4000);
    // Steps through all 61 values evenly, since 7 and 61 share no factor.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 % 61);
    Bytes stream = packer::huffmanEncode(data);
    Bytes out(data.size());
    EXPECT_EQ(archive::datDecodeHuffman(stream.data(), stream.size(), out.data(), out.size() - 1), -1)
        << "destination too small";
    // The cuts run from no bytes at all to a stream lacking just its last byte; each must give -1,
    // not a shorter count.
    for (size_t cut : {size_t(0), size_t(3), size_t(100), stream.size() - 40, stream.size() - 1}) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(archive::datDecodeHuffman(stream.data(), cut, out.data(), out.size()), -1);
    }
}

}  // namespace
