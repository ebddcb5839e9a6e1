#pragma once
// Texts read back from the glyph canvas of engine/text.h: a font whose glyph
// pictures carry their slot number, every window style registered with a
// colour of its own, and a recorder that turns each text call into its
// glyphs, its style and the point it was drawn at.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "engine/font.h"
#include "engine/sprite.h"
#include "engine/string.h"
#include "engine/text.h"
#include "engine/text_style.h"

namespace WindowTests {

// One text call as the glyph canvas saw it: its glyphs, its style and the
// point the text was asked for (exact for left-aligned, unsqueezed texts).
struct DrawnText {
    std::vector<int> glyphs;
    Zorel::String style;
    float x = 0;
    float y = 0;
};

class TextRecorder : public GlyphCanvas {
public:
    void getTint(int* r, int* g, int* b) override;
    void setTint(int r, int g, int b) override;
    void drawGlyph(const Zorel::Sprite& glyph, float x, float y, float scale) override;
    void drawGlyphStretched(const Zorel::Sprite& glyph, float x1, float y1, float x2, float y2) override;

    std::vector<DrawnText> texts;
    int tint[3] = {255, 255, 255};
    bool styleOpen = false;
    // Where the first glyph of a text lands relative to its point, for a
    // full-width and a half-width first character.
    float fullOffsetX = 0, fullOffsetY = 0, halfOffsetX = 0, halfOffsetY = 0;

private:
    void glyphAt(int number, float x, float y);
};

// The glyph numbers of a Shift-JIS text as the renderer draws it.
inline std::vector<int> glyphsOf(const Zorel::String& text);

// Registers the recording font and the styles.
inline void installFont();

}  // namespace WindowTests

namespace WindowTests {
namespace detail {

constexpr int glyphHandleBase = 1000000;

// Every style the unit windows draw in, each told apart by its colour.
inline const char* const windowStyles[] = {
    "windowName",
    "windowLabel",
    "windowValue",
    "windowDetail",
    "windowFlavor",
    "windowEnchant",
    "windowEmpty",
    "charaWindowName",
    "charaWindowHeader",
    "charaWindowLargeNum",
    "charaWindowSmallNum",
    "charaWindowEmotionNum",
    "charaDetailStatus",
    "charaDetailStatusNum",
    "charaDetailStatusSub",
    "charaDetailItem",
    "charaDetailSkill",
    "trooper",
    "trooperSelect",
    "trooperCache",
    "trooperSmallCache",
    "troopTitle",
    "troopHead",
    "troopMain",
    "menuTitle",
    "menuItem",
    "menuItemSelect",
    "menuItemDisable",
};

inline Zorel::String styleOfColour(const int rgb[3]) {
    if (rgb[1] != 100 || rgb[2] != 200) return "";
    const int k = rgb[0];
    if (k < 0 || k >= static_cast<int>(std::size(windowStyles))) return "";
    return windowStyles[k];
}

}  // namespace detail

inline void installFont() {
    BitmapFont font;
    font.name = "windows";
    font.cellSize = 16;
    font.fontSize = 16;
    font.advance = 16;
    font.lineHeight = 20;
    font.glyphs.resize(fullFontGlyphs);
    for (int i = 0; i < fullFontGlyphs; ++i) font.glyphs[i] = Zorel::Sprite(detail::glyphHandleBase + i, 16, 16);
    fontRegistry().fonts["windows"] = font;
    for (int i = 0; i < hanFontGlyphs; ++i) findFont("windows").hanWidth[i] = 8;
    for (int k = 0; k < static_cast<int>(std::size(detail::windowStyles)); ++k)
        registerStyle(detail::windowStyles[k], "windows", 16, k, 100, 200);
}

inline void TextRecorder::getTint(int* r, int* g, int* b) {
    texts.push_back({});
    styleOpen = true;
    *r = tint[0];
    *g = tint[1];
    *b = tint[2];
}

inline void TextRecorder::setTint(int r, int g, int b) {
    tint[0] = r;
    tint[1] = g;
    tint[2] = b;
    if (styleOpen && !texts.empty()) texts.back().style = detail::styleOfColour(tint);
    styleOpen = false;
}

inline void TextRecorder::glyphAt(int number, float x, float y) {
    if (texts.empty()) texts.push_back({});
    DrawnText& text = texts.back();
    if (text.glyphs.empty()) {
        const bool half = number >= 0 && number < hanFontGlyphs;
        text.x = x - (half ? halfOffsetX : fullOffsetX);
        text.y = y - (half ? halfOffsetY : fullOffsetY);
    }
    text.glyphs.push_back(number);
}

inline void TextRecorder::drawGlyph(const Zorel::Sprite& glyph, float x, float y, float) {
    glyphAt(glyph.getHandle() - detail::glyphHandleBase, x, y);
}

inline void TextRecorder::drawGlyphStretched(const Zorel::Sprite& glyph, float x1, float y1, float x2, float y2) {
    glyphAt(glyph.getHandle() - detail::glyphHandleBase, (x1 + x2) / 2, (y1 + y2) / 2);
}

inline std::vector<int> glyphsOf(const Zorel::String& text) {
    std::vector<int> glyphs;
    const int length = static_cast<int>(text.size());
    for (int i = 0; i < length;) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        if (isDoubleByteAt(text.data(), length, i)) {
            glyphs.push_back(doubleByteGlyph(bytes[i], bytes[i + 1]));
            i += 2;
        } else {
            glyphs.push_back(singleByteGlyph(bytes[i]));
            i += 1;
        }
    }
    return glyphs;
}

}  // namespace WindowTests
