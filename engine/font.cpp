/*
 * Cuts the sheets of bitmap fonts into one glyph list per font and maps Shift-JIS characters to
 * slots in that list. The sheet table and doubleByteGlyph share one numbering, so a change to
 * either must be matched in the other. Fonts and the extra-character list sit in one registry, and
 * a font has to be loaded before its half-width widths are set.
 */
#include "engine/font.h"

#include <algorithm>

#include "engine/atlas.h"
#include "engine/constants.h"

const std::array<GlyphSheet, 9> glyphSheets = {{
    {"_han.png", 16, 8, 0},        // single-byte codes 0..127
    {"_kigou.png", 16, 12, 128},   // lead 0x81
    {"_base.png", 16, 18, 320},    // lead 0x82, and 0x83 up to trail 0x9F
    {"_1sui1.png", 25, 25, 1552},  // 0x88 0x90 ..
    {"_1sui2.png", 25, 25, 2177},
    {"_1sui3.png", 25, 25, 2802},
    {"_1sui4.png", 25, 25, 3427},
    {"_1sui5.png", 25, 25, 4052},  // .. 0x98 0x9F
    {"_other.png", 25, 25, firstOtherGlyph},
}};

FontRegistry& fontRegistry() {
    static FontRegistry state;
    return state;
}

bool isDoubleByteAt(const char* text, int length, int pos) {
    return pos + 1 < length && Zorel::isSjisLeadByte(static_cast<unsigned char>(text[pos])) &&
           Zorel::isSjisTrailByte(static_cast<unsigned char>(text[pos + 1]));
}

int doubleByteGlyph(unsigned char lead, unsigned char trail) {
    // Each lead byte owns 192 slots, room for the trails 0x40 to 0xFC, and the 128 skips the
    // single-byte glyphs. For 0x88 0x90 this gives 7 * 192 + 80 + 128 = 1552, the first slot of
    // "_1sui1".
    const int number = (lead - 0x81) * 192 + (trail - 0x40) + 128;
    if (number <= lastCodedGlyph) return number;
    const int characters = static_cast<int>(fontRegistry().otherText.size()) / 2;
    for (int k = 0; k < characters; ++k) {
        if (static_cast<unsigned char>(fontRegistry().otherText[2 * k]) == lead &&
            static_cast<unsigned char>(fontRegistry().otherText[2 * k + 1]) == trail)
            return firstOtherGlyph + k;
    }
    return -1;
}

void loadFont(const Zorel::String& name, int cellSize, int fontSize, bool hanOnly, int advance, int lineHeight) {
    BitmapFont font;
    font.name = name;
    font.glyphs.resize(hanOnly ? hanFontGlyphs : fullFontGlyphs);
    font.cellSize = cellSize;
    font.fontSize = fontSize;
    font.advance = advance;
    font.lineHeight = lineHeight;
    // A half-width-only font has 128 slots, so the second sheet, which starts at slot 128, would
    // already fall past the end of the list.
    const size_t sheets = hanOnly ? 1 : glyphSheets.size();
    for (size_t i = 0; i < sheets; ++i) {
        const GlyphSheet& sheet = glyphSheets[i];
        getDivSpritesFromAtlas(fontPath + name + sheet.suffix, sheet.columns * sheet.rows, sheet.columns, sheet.rows,
                               cellSize, cellSize, &font.glyphs[sheet.firstGlyph]);
    }
    // An existing record wins, even an empty one that findFont inserted, and the newly cut glyphs
    // are then dropped.
    fontRegistry().fonts.try_emplace(name, std::move(font));
}

BitmapFont& findFont(const Zorel::String& name) { return fontRegistry().fonts[name]; }

const BitmapFont* lookupFont(const Zorel::String& name) {
    auto found = fontRegistry().fonts.find(name);
    return found == fontRegistry().fonts.end() ? nullptr : &found->second;
}

void setHanFontSeparate(const Zorel::String& fontName, const Zorel::String& list) {
    BitmapFont& font = findFont(fontName);
    const std::vector<Zorel::String> pieces = list.split(",");
    // Pieces after the 128th are ignored.
    const size_t count = std::min(pieces.size(), font.hanWidth.size());
    font.hanWidth.fill(0);
    for (size_t i = 0; i < count; ++i) font.hanWidth[i] = pieces[i].toInt();
}

void registerOtherText(const Zorel::String& text) { fontRegistry().otherText = text; }
