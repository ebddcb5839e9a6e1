#pragma once
// Small drawing helpers the unit windows share: range-checked reads of the
// image sets, the return to the frame's draw target after a canvas, the
// mouse of this frame and the text forms the windows use.
#include "engine/game_services.h"
#include "engine/sprite.h"
#include "engine/string.h"
#include "engine/text.h"

namespace UnitWindows {

// A sprite of a fixed-size set, or null when the index lies outside it.
template <class Set>
const Zorel::Sprite* spriteAt(const Set& set, int index) {
    if (index < 0 || static_cast<size_t>(index) >= set.size()) return nullptr;
    return &set[static_cast<size_t>(index)];
}

// Drawing goes back to the frame's off-screen target (the back buffer while
// the game has none).
void drawToScreen();

inline int mouseX() { return Zorel::gameServices().input().mouseX; }
inline int mouseY() { return Zorel::gameServices().input().mouseY; }
inline bool inside(int value, int from, int to) { return value >= from && value <= to; }
inline bool insideHalfOpen(int value, int from, int end) { return value >= from && value < end; }

// Left-aligned texts: plain, squeezed to a width, wrapped at a width.
inline void text(const Zorel::String& s, const char* style, int x, int y) {
    drawTextAt(s, style, static_cast<float>(x), static_cast<float>(y), 0, -1);
}
inline void textSqueezed(const Zorel::String& s, const char* style, int x, int y, float width) {
    drawText(s, style, static_cast<float>(x), static_cast<float>(y), 0, 0, -1, false, width, false);
}
inline void textWrapped(const Zorel::String& s, const char* style, int x, int y, float width) {
    drawText(s, style, static_cast<float>(x), static_cast<float>(y), 0, 1, -1, false, width, false);
}

}  // namespace UnitWindows
