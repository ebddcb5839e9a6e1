// PNG headers are checked before anything is allocated: a tiny file declaring
// a huge picture fails to load instead of taking a gigabyte.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/impl/gl/png.h"
#include "support/memory_limit.h"

namespace {

using platform::impl::gl::DecodePng;
using platform::impl::gl::EncodePng;
using platform::impl::gl::Pixels;

uint32_t crc32Of(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBig32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    putBig32(out, uint32_t(data.size()));
    size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBig32(out, crc32Of(out.data() + typeAt, out.size() - typeAt));
}

// A well-formed PNG header declaring width x height RGBA, one small IDAT
// (a zlib stream of a few zero bytes) and IEND: 67 bytes in all.
std::vector<uint8_t> declaredPng(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putBig32(header, width);
    putBig32(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", {0x78, 0x9C, 0x63, 0x60, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01});
    putChunk(png, "IEND", {});
    return png;
}

// A grey picture of `bits` per pixel whose rows are all zero, compressed as
// tightly as zlib can.
std::vector<uint8_t> blankGreyPng(uint32_t width, uint32_t height, int bits) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putBig32(header, width);
    putBig32(header, height);
    header.insert(header.end(), {uint8_t(bits), 0, 0, 0, 0});
    putChunk(png, "IHDR", header);
    const std::vector<uint8_t> rows(size_t(height) * (1 + (size_t(width) * bits + 7) / 8), 0);
    uLongf packedSize = compressBound(uLong(rows.size()));
    std::vector<uint8_t> packed(packedSize);
    EXPECT_EQ(compress2(packed.data(), &packedSize, rows.data(), uLong(rows.size()), 9), Z_OK);
    packed.resize(packedSize);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", {});
    return png;
}

// A few KB of 1-bit rows decode to 256 MiB of RGBA: the rows pass the bound
// on the file's size, the decoded picture must pass it as well.
TEST(PngLimits, LowBitDepthBombsFailBeforeAllocating) {
    for (int bits : {1, 2, 4}) {
        const std::vector<uint8_t> png = blankGreyPng(8192, 8192, bits);
        EXPECT_LT(png.size(), size_t{40000}) << bits;
        // Room enough for the decoded picture: it must be refused, not fail to fit.
        EXPECT_TRUE(support::RunsWithinMemory(320,
                                              [&] {
                                                  Pixels pixels;
                                                  return !DecodePng(png.data(), png.size(), pixels, true);
                                              }))
            << bits << " bits";
    }
    // A small blank picture of the same kind still decodes.
    const std::vector<uint8_t> small = blankGreyPng(64, 48, 1);
    Pixels pixels;
    ASSERT_TRUE(DecodePng(small.data(), small.size(), pixels, false));
    EXPECT_EQ(pixels.width, 64);
    EXPECT_EQ(pixels.rgba[3], 0xFF);
}

TEST(PngLimits, HugeDeclaredPicturesFailBeforeAllocating) {
    for (auto [width, height] : {std::pair{16384u, 16384u}, {16384u, 4096u}, {100000u, 1u}, {1u, 0x7FFFFFFFu}}) {
        std::vector<uint8_t> png = declaredPng(width, height);
        ASSERT_EQ(png.size(), 67u);
        EXPECT_TRUE(support::RunsWithinMemory(200,
                                              [&] {
                                                  Pixels pixels;
                                                  return !DecodePng(png.data(), png.size(), pixels, true);
                                              }))
            << width << " x " << height;
    }
}

TEST(PngLimits, OrdinaryPicturesStillDecodeUnderTheSameLimit) {
    Pixels picture;
    picture.width = 640;
    picture.height = 360;
    picture.rgba.assign(size_t(640) * 360 * 4, 0x80);
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodePng(picture, png));
    EXPECT_TRUE(support::RunsWithinMemory(200, [&] {
        Pixels pixels;
        return DecodePng(png.data(), png.size(), pixels, false) && pixels.width == 640 && pixels.rgba == picture.rgba;
    }));
}

}  // namespace
