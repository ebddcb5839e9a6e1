#pragma once
// Text tests without the kit: a glyph canvas that records every glyph draw
// and the tint, and fonts whose glyph Sprites carry their slot number.
#include <gtest/gtest.h>

#include <vector>

#include "engine/font.h"
#include "engine/text.h"
#include "engine/text_style.h"

namespace texttest {

// Glyph Sprites hold fake handles (never valid in the kit) from which the
// recorder reads the slot back.
constexpr int glyphHandleBase = 1000000;

struct GlyphDraw {
    int glyph;
    float x, y;   // centre
    float scale;  // centred draws
    bool stretched;
    float x1, y1, x2, y2;  // stretched draws
    int tint[3];
};

class RecordingCanvas : public GlyphCanvas {
public:
    RecordingCanvas() { setGlyphCanvas(this); }
    ~RecordingCanvas() override { setGlyphCanvas(nullptr); }

    void getTint(int* r, int* g, int* b) override {
        *r = tint[0];
        *g = tint[1];
        *b = tint[2];
    }
    void setTint(int r, int g, int b) override {
        tint[0] = r;
        tint[1] = g;
        tint[2] = b;
    }
    void drawGlyph(const Zorel::Sprite& glyph, float x, float y, float scale) override {
        draws.push_back(
            {glyph.getHandle() - glyphHandleBase, x, y, scale, false, 0, 0, 0, 0, {tint[0], tint[1], tint[2]}});
    }
    void drawGlyphStretched(const Zorel::Sprite& glyph, float x1, float y1, float x2, float y2) override {
        draws.push_back({glyph.getHandle() - glyphHandleBase,
                         (x1 + x2) / 2,
                         (y1 + y2) / 2,
                         1.0f,
                         true,
                         x1,
                         y1,
                         x2,
                         y2,
                         {tint[0], tint[1], tint[2]}});
    }

    std::vector<float> centresX() const {
        std::vector<float> xs;
        for (const GlyphDraw& draw : draws) xs.push_back(draw.x);
        return xs;
    }

    int tint[3] = {255, 255, 255};
    std::vector<GlyphDraw> draws;
};

// Font "test": cells of 24, nominal size 24, advance 24, line height 32; every
// slot that a sheet covers holds a glyph. Style "main" draws it at 24 in
// white, "Title" in yellow. Widths: A 10, B 12, C 14, "/" 8.
class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        clearTables();
        BitmapFont font;
        font.name = "test";
        font.cellSize = 24;
        font.fontSize = 24;
        font.advance = 24;
        font.lineHeight = 32;
        font.glyphs.resize(fullFontGlyphs);
        for (const GlyphSheet& sheet : glyphSheets)
            for (int i = 0; i < sheet.columns * sheet.rows; ++i)
                font.glyphs[sheet.firstGlyph + i] = Zorel::Sprite(glyphHandleBase + sheet.firstGlyph + i, 24, 24);
        fontRegistry().fonts["test"] = font;
        setHanFontSeparate("test", "0");
        BitmapFont& registered = findFont("test");
        registered.hanWidth['A'] = 10;
        registered.hanWidth['B'] = 12;
        registered.hanWidth['C'] = 14;
        registered.hanWidth['/'] = 8;
        registerStyle("main", "test", 24, 255, 255, 255);
        registerStyle("Title", "test", 24, 255, 255, 0);
    }
    void TearDown() override { clearTables(); }

    static void clearTables() {
        fontRegistry().fonts.clear();
        textStyles().table.clear();
        fontRegistry().otherText.clear();
    }

    // The glyph number of the first character of a text.
    static int glyphOf(const char* character) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(character);
        return isDoubleByteAt(character, 2, 0) ? doubleByteGlyph(bytes[0], bytes[1]) : singleByteGlyph(bytes[0]);
    }

    RecordingCanvas canvas;
};

}  // namespace texttest
