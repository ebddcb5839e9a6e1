#pragma once
// Reads back the texts a screen draws: the named styles are registered on a
// font whose ASCII glyphs carry their character code, and a glyph canvas
// collects every glyph. Glyphs drawn left to right on one baseline form one
// text; double-byte characters show as '?'.
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/font.h"
#include "engine/text.h"
#include "engine/text_style.h"
#include "platform/draw.h"

namespace testsupport {

struct DrawnText {
    std::string text;
    float x = 0;  // centre of the first glyph
    float y = 0;
    int tint[3] = {255, 255, 255};
    int blend = 17, param = 255;  // the kit's blend when the first glyph was drawn
};

class TextRecorder : public GlyphCanvas {
public:
    static constexpr int handleBase = 3000000;

    // Every style named is drawn with the recording font at size 24.
    explicit TextRecorder(std::initializer_list<const char*> styles) {
        BitmapFont font;
        font.name = "recorder";
        font.cellSize = 24;
        font.fontSize = 24;
        font.advance = 24;
        font.lineHeight = 32;
        font.glyphs.resize(fullFontGlyphs);
        for (int i = 0; i < fullFontGlyphs; ++i)
            font.glyphs[static_cast<size_t>(i)] = Zorel::Sprite(handleBase + i, 24, 24);
        for (int c = 32; c < 127; ++c) font.hanWidth[static_cast<size_t>(c)] = 10;
        fontRegistry().fonts["recorder"] = font;
        for (const char* style : styles) {
            textStyles().table.erase(style);
            registerStyle(style, "recorder", 24, 255, 255, 255);
            names.push_back(style);
        }
        setGlyphCanvas(this);
    }
    ~TextRecorder() override {
        setGlyphCanvas(nullptr);
        for (const Zorel::String& name : names) textStyles().table.erase(name);
        fontRegistry().fonts.erase("recorder");
    }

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
    void drawGlyph(const Zorel::Sprite& glyph, float x, float y, float) override { add(glyph, x, y); }
    void drawGlyphStretched(const Zorel::Sprite& glyph, float x1, float y1, float x2, float y2) override {
        add(glyph, (x1 + x2) / 2, (y1 + y2) / 2);
    }

    // The texts drawn so far, in drawing order.
    const std::vector<DrawnText>& texts() const { return drawn; }
    std::vector<std::string> strings() const {
        std::vector<std::string> all;
        for (const DrawnText& t : drawn) all.push_back(t.text);
        return all;
    }
    // The first text equal to s, or null.
    const DrawnText* find(const std::string& s) const {
        for (const DrawnText& t : drawn)
            if (t.text == s) return &t;
        return nullptr;
    }
    void clear() { drawn.clear(); }

private:
    void add(const Zorel::Sprite& glyph, float x, float y) {
        int slot = glyph.getHandle() - handleBase;
        char c = slot >= 32 && slot < 127 ? static_cast<char>(slot) : '?';
        bool joins = !drawn.empty() && drawn.back().y == y && x > lastX && x - lastX < 40;
        if (!joins) {
            DrawnText text;
            text.x = x;
            text.y = y;
            std::copy(tint, tint + 3, text.tint);
            platform::GetBlendMode(&text.blend, &text.param);
            drawn.push_back(text);
        }
        drawn.back().text += c;
        lastX = x;
    }

    int tint[3] = {255, 255, 255};
    float lastX = 0;
    std::vector<DrawnText> drawn;
    std::vector<Zorel::String> names;
};

}  // namespace testsupport
