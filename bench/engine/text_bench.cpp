// Text layout: measuring and wrap-mode layout of a 300-character paragraph
// with ruby, 1,000 times per iteration. Glyphs go to a canvas that keeps
// nothing, so the figure is the layout alone.
#include <benchmark/benchmark.h>

#include "engine/font.h"
#include "engine/text.h"
#include "engine/text_style.h"

namespace {

class DiscardingCanvas : public GlyphCanvas {
public:
    void getTint(int* r, int* g, int* b) override { *r = *g = *b = 255; }
    void setTint(int, int, int) override {}
    void drawGlyph(const Zorel::Sprite&, float, float, float) override { ++glyphs; }
    void drawGlyphStretched(const Zorel::Sprite&, float, float, float, float) override { ++glyphs; }
    long glyphs = 0;
};

// A font whose every sheet slot holds a (fake) glyph, and its style.
void registerBenchFont() {
    BitmapFont font;
    font.name = "bench";
    font.cellSize = font.fontSize = font.advance = 24;
    font.lineHeight = 32;
    font.glyphs.resize(fullFontGlyphs);
    for (const GlyphSheet& sheet : glyphSheets)
        for (int i = 0; i < sheet.columns * sheet.rows; ++i)
            font.glyphs[sheet.firstGlyph + i] = Zorel::Sprite(1000000 + sheet.firstGlyph + i, 24, 24);
    font.hanWidth.fill(4);
    fontRegistry().fonts["bench"] = font;
    registerStyle("bench", "bench", 24, 255, 255, 255);
}

// About 300 characters: a story paragraph with ruby, punctuation that the
// line-breaking rules move, and a colour command.
Zorel::String paragraph() {
    const Zorel::String sentence =
        "遠い[銀河](ぎんが)の岸で、王国の[騎士](きし)は古い歌を口ずさみ、「いつまでも」海を見ていた。"
        "@color[255,200,80]夜明けの[鐘](かね)@color[255,255,255]が鳴ると、ゆっくり立ち上がった。";
    Zorel::String text;
    while (text.size() < 600) text += sentence;
    return text;
}

void BM_MeasureText(benchmark::State& state) {
    registerBenchFont();
    const Zorel::String text = paragraph();
    for (auto _ : state) {
        int lines = 0;
        for (int i = 0; i < 1000; ++i) lines += measureText(text, "bench", 480);
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_MeasureText)->Unit(benchmark::kMillisecond);

void BM_WrapLayout(benchmark::State& state) {
    registerBenchFont();
    DiscardingCanvas canvas;
    setGlyphCanvas(&canvas);
    const Zorel::String text = paragraph();
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i) drawTextBox(text, "bench", 40, 40, 480, 0, 1);
    benchmark::DoNotOptimize(canvas.glyphs);
    setGlyphCanvas(nullptr);
}
BENCHMARK(BM_WrapLayout)->Unit(benchmark::kMillisecond);

}  // namespace
