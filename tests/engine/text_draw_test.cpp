#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/game_services.h"
#include "engine/fake_game_services.h"
#include "engine/log.h"
#include "engine/text.h"
#include "text_canvas.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::FloatEq;
using ::testing::HasSubstr;
using texttest::GlyphDraw;

namespace {

class TextDrawTest : public texttest::TextTest {
protected:
    // Glyph numbers in draw order.
    std::vector<int> drawnGlyphs() const {
        std::vector<int> glyphs;
        for (const GlyphDraw& draw : canvas.draws) glyphs.push_back(draw.glyph);
        return glyphs;
    }
    // The line of each drawn glyph, from its centre line (first line 0).
    std::vector<int> drawnLines(float lineStep = 32.0f) const {
        std::vector<int> lines;
        for (const GlyphDraw& draw : canvas.draws)
            lines.push_back(static_cast<int>((draw.y - 12.0f) / lineStep + 0.5f));
        return lines;
    }
};

struct PlacementCase {
    const char* name;
    const char* text;
    int align;
    std::vector<float> centres;
    int width;
};

// Pen positions of full-width and half-width characters, and the gap after
// half-width text, at x = 100 with a 24-pixel font.
TEST_F(TextDrawTest, GlyphCentresAndWidths) {
    const PlacementCase cases[] = {
        {"three full-width, left", "あいう", 0, {112, 136, 160}, 72},
        {"three full-width, centred", "あいう", 1, {76, 100, 124}, 72},
        {"three full-width, right", "あいう", 2, {40, 64, 88}, 72},
        {"AB then full-width", "ABあ", 0, {109, 128, 159}, 83},
        {"full-width then A", "あA", 0, {112, 138}, 35},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        canvas.draws.clear();
        EXPECT_EQ(drawTextAt(c.text, "main", 100, 0, c.align, -1), c.width);
        EXPECT_THAT(canvas.centresX(), ElementsAreArray(c.centres));
        for (const GlyphDraw& draw : canvas.draws) {
            EXPECT_FLOAT_EQ(draw.y, 12.0f);
            EXPECT_FLOAT_EQ(draw.scale, 1.0f);
        }
        EXPECT_EQ(drawText(c.text, "main", 100, 0, c.align, 0, -1, true, -1, false), c.width);
    }
    canvas.draws.clear();
    drawTextAt("ABあ", "main", 100, 0, 0, -1);
    EXPECT_THAT(drawnGlyphs(), ElementsAre('A', 'B', glyphOf("あ")));
}

TEST_F(TextDrawTest, LineBreaksAndShortBreaks) {
    // LF and backslash-n start a new line one step down; ";" a quarter step.
    drawTextAt("あ\nい\\nう;え", "main", 100, 0, 0, -1);
    ASSERT_EQ(canvas.draws.size(), 4u);
    EXPECT_THAT(canvas.centresX(), ElementsAre(112, 112, 112, 112));
    EXPECT_FLOAT_EQ(canvas.draws[1].y, 12 + 32);
    EXPECT_FLOAT_EQ(canvas.draws[2].y, 12 + 64);
    EXPECT_FLOAT_EQ(canvas.draws[3].y, 12 + 64 + 8);
    // ";" counts as a line when measuring with a width.
    EXPECT_EQ(drawText("あ;い", "main", 0, 0, 0, 0, -1, true, 500, false), 2);
    EXPECT_EQ(measureText("あ;い", "main", 500), 2);
    // A text starting half-width puts a full-width character after a break
    // at the half-font offset.
    canvas.draws.clear();
    drawTextAt("A\nあ", "main", 100, 0, 0, -1);
    EXPECT_THAT(canvas.centresX(), ElementsAre(109, 112));
}

TEST_F(TextDrawTest, MeasureTextCountsWrappedLines) {
    EXPECT_EQ(measureText("あいうえお", "main", 48), 3);
    EXPECT_EQ(measureText("あいうえお", "main", 500), 1);
    // An empty text is 0 lines without any lookup, even for an unknown style.
    EXPECT_EQ(measureText("", "nothing", 48), 0);
    EXPECT_EQ(textStyles().table.count("nothing"), 0u);
    // Wrapping draws two, two and one characters.
    drawTextBox("あいうえお", "main", 0, 0, 48, 0, 1);
    EXPECT_THAT(drawnLines(), ElementsAre(0, 0, 1, 1, 2));
    EXPECT_THAT(canvas.centresX(), ElementsAre(12, 36, 12, 36, 12));
}

struct KinsokuCase {
    const char* name;
    const char* text;
    std::vector<const char*> glyphs;  // in draw order
    std::vector<int> lines;
};

// At width 48 a line holds two full-width characters.
TEST_F(TextDrawTest, WrappingKeepsJapaneseLineBreakingRules) {
    const KinsokuCase cases[] = {
        {"no line starts with 。", "あい。う", {"あ", "い", "。", "う"}, {0, 1, 1, 2}},
        {"a small kana is carried with the character before", "あいっ", {"あ", "い", "っ"}, {0, 1, 1}},
        {"「 at a line end moves down", "あ「いう", {"あ", "「", "い", "う"}, {0, 1, 1, 2}},
        {"a command before the break moves with the text",
         "あ@color[255,0,0]「いう",
         {"あ", "「", "い", "う"},
         {0, 1, 1, 2}},
        {"a half-width word moves as a whole", "あABC", {"あ", "A", "B", "C"}, {0, 1, 1, 1}},
    };
    for (const KinsokuCase& c : cases) {
        SCOPED_TRACE(c.name);
        canvas.draws.clear();
        drawTextBox(c.text, "main", 0, 0, 48, 0, 1);
        std::vector<int> expected;
        for (const char* glyph : c.glyphs) expected.push_back(glyphOf(glyph));
        EXPECT_THAT(drawnGlyphs(), ElementsAreArray(expected));
        EXPECT_THAT(drawnLines(), ElementsAreArray(c.lines));
    }
}

TEST_F(TextDrawTest, WrapAfterRubyResumesAtTheMovedBase) {
    // は may not begin a line, so the base 私 moves down with it; the walk
    // resumes at the base, not inside the hidden reading.
    drawTextBox("あ[私](わたし)は", "main", 0, 0, 48, 0, 1);
    std::vector<int> bases;
    std::vector<int> lines;
    for (const GlyphDraw& draw : canvas.draws)
        if (draw.scale == 1.0f) {
            bases.push_back(draw.glyph);
            lines.push_back(static_cast<int>((draw.y - 12.0f) / 32.0f + 0.5f));
        }
    EXPECT_THAT(bases, ElementsAre(glyphOf("あ"), glyphOf("私"), glyphOf("は")));
    EXPECT_THAT(lines, ElementsAre(0, 1, 1));
}

TEST_F(TextDrawTest, WrappingAlwaysEnds) {
    // Widths of 0 or narrower than one glyph still put one glyph on each line,
    // and a line-breaking search that runs out of characters goes on.
    Zorel::logSettings().enabled = false;
    for (const char* text : {"あいう", "。。。", "ABC", "「「「"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(measureText(text, "main", 5), 3);
        canvas.draws.clear();
        drawTextBox(text, "main", 0, 0, 0, 0, 1);
        EXPECT_THAT(drawnLines(), ElementsAre(0, 1, 2));
    }
    Zorel::logSettings().enabled = true;
    // A negative width turns wrapping off.
    canvas.draws.clear();
    drawTextBox("あいうえお", "main", 0, 0, -1, 0, 1);
    EXPECT_THAT(drawnLines(), ElementsAre(0, 0, 0, 0, 0));
}

TEST_F(TextDrawTest, RubyReadingIsSpreadOverTheBase) {
    // Pen at 112 on "[": step 9.6 is raised to 12 with offset -6; each reading
    // character is drawn at half size, centred half a half-size glyph right
    // of its position.
    drawTextAt("[漢字](かんじよ)", "main", 112, 0, 0, -1);
    std::vector<float> readingX, baseX;
    for (const GlyphDraw& draw : canvas.draws) (draw.scale == 0.5f ? readingX : baseX).push_back(draw.x);
    EXPECT_THAT(readingX, ElementsAre(98 + 6, 110 + 6, 122 + 6, 134 + 6));
    EXPECT_THAT(baseX, ElementsAre(112, 136));
    const float readingY = 12.0f - 16.0f - 32.0f / 6.0f + 6.0f;
    for (const GlyphDraw& draw : canvas.draws) {
        if (draw.scale == 0.5f) {
            EXPECT_FLOAT_EQ(draw.y, readingY);
        }
    }
    EXPECT_EQ(canvas.draws[0].glyph, glyphOf("か"));
    // Measuring draws no reading, and the reading takes no room.
    canvas.draws.clear();
    EXPECT_EQ(drawText("[漢字](かんじよ)", "main", 112, 0, 0, 0, -1, true, -1, false), 48);
    EXPECT_TRUE(canvas.draws.empty());
    // Parentheses outside a ruby hide their text; a lone "]" is skipped.
    EXPECT_EQ(drawTextAt("あ(いう)]え", "main", 100, 0, 0, -1), 48);
    EXPECT_THAT(drawnGlyphs(), ElementsAre(glyphOf("あ"), glyphOf("え")));
}

TEST_F(TextDrawTest, ColourCommandsTintTheTextAndTheTintIsRestored) {
    canvas.setTint(10, 20, 30);
    drawTextAt("@color[255,0,0]ABC", "main", 100, 0, 0, -1);
    ASSERT_EQ(canvas.draws.size(), 3u);
    for (const GlyphDraw& draw : canvas.draws) EXPECT_THAT(draw.tint, ElementsAre(255, 0, 0));
    EXPECT_FLOAT_EQ(canvas.draws[0].x, 109);  // A is the first visible character: no half-font offset
    EXPECT_THAT(canvas.tint, ElementsAre(10, 20, 30));

    canvas.draws.clear();
    drawTextAt("あ@s[Title]い", "main", 100, 0, 0, -1);
    ASSERT_EQ(canvas.draws.size(), 2u);
    EXPECT_THAT(canvas.draws[0].tint, ElementsAre(255, 255, 255));
    EXPECT_THAT(canvas.draws[1].tint, ElementsAre(255, 255, 0));
    EXPECT_THAT(canvas.tint, ElementsAre(10, 20, 30));
}

TEST_F(TextDrawTest, TypewriterOutputStopsAfterMaxChars) {
    drawTextAt("A/BC", "main", 100, 0, 0, 2);
    EXPECT_THAT(drawnGlyphs(), ElementsAre('A', 'B'));
    canvas.draws.clear();
    drawTextAt("A/BC", "main", 100, 0, 0, -1);
    EXPECT_THAT(drawnGlyphs(), ElementsAre('A', '/', 'B', 'C'));
    canvas.draws.clear();
    drawTextAt("あいう", "main", 100, 0, 0, 0);
    EXPECT_THAT(drawnGlyphs(), ElementsAre(glyphOf("あ")));
    // Centring follows the part shown so far.
    canvas.draws.clear();
    drawTextAt("あいう", "main", 100, 0, 1, 2);
    EXPECT_THAT(canvas.centresX(), ElementsAre(88, 112));
}

TEST_F(TextDrawTest, ShrinkSqueezesAWideLine) {
    // 72 pixels into 36: k = 0.5.
    EXPECT_EQ(drawTextBox("あいう", "main", 100, 0, 36, 0, 0), 36);
    ASSERT_EQ(canvas.draws.size(), 3u);
    const GlyphDraw& first = canvas.draws[0];
    EXPECT_TRUE(first.stretched);
    EXPECT_FLOAT_EQ(first.x1, 100);
    EXPECT_FLOAT_EQ(first.x2, 112);
    EXPECT_FLOAT_EQ(first.y1, 0);
    EXPECT_FLOAT_EQ(first.y2, 24);
    EXPECT_FLOAT_EQ(canvas.draws[1].x1, 112);
    // A line that fits keeps its size.
    canvas.draws.clear();
    drawTextBox("あ", "main", 100, 0, 36, 0, 0);
    EXPECT_FLOAT_EQ(canvas.draws[0].x1, 100);
    EXPECT_FLOAT_EQ(canvas.draws[0].x2, 124);
}

TEST_F(TextDrawTest, LineStepFollowsTheStyle) {
    registerStyle("small", "test", 12, 255, 255, 255);
    drawTextAt("あ\nい", "small", 0, 0, 0, -1);
    ASSERT_EQ(canvas.draws.size(), 2u);
    EXPECT_FLOAT_EQ(canvas.draws[0].scale, 0.5f);
    EXPECT_FLOAT_EQ(canvas.draws[1].y - canvas.draws[0].y, 16);
    setLineHeight("small", 40);
    canvas.draws.clear();
    drawTextAt("あ\nい", "small", 0, 0, 0, -1);
    EXPECT_FLOAT_EQ(canvas.draws[1].y - canvas.draws[0].y, 20);  // the line height, at the style's scale
}

TEST_F(TextDrawTest, DrawTextLinesRightAlignsEachLine) {
    drawTextLines("A\\nB", "main", 100, 50);
    ASSERT_EQ(canvas.draws.size(), 2u);
    EXPECT_FLOAT_EQ(canvas.draws[0].x, 100 - 18 + 9);  // "A" is 18 wide
    EXPECT_FLOAT_EQ(canvas.draws[1].x, 100 - 20 + 10);
    EXPECT_FLOAT_EQ(canvas.draws[1].y - canvas.draws[0].y, 32);
    // A style's own line height is the step as it stands.
    registerStyle("small", "test", 12, 255, 255, 255);
    setLineHeight("small", 40);
    canvas.draws.clear();
    drawTextLines("A\\nB", "small", 100, 50);
    ASSERT_EQ(canvas.draws.size(), 2u);
    EXPECT_FLOAT_EQ(canvas.draws[1].y - canvas.draws[0].y, 40);
}

TEST_F(TextDrawTest, CorruptionReplacesGlyphsEveryThirtyFrames) {
    Zorel::FakeGameServices services;
    services.vars[10] = 7;
    services.frames = 30;  // t = 1: n becomes 2n mod 4500
    drawTextAt("AB", "main", 0, 0, 0, -1);
    EXPECT_THAT(drawnGlyphs(), ElementsAre(2 * 'A', 2 * 'B'));
    canvas.draws.clear();
    services.frames = 60;  // t = 2
    drawTextAt("AB", "main", 0, 0, 0, -1);
    EXPECT_THAT(drawnGlyphs(), ElementsAre(4 * 'A', 4 * 'B'));
    // Measuring and wrap layout leave the count alone: a wrapped text is
    // corrupted exactly like the same text drawn directly.
    canvas.draws.clear();
    drawTextBox("ABCDE", "main", 0, 0, 500, 0, 1);
    EXPECT_THAT(drawnGlyphs(), ElementsAre(4 * 'A', 4 * 'B', 4 * 'C', 4 * 'D', 4 * 'E'));
    // Level 4: every fourth glyph of a call.
    canvas.draws.clear();
    services.vars[10] = 4;
    drawTextAt("ABCDE", "main", 0, 0, 0, -1);
    EXPECT_THAT(drawnGlyphs(), ElementsAre(4 * 'A', 'B', 'C', 'D', 4 * 'E'));
    // Level 1 leaves the text alone.
    canvas.draws.clear();
    services.vars[10] = 1;
    drawTextAt("AB", "main", 0, 0, 0, -1);
    EXPECT_THAT(drawnGlyphs(), ElementsAre('A', 'B'));
}

TEST_F(TextDrawTest, CharactersWithoutGlyphs) {
    // A stray byte 0x80..0xFF takes no room and is not drawn.
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(drawTextAt("A\xB1"
                         "B",
                         "main", 100, 0, 0, -1),
              drawTextAt("AB", "main", 100, 0, 0, -1));
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(canvas.centresX(), ElementsAre(109, 128, 109, 128));
    EXPECT_THAT(output, HasSubstr("文字表示エラー \"\xB1\""));
    // A Greek letter's slot is empty: not drawn, the pen still advances.
    canvas.draws.clear();
    EXPECT_EQ(drawTextAt("αあ", "main", 100, 0, 0, -1), 48);
    EXPECT_THAT(canvas.centresX(), ElementsAre(136));
    // A double-byte character beyond the coded range draws from the extra
    // list when it is there.
    registerOtherText("あい\x98\xA0");
    canvas.draws.clear();
    drawTextAt("\x98\xA0", "main", 100, 0, 0, -1);
    EXPECT_THAT(drawnGlyphs(), ElementsAre(4679));
}

TEST_F(TextDrawTest, UnregisteredStyleOrFontDrawsNothing) {
    registerStyle("orphan", "no such font", 24, 0, 0, 0);
    for (const char* style : {"no such style", "orphan"}) {
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(drawTextAt("あいう", style, 0, 0, 1, -1), 0);
        EXPECT_EQ(measureText("あいう", style, 48), 0);
        drawTextLines("A\\nB", style, 0, 0);
        const std::string output = ::testing::internal::GetCapturedStdout();
        int warnings = 0;
        for (size_t at = output.find("[Warn]"); at != std::string::npos; at = output.find("[Warn]", at + 1)) ++warnings;
        EXPECT_EQ(warnings, 3);  // one per call
    }
    EXPECT_TRUE(canvas.draws.empty());
    EXPECT_EQ(textStyles().table.count("no such style"), 0u);
    EXPECT_EQ(fontRegistry().fonts.count("no such font"), 0u);
}

TEST_F(TextDrawTest, LeadingCommandWithoutClosingBracketIsReported) {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(drawTextAt("@color", "main", 0, 0, 0, -1), 0);
    EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("文字制御コードエラー"));
}

TEST(TextLineStart, FortyOneForbiddenCharacters) {
    const char* forbidden = "）｝」］】』ーァィゥェォヵヶッャュョぁぃぅぇぉっゃゅょのは－＝～・、。％＆！？＋：";
    int count = 0;
    for (const char* p = forbidden; *p; p += 2, ++count) EXPECT_TRUE(isLineStartForbidden(std::string(p, 2))) << count;
    EXPECT_EQ(count, 41);
    for (const char* allowed : {"あ", "「", "ア", "A", "", "。。"})
        EXPECT_FALSE(isLineStartForbidden(allowed)) << allowed;
}

}  // namespace
