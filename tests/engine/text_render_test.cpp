// A real paragraph through the headless kit: glyph sheets rendered from a
// Japanese TrueType font, a wrapped text with ruby inside a nine-slice
// window, written to "text_window.png" in the test folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/font.h"
#include "engine/sprite.h"
#include "engine/text.h"
#include "engine/text_style.h"
#include "support/headless_kit.h"
#include "platform/draw.h"
#include "platform/image.h"
#include "tests/support/build_paths.h"

namespace {

class TextRenderTest : public testsupport::HeadlessKit {
protected:
    void SetUp() override {
        HeadlessKit::SetUp();
        clearTables();
        namespace fs = std::filesystem;
        fs::create_directories("data/font");
        for (const fs::directory_entry& entry : fs::directory_iterator(testsupport::testData() + "/fonts"))
            fs::copy_file(entry.path(), "data/font" / entry.path().filename(), fs::copy_options::overwrite_existing);
    }
    void TearDown() override {
        clearTables();
        HeadlessKit::TearDown();
    }
    static void clearTables() {
        fontRegistry().fonts.clear();
        textStyles().table.clear();
        fontRegistry().otherText.clear();
    }

    // What the font script does for the font and its message style.
    static void registerGothic() {
        loadFont("gothic", 24, 24, false, 24, 32);
        std::ifstream widths("data/font/gothic_han.txt");
        std::stringstream list;
        list << widths.rdbuf();
        setHanFontSeparate("gothic", list.str());
        registerStyle("message", "gothic", 24, 255, 255, 255);
        registerStyle("name", "gothic", 24, 255, 200, 80);
    }

    // Nine 16 x 16 pieces of a 48 x 48 frame: a light border round a dark
    // blue centre.
    static void makeWindowPieces(Zorel::Sprite pieces[9]) {
        ASSERT_TRUE(writePicture("window.png", 48, 48, [](int x, int y) {
            const bool border = x < 3 || y < 3 || x >= 45 || y >= 45;
            return border ? 0xC8D8F0u : 0x182848u;
        }));
        const Zorel::Sprite frame("window.png");
        for (int i = 0; i < 9; ++i) pieces[i] = Zorel::Sprite(frame, i % 3 * 16, i / 3 * 16, 16, 16);
    }

    // Bright pixels (text) inside a rectangle.
    static int brightPixels(const platform::testing::Image& image, int x1, int y1, int x2, int y2) {
        int count = 0;
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x) {
                const uint32_t pixel = image.at(x, y);
                if (((pixel >> 16) & 0xFF) > 0xC0 && ((pixel >> 8) & 0xFF) > 0xC0 && (pixel & 0xFF) > 0xC0) ++count;
            }
        return count;
    }
};

TEST_F(TextRenderTest, WrappedParagraphWithRubyInAWindow) {
    registerGothic();
    Zorel::Sprite pieces[9];
    makeWindowPieces(pieces);
    const Zorel::String paragraph =
        "遠い[銀河](ぎんが)の岸で、王国の[騎士](きし)は古い歌を口ずさみ、いつまでも海を見ていた。";
    const float textX = 64, textY = 96, width = 336;
    const int lines = measureText(paragraph, "message", width);
    ASSERT_GE(lines, 3);

    platform::SelectDrawTarget(platform::kBackBuffer);
    platform::ClearDrawTarget();
    Zorel::drawNineSlice(pieces, 40, 40, 400, 100 + lines * 32);
    drawTextAt("@s[name]騎士", "message", textX, 56, 0, -1);
    drawTextBox(paragraph, "message", textX, textY, width, 0, 1);
    const platform::testing::Image screen = platform::testing::ReadPixels(platform::kBackBuffer);
    platform::testing::SavePng(screen, "text_window.png");

    // Every line carries glyphs, the reading sits above the first line, and
    // nothing reaches past the wrap width into the window's right margin.
    for (int line = 0; line < lines; ++line)
        EXPECT_GT(
            brightPixels(screen, int(textX), int(textY) + line * 32, int(textX + width), int(textY) + line * 32 + 24),
            100)
            << "line " << line;
    EXPECT_GT(brightPixels(screen, int(textX), int(textY) - 16, int(textX + width), int(textY)), 20);
    EXPECT_EQ(brightPixels(screen, int(textX + width) + 24, int(textY), 436, int(textY) + lines * 32), 0);
    // The name line is tinted: orange, not white.
    EXPECT_EQ(brightPixels(screen, int(textX), 56, int(textX) + 48, 80), 0);
    EXPECT_TRUE(testsupport::PixelIs(screen, 41, 41, 0xFFC8D8F0));
}

}  // namespace
