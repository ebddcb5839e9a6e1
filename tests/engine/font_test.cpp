/*
 * Checks how text bytes become glyph numbers and how styles, half-width widths and glyph sheets
 * end up in the font tables. The number and table tests work on the global registries alone. The
 * sheet tests write coloured pictures, load them as fonts and draw single glyphs, so a colour read
 * back from the screen tells which sheet cell a slot holds. Registrations outlive a test, so the
 * tables are emptied before and after use.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "engine/atlas.h"
#include "engine/font.h"
#include "engine/text_style.h"
#include "support/headless_kit.h"
#include "platform/draw.h"
#include "platform/image.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Fonts, styles and the extra characters live in process-wide tables where the first registration
// of a style or font wins, so a leftover entry would make a later test's registration do nothing.
void clearFontTables() {
    fontRegistry().fonts.clear();
    textStyles().table.clear();
    fontRegistry().otherText.clear();
}

struct GlyphCase {
    const char* name;
    const char* bytes;
    int glyph;
};

TEST(FontGlyphNumbers, FollowTheShiftJisCode) {
    clearFontTables();
    registerOtherText("あい\x98\xA0");
    // Slots 0 to 127 hold the half-width cells, symbols start at 128 and the base sheet at 320, so
    // its cell 96 is glyph 320 + 96 = 416. A lone high byte comes back as its signed value: 0xB1
    // is 177, and 177 - 256 = -79. By the same sum 0xFF gives -1, which is also the answer for a
    // pair that has no glyph.
    const GlyphCase cases[] = {
        {"A", "A", 65},
        {"first symbol", "\x81\x40", 128},
        {"hiragana on the base sheet, cell 96", "\x82\xA0", 416},
        {"first cell of the first kanji sheet block", "\x88\x9F", 1567},
        {"last coded character", "\x98\x9F", 4639},
        {"third extra character", "\x98\xA0", 4679},
        {"beyond the coded range, not an extra", "\x98\xA1", -1},
        {"a byte 0x80..0xFF alone", "\xB1", -79},
        {"0xFF", "\xFF", -1},
    };
    for (const GlyphCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes);
        const int length = static_cast<int>(std::strlen(c.bytes));
        // The table mixes both encodings, so each case takes the route its first two bytes call
        // for; a lone byte has length 1 and cannot form a pair.
        const int glyph =
            isDoubleByteAt(c.bytes, length, 0) ? doubleByteGlyph(bytes[0], bytes[1]) : singleByteGlyph(bytes[0]);
        EXPECT_EQ(glyph, c.glyph);
    }
    // A lead byte without a trail byte is a single byte.
    EXPECT_FALSE(isDoubleByteAt("\x82", 1, 0));
    // 0x82 is a lead byte, but a space is below 0x40, where Shift-JIS trail bytes begin.
    EXPECT_FALSE(isDoubleByteAt("\x82\x20", 2, 0));
    clearFontTables();
}

TEST(FontTables, StylesKeepTheirFirstRegistration) {
    clearFontTables();
    registerStyle("Title", "gothic", 24, 255, 0, 0);
    registerStyle("Title", "mincho", 32, 0, 0, 255);
    const TextStyle& title = findStyle("Title");
    EXPECT_EQ(title.font, "gothic");
    EXPECT_EQ(title.size, 24);
    EXPECT_EQ(title.colour.r, 255);
    EXPECT_EQ(title.colour.b, 0);
    EXPECT_FLOAT_EQ(title.colour.rgba.a, 1.0f);
    // Registration leaves the line height at -1 until setLineHeight gives one.
    EXPECT_EQ(title.lineHeight, -1);
    setLineHeight("Title", 30);
    EXPECT_EQ(findStyle("Title").lineHeight, 30);

    // A lookup of an unknown name inserts a default style, which a later
    // registration then leaves alone.
    const TextStyle& unknown = findStyle("Later");
    EXPECT_EQ(unknown.font, "");
    EXPECT_EQ(unknown.colour.r + unknown.colour.g + unknown.colour.b, 0);
    registerStyle("Later", "gothic", 24, 255, 255, 255);
    EXPECT_EQ(findStyle("Later").font, "");
    clearFontTables();
}

TEST(FontTables, HalfWidthWidthsFromTheList) {
    clearFontTables();
    // An empty font is put straight into the table, so the width list can be tested without
    // loading sheets.
    fontRegistry().fonts["f"] = BitmapFont{};
    // Pieces that are missing or not numbers count as 0; extra pieces are ignored.
    setHanFontSeparate("f", "3,x,7");
    EXPECT_THAT(std::vector<int>(findFont("f").hanWidth.begin(), findFont("f").hanWidth.begin() + 4),
                ElementsAre(3, 0, 7, 0));
    EXPECT_EQ(findFont("f").hanWidth[127], 0);
    Zorel::String list;
    // The list runs from 1 to 130 for 128 widths: index 127 gets 128, and the pieces 129 and 130
    // are dropped.
    for (int i = 0; i < 130; ++i) list += Zorel::String("%d,", i + 1);
    setHanFontSeparate("f", list);
    EXPECT_EQ(findFont("f").hanWidth[0], 1);
    EXPECT_EQ(findFont("f").hanWidth[127], 128);
    clearFontTables();
}

// Sheets on disk and in the atlas, drawn by the headless kit. Cell i of a
// synthetic sheet is filled with cellColour(i).
class FontSheetTest : public testsupport::HeadlessKit {
protected:
    static constexpr int cell = 4;

    void SetUp() override {
        HeadlessKit::SetUp();
        clearFontTables();
        std::filesystem::create_directories("data/font");
    }
    // Glyphs and atlas sprites are released before the base class tears down, the reverse of the
    // order in SetUp.
    void TearDown() override {
        clearFontTables();
        atlasStore().sprites.clear();
        HeadlessKit::TearDown();
    }

    // Red rises by two and green falls by one per cell, so cells 0 to 127 all differ: cell 65
    // gives red 130 and green 190, or 0x82BE40. The fixed blue keeps each colour apart from the
    // black of a cleared screen.
    static uint32_t cellColour(int i) { return uint32_t(i * 2) << 16 | uint32_t(255 - i) << 8 | 0x40u; }

    // Cells are numbered row by row: with 16 columns, pixel (5, 9) falls in row 2, column 1, which
    // is cell 33. A failed assertion leaves only this helper, not the calling test.
    static void writeSheet(const char* path, int columns, int rows) {
        ASSERT_TRUE(writePicture(path, columns * cell, rows * cell,
                                 [&](int x, int y) { return cellColour(y / cell * columns + x / cell); }));
    }

    // The colour a glyph shows when drawn onto the back buffer.
    static uint32_t drawnColour(const Zorel::Sprite& glyph) {
        // The target is cleared first, so a result of 0 means that the glyph drew nothing. A
        // 4-pixel glyph drawn about (20, 20) covers (19, 19), and the mask drops alpha from the
        // comparison.
        platform::SelectDrawTarget(platform::kBackBuffer);
        platform::ClearDrawTarget();
        glyph.drawRotaF(20.0f, 20.0f, 1.0f, 0.0f, false);
        const platform::testing::Image screen = platform::testing::ReadPixels(platform::kBackBuffer);
        return screen.at(19, 19) & 0xFFFFFFu;
    }
};

TEST_F(FontSheetTest, FullFontCutsEachSheetIntoItsSlots) {
    writeSheet("data/font/sheet_han.png", 16, 8);
    writeSheet("data/font/sheet_base.png", 16, 18);
    ::testing::internal::CaptureStdout();
    // Passing false asks for the full font with its 6400 slots. The symbol sheet was never
    // written, so loading has to report it and carry on.
    loadFont("sheet", cell, 4, false, 4, 6);
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(log, HasSubstr("No Exist Atlus: data/font/sheet_kigou.png"));

    const BitmapFont& font = findFont("sheet");
    ASSERT_EQ(font.glyphs.size(), 6400u);
    EXPECT_EQ(font.cellSize, cell);
    EXPECT_EQ(font.lineHeight, 6);
    // These slots belong to no sheet. The base sheet has 16 x 18 = 288 cells and fills 320 to 607,
    // which makes 608 the first free slot after it.
    for (int slot : {608, 1000, 1551, 5302, 6399}) EXPECT_TRUE(font.glyphs[slot].empty()) << slot;
    EXPECT_EQ(font.glyphs[65].width, cell);
    EXPECT_EQ(drawnColour(font.glyphs[65]), cellColour(65));
    EXPECT_EQ(drawnColour(font.glyphs[416]), cellColour(96));  // base sheet, cell 96
    // A missing sheet leaves glyphs that draw nothing.
    EXPECT_EQ(drawnColour(font.glyphs[128]), 0u);
}

TEST_F(FontSheetTest, SheetsComeFromTheAtlasWhenItHoldsThem) {
    writeSheet("data/font/cut_atlas.png", 16, 8);
    // The atlas is keyed by folder and then by full path. No cut_han.png exists on disk, so the
    // right colours can come only from this entry, whose pixels are those of cut_atlas.png.
    atlasStore().sprites["data/font/"]["data/font/cut_han.png"] =
        Zorel::Sprite(Zorel::Sprite("data/font/cut_atlas.png"), 0, 0, 16 * cell, 8 * cell);
    ::testing::internal::CaptureStdout();
    // Passing true loads the half-width sheet alone, hence 128 glyphs and no complaint about other
    // sheets.
    loadFont("cut", cell, 4, true, 4, 6);
    EXPECT_THAT(::testing::internal::GetCapturedStdout(), Not(HasSubstr("No Exist Atlus")));
    const BitmapFont& font = findFont("cut");
    ASSERT_EQ(font.glyphs.size(), 128u);
    EXPECT_EQ(drawnColour(font.glyphs[17]), cellColour(17));
    EXPECT_EQ(drawnColour(font.glyphs[127]), cellColour(127));
}

TEST_F(FontSheetTest, FirstRegistrationOfAFontStays) {
    writeSheet("data/font/twice_han.png", 16, 8);
    loadFont("twice", cell, 4, true, 4, 6);
    // The second call differs in its sizes, so a font size still at 4 shows that it changed
    // nothing.
    loadFont("twice", cell, 8, true, 8, 12);
    EXPECT_EQ(findFont("twice").fontSize, 4);
    EXPECT_EQ(drawnColour(findFont("twice").glyphs['A']), cellColour('A'));
}

}  // namespace
