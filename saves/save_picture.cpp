/*
 * Builds complete PNG files in memory. Two functions have the platform encode an image or a piece
 * of the draw target, and both fall back to a black picture of the same size when that fails. The
 * fallback is assembled here chunk by chunk with zlib and needs no platform call.
 */
#include "saves/save_picture.h"

#include <zlib.h>

#include <algorithm>

#include "engine/file.h"
#include "platform/file.h"
#include "platform/image.h"

namespace {

constexpr int captureWidth = 1024;
constexpr int captureHeight = 576;
constexpr int reduction = 4;
constexpr int cornerSize = 32;

// Bitwise CRC-32 as PNG demands it: reflected polynomial, all bits set at the start and inverted
// at the end.
std::uint32_t crcOf(const std::uint8_t* data, std::size_t count) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

void putBigEndian(Zorel::Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The length counts the data alone while the CRC covers type and data, so start is taken after the
// length is written.
void putChunk(Zorel::Bytes& out, const char* type, const Zorel::Bytes& data) {
    putBigEndian(out, static_cast<std::uint32_t>(data.size()));
    std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBigEndian(out, crcOf(out.data() + start, out.size() - start));
}

Zorel::Bytes zlibStream(const Zorel::Bytes& raw) {
    // compressBound gives the worst case, so the buffer cannot be too short; compress2 then puts
    // the real size into length for the trim.
    uLongf length = compressBound(static_cast<uLong>(raw.size()));
    Zorel::Bytes out(length);
    if (compress2(out.data(), &length, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_SPEED) != Z_OK) return {};
    out.resize(length);
    return out;
}

// A render target made with asynchronous loading off, as the kit wants.
platform::Handle makeTarget(int width, int height) {
    int wasAsync = platform::GetAsyncLoading();
    platform::SetAsyncLoading(0);
    Zorel::loaderOptions().asyncLoadMirror = false;
    platform::Handle image = platform::CreateRenderGraph(width, height, 0);
    platform::SetAsyncLoading(wasAsync);
    Zorel::loaderOptions().asyncLoadMirror = wasAsync != 0;
    return image;
}

}  // namespace

Zorel::Bytes blankPng(int width, int height) {
    Zorel::Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Zorel::Bytes header;
    putBigEndian(header, static_cast<std::uint32_t>(width));
    putBigEndian(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    putChunk(png, "IHDR", header);
    // Every row is a filter byte (0, no filter) and then its RGB bytes: 256 x 144 takes 144 * 769
    // = 110736 zeros.
    Zorel::Bytes raw(static_cast<std::size_t>(height) * (1 + 3 * static_cast<std::size_t>(width)), 0);
    putChunk(png, "IDAT", zlibStream(raw));
    putChunk(png, "IEND", {});
    return png;
}

Zorel::Bytes thumbnailPng(int capture) {
    const int width = captureWidth / reduction;
    const int height = captureHeight / reduction;
    platform::Handle image = makeTarget(captureWidth, captureHeight);
    if (image == -1) return blankPng(width, height);
    if (capture != -1) {
        // The copy fills the whole 1024 x 576 target, the reduction works in place, and only the
        // 256 x 144 corner is encoded below.
        platform::ApplyGraphFilterCopy(capture, image, platform::Filter::Resample);
        platform::ApplyGraphFilter(image, platform::Filter::Downscale, reduction);
    }
    std::vector<std::uint8_t> png;
    int result = platform::EncodeGraphPng(0, 0, width, height, image, &png);
    // Released before the result is looked at, so a failed encoding frees the target too.
    platform::DeleteGraph(image);
    return result == 0 ? Zorel::Bytes(png.begin(), png.end()) : blankPng(width, height);
}

Zorel::Bytes cornerPng() {
    std::vector<std::uint8_t> png;
    if (platform::EncodeDrawTargetPng(0, 0, cornerSize, cornerSize, &png) != 0) return blankPng(cornerSize, cornerSize);
    return Zorel::Bytes(png.begin(), png.end());
}
