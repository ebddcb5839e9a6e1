#pragma once
// The text renderer: draws a Shift-JIS text glyph by glyph from the bitmap
// font of a text style, with its inline markup (line breaks, ";" short
// breaks, "/" typewriter pauses, "@s[style]" and "@color[r,g,b]" commands,
// ruby "[base](reading)"), alignment, shrinking or wrapping to a width with
// the Japanese line-breaking rules, typewriter output and measuring.
#include <unordered_map>

#include "engine/sprite.h"
#include "engine/string.h"

// align: 0 left, 1 centred on x, 2 right-aligned at x.
// mode: 0 shrinks a line wider than width, 1 wraps at width, others neither.
// maxChars: stop after that many glyphs (0 behaves like 1); negative: all.
// width: the limit in pixels; not above 0 for none.
// half: half scale (ruby readings).
// Returns the number of lines when measuring with a width, else the width
// of the widest line. A style or font that was never registered draws
// nothing and returns 0.
int drawText(const Zorel::String& text, const Zorel::String& style, float x, float y, int align, int mode, int maxChars,
             bool measure, float width, bool half);
int drawTextAt(const Zorel::String& text, const Zorel::String& style, float x, float y, int align, int maxChars);
int drawTextBox(const Zorel::String& text, const Zorel::String& style, float x, float y, float width, int align,
                int mode);
// The number of lines the text takes when wrapped at width (0 for "").
int measureText(const Zorel::String& text, const Zorel::String& style, float width);
// Lines separated by backslash + "n", each right-aligned at x, one line
// step apart.
void drawTextLines(const Zorel::String& text, const Zorel::String& style, float x, float y);
// True for the characters that may not begin a wrapped line.
bool isLineStartForbidden(const Zorel::String& ch);

struct TextCacheEntry {
    int values[3] = {0, 0, 0};
    Zorel::String text;
    Zorel::Sprite sprite;
};
struct TextRendererState {
    std::unordered_map<Zorel::String, TextCacheEntry> cache;
};
TextRendererState& textRendererState();
void clearTextCache();

// Where glyphs go. The kit by default; tests put a recorder in its place.
class GlyphCanvas {
public:
    virtual ~GlyphCanvas() = default;
    virtual void getTint(int* r, int* g, int* b) = 0;
    virtual void setTint(int r, int g, int b) = 0;
    // Centred on (x, y) at the given scale.
    virtual void drawGlyph(const Zorel::Sprite& glyph, float x, float y, float scale) = 0;
    // Stretched onto the rectangle (x1, y1)-(x2, y2).
    virtual void drawGlyphStretched(const Zorel::Sprite& glyph, float x1, float y1, float x2, float y2) = 0;
};
// Null puts the kit back.
void setGlyphCanvas(GlyphCanvas* canvas);
