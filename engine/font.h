#pragma once
// Bitmap fonts. A font is a set of sheet images cut into square cells, one
// cell per character; every character of a Shift-JIS text has a glyph number,
// which is its slot in the font's glyph list. The font script registers the
// fonts once, in the second loading phase; they live until the program ends.
#include <array>
#include <unordered_map>
#include <vector>

#include "engine/sprite.h"
#include "engine/string.h"

// Glyph slots: 6400 in a full font, 128 in a half-width-only font.
constexpr int fullFontGlyphs = 6400;
constexpr int hanFontGlyphs = 128;
// Double-byte codes map to slots up to this one; above it a character is
// looked up in the extra-character list, whose k-th character has slot
// firstOtherGlyph + k.
constexpr int lastCodedGlyph = 4639;
constexpr int firstOtherGlyph = 4677;

struct BitmapFont {
    Zorel::String name;
    std::vector<Zorel::Sprite> glyphs;  // a slot without a cell holds an empty Sprite
    int cellSize = 0;                   // pixel size of a (square) glyph cell
    int fontSize = 0;                   // nominal size: a style of size s draws at s / fontSize
    int advance = 0;                    // pen advance of a full-width character at the nominal size
    int lineHeight = 0;                 // line step at the nominal size
    std::array<int, 128> hanWidth{};    // widths of the single-byte characters 0..127
};

// One sheet file of a font: N + suffix under the font folder.
struct GlyphSheet {
    const char* suffix;
    int columns, rows;
    int firstGlyph;
};
// In loading order; a half-width-only font has only the first.
extern const std::array<GlyphSheet, 9> glyphSheets;

struct FontRegistry {
    std::unordered_map<Zorel::String, BitmapFont> fonts;
    // The extra characters (double-byte), in the order of the "_other" sheet.
    Zorel::String otherText;
};
FontRegistry& fontRegistry();

// A lead byte followed by a trail byte at text[pos] (within length bytes).
bool isDoubleByteAt(const char* text, int length, int pos);
// The glyph number of a double-byte character, or -1 when it has none.
int doubleByteGlyph(unsigned char lead, unsigned char trail);
// The glyph number of a single byte: the byte taken as signed, so the bytes
// 0x80..0xFF are negative and have no glyph.
inline int singleByteGlyph(unsigned char byte) { return static_cast<signed char>(byte); }

// Cuts the sheets of font `name` (from the texture atlas when it holds them,
// else from their files) and registers the font; the first registration of
// a name stays.
void loadFont(const Zorel::String& name, int cellSize, int fontSize, bool hanOnly, int advance, int lineHeight);
// The font of that name; an absent name gets an empty record.
BitmapFont& findFont(const Zorel::String& name);
// The registered font, or null; inserts nothing.
const BitmapFont* lookupFont(const Zorel::String& name);
// The widths of the half-width characters 0..127 from a comma-separated
// list; pieces that are missing or not numbers count as 0.
void setHanFontSeparate(const Zorel::String& fontName, const Zorel::String& list);
// Replaces the extra-character list.
void registerOtherText(const Zorel::String& text);
