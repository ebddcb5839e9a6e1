#include "platform/impl/gl/png.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace platform::impl::gl {
namespace {

struct ReadCursor {
    const uint8_t* data;
    size_t size;
    size_t at;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* cursor = static_cast<ReadCursor*>(png_get_io_ptr(png));
    if (count > cursor->size - cursor->at) png_error(png, "truncated");
    std::memcpy(out, cursor->data + cursor->at, count);
    cursor->at += count;
}

void writeToVector(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

void silentWarning(png_structp, png_const_charp) {}

// The largest picture decoded: sides up to 16384 and 64 million pixels, more
// than any texture the game draws.
constexpr uint32_t maxSide = 16384;
constexpr uint64_t maxPixels = uint64_t(8192) * 8192;
// Deflate never expands more than about 1032 to 1, so a file of n bytes holds
// at most that many times n bytes of rows.
constexpr uint64_t maxDeflateRatio = 1032;
// Rows of one byte per pixel (grey or palette) become four bytes of RGBA: no
// picture of 8 bits per sample or more grows by more than this from its
// file. Pictures of 1, 2 or 4 bits per pixel grow 8 to 32 times from their
// rows, so their decoded size is bounded by the file too, not only their rows.
constexpr uint64_t maxDecodedRatio = maxDeflateRatio * 4;

}  // namespace

bool DecodePng(const uint8_t* data, size_t size, Pixels& out, bool premultiply) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, silentWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    ReadCursor cursor{data, size, 0};
    std::vector<png_bytep> rows;
    Pixels result;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_user_limits(png, maxSide, maxSide);
    png_set_read_fn(png, &cursor, readFromMemory);
    png_read_info(png, info);
    {
        // Checked before anything is allocated: the picture must be one the
        // game could draw, and the file must be large enough to hold it.
        const uint64_t width = png_get_image_width(png, info);
        const uint64_t height = png_get_image_height(png, info);
        const uint64_t rawBytes = height * (uint64_t(png_get_rowbytes(png, info)) + 1);
        if (width * height > maxPixels) png_error(png, "picture too large");
        if (rawBytes / maxDeflateRatio > size) png_error(png, "declared size larger than the file can hold");
        if (width * height * 4 / maxDecodedRatio > size) png_error(png, "decoded size out of proportion to the file");
    }
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    result.width = int(png_get_image_width(png, info));
    result.height = int(png_get_image_height(png, info));
    if (png_get_rowbytes(png, info) != size_t(result.width) * 4) png_error(png, "bad row size");
    bool allocated = true;
    try {
        result.rgba.resize(size_t(result.width) * result.height * 4);
        rows.resize(result.height);
    } catch (const std::bad_alloc&) {
        allocated = false;
    }
    if (!allocated) png_error(png, "out of memory");
    for (int y = 0; y < result.height; ++y) rows[y] = result.rgba.data() + size_t(y) * result.width * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);

    if (premultiply) {
        for (size_t i = 0; i < result.rgba.size(); i += 4) {
            const unsigned a = result.rgba[i + 3];
            for (int c = 0; c < 3; ++c) result.rgba[i + c] = uint8_t((result.rgba[i + c] * a + 127) / 255);
        }
    }
    out = std::move(result);
    return true;
}

bool EncodePng(const Pixels& pixels, std::vector<uint8_t>& out) {
    if (pixels.width <= 0 || pixels.height <= 0) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, silentWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows(pixels.height);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    out.clear();
    png_set_write_fn(png, &out, writeToVector, nullptr);
    png_set_IHDR(png, info, pixels.width, pixels.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    for (int y = 0; y < pixels.height; ++y)
        rows[y] = const_cast<png_bytep>(pixels.rgba.data() + size_t(y) * pixels.width * 4);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

void Unpremultiply(Pixels& pixels) {
    for (size_t i = 0; i < pixels.rgba.size(); i += 4) {
        const unsigned a = pixels.rgba[i + 3];
        for (int c = 0; c < 3; ++c)
            pixels.rgba[i + c] = a ? uint8_t(std::min(255u, (pixels.rgba[i + c] * 255 + a / 2) / a)) : 0;
    }
}

}  // namespace platform::impl::gl
