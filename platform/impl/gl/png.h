#pragma once
// PNG in and out with libpng. Decoding runs on any thread.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::impl::gl {

struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // row 0 = top
};

// Any PNG (palette, grey, 16-bit expanded) to RGBA8, at most 16384 pixels
// a side. premultiply: c * a / 255 rounded. False on a corrupt file.
bool DecodePng(const uint8_t* data, size_t size, Pixels& out, bool premultiply);

// Straight-alpha RGBA8 rows to PNG bytes.
bool EncodePng(const Pixels& pixels, std::vector<uint8_t>& out);

// Premultiplied -> straight: c * 255 / a rounded; a = 0 gives 0.
void Unpremultiply(Pixels& pixels);

}  // namespace platform::impl::gl
