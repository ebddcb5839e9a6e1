#pragma once
// The embedded ASCII font of the debug text: 8 pixels wide, drawn in the
// middle of a 16-pixel cell.
#include <cstdint>

namespace platform::impl::gl {

constexpr int debugGlyphRows = 7;
constexpr int debugGlyphTop = 4;

// The rows of a printable ASCII character (bit 7 = leftmost pixel), or
// null for a code it does not hold.
const uint8_t* DebugGlyph(unsigned code);

}  // namespace platform::impl::gl
