// PNG pictures as the platform decodes them for every image it loads, with
// and without premultiplied alpha; a decoded picture is encoded again and
// must decode to the same pixels. Each input is decoded as it is and, when
// its chunk checksums are wrong, once more with them mended, so that changed
// bytes inside a chunk reach the decoder's parsing instead of stopping at
// the checksum.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/impl/gl/png.h"

namespace {

uint32_t bigEndian(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// The input with the checksum of every whole chunk after the signature
// recomputed; false when none needed it.
bool mendChecksums(std::vector<uint8_t>& bytes) {
    bool mended = false;
    for (size_t at = 8; bytes.size() - at >= 12;) {
        const uint64_t length = bigEndian(&bytes[at]);
        if (length > bytes.size() - at - 12) break;
        const size_t crcAt = at + 8 + size_t(length);
        const uint32_t crc = uint32_t(crc32(0, &bytes[at + 4], uInt(length + 4)));
        if (bigEndian(&bytes[crcAt]) != crc) {
            for (int i = 0; i < 4; ++i) bytes[crcAt + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
            mended = true;
        }
        at = crcAt + 4;
    }
    return mended;
}

void decode(const uint8_t* data, size_t size) {
    using platform::impl::gl::Pixels;
    Pixels straight;
    if (!platform::impl::gl::DecodePng(data, size, straight, false)) return;
    if (straight.rgba.size() != size_t(straight.width) * size_t(straight.height) * 4) std::abort();
    Pixels premultiplied;
    if (!platform::impl::gl::DecodePng(data, size, premultiplied, true)) std::abort();
    std::vector<uint8_t> encoded;
    if (platform::impl::gl::EncodePng(straight, encoded)) {
        Pixels again;
        if (!platform::impl::gl::DecodePng(encoded.data(), encoded.size(), again, false)) std::abort();
        if (again.rgba != straight.rgba) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    decode(data, size);
    if (size < 8) return 0;
    std::vector<uint8_t> mended(data, data + size);
    if (mendChecksums(mended)) decode(mended.data(), mended.size());
    return 0;
}
