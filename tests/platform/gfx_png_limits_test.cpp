// PNG headers are checked before anything is allocated: a tiny file declaring
// a huge picture fails to load instead of taking a gigabyte.
#include <gtest/gtest.h>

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
