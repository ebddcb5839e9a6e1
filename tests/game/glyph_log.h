#pragma once
// The texts a frame of the real game draws, read back through the glyph
// canvas: each text call's glyph pictures, its colour, its opacity and where its glyphs
// landed. While a log is in place the texts are not drawn on the screen.
#include <algorithm>
#include <vector>

#include "engine/font.h"
#include "engine/sprite.h"
#include "engine/string.h"
#include "engine/text.h"
#include "platform/draw.h"

namespace gamerun {

class GlyphLog : public GlyphCanvas {
public:
    struct Text {
        std::vector<int> handles;
        int tint[3] = {255, 255, 255};
        float left = 1e9f, right = -1e9f, y = 0;
        int opacity = 255;  // the blend parameter in force when the text began
    };
    GlyphLog() { setGlyphCanvas(this); }
    ~GlyphLog() override { setGlyphCanvas(nullptr); }
    GlyphLog(const GlyphLog&) = delete;
    GlyphLog& operator=(const GlyphLog&) = delete;

    void getTint(int* r, int* g, int* b) override {
        texts.push_back({});
        int mode = 0;
        platform::GetBlendMode(&mode, &texts.back().opacity);
        *r = tint[0];
        *g = tint[1];
        *b = tint[2];
    }
    void setTint(int r, int g, int b) override {
        tint[0] = r;
        tint[1] = g;
        tint[2] = b;
        if (!texts.empty() && texts.back().handles.empty()) std::copy(tint, tint + 3, texts.back().tint);
    }
    void drawGlyph(const Zorel::Sprite& glyph, float x, float y, float scale) override {
        add(glyph, x - glyph.width * scale / 2, x + glyph.width * scale / 2, y);
    }
    void drawGlyphStretched(const Zorel::Sprite& glyph, float x1, float y1, float x2, float y2) override {
        add(glyph, x1, x2, (y1 + y2) / 2);
    }
    // The first text whose glyphs spell `text` in the font, or null.
    const Text* find(const Zorel::String& text, const char* font = "gothic") const {
        std::vector<int> wanted;
        const BitmapFont& glyphs = findFont(font);
        const int length = static_cast<int>(text.size());
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        for (int i = 0; i < length;) {
            const bool pair = isDoubleByteAt(text.data(), length, i);
            const int number = pair ? doubleByteGlyph(bytes[i], bytes[i + 1]) : singleByteGlyph(bytes[i]);
            i += pair ? 2 : 1;
            if (text.data()[i - 1] == ' ') continue;  // a space draws nothing
            wanted.push_back(number >= 0 ? glyphs.glyphs[static_cast<size_t>(number)].getHandle() : -1);
        }
        for (const Text& drawn : texts)
            if (drawn.handles == wanted) return &drawn;
        return nullptr;
    }

    std::vector<Text> texts;

private:
    void add(const Zorel::Sprite& glyph, float left, float right, float y) {
        if (texts.empty()) texts.push_back({});
        Text& text = texts.back();
        text.handles.push_back(glyph.getHandle());
        text.left = std::min(text.left, left);
        text.right = std::max(text.right, right);
        text.y = y;
    }
    int tint[3] = {255, 255, 255};
};

}  // namespace gamerun
