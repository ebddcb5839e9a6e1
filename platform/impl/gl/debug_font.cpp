#include "platform/impl/gl/debug_font.h"

namespace platform::impl::gl {

// Placeholder until the glyph table is filled: only the space.
const uint8_t* DebugGlyph(unsigned code) {
    static const uint8_t blank[kDebugGlyphRows] = {};
    return code == ' ' ? blank : nullptr;
}

}  // namespace platform::impl::gl
