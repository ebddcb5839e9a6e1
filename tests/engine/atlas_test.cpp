/*
 * Tests how texture atlases are read, cut into sprites and served, and how loose pictures are
 * cached. Loading goes in two steps: loadTextureAtlas fills the store's images and entries from
 * the XML, then registerAtlasSprites cuts those entries into sprites, which getDivSpritesFromAtlas
 * divides into cells. A sheet that is not in the atlas is read from its own file instead. The
 * stores outlive a single test, so the fixture empties them around each one, and colours that
 * encode positions show where a cell was cut.
 */
#include "engine/atlas.h"

#include <sys/stat.h>

#include <fstream>

#include "engine/image_cache.h"
#include "support/headless_kit.h"

namespace enginetest {

using testsupport::PixelIs;

namespace {

namespace pt = platform::testing;
using Zorel::Sprite;

// Runs fn and returns what it printed. GoogleTest permits one stdout capture at a time, so these
// calls must not be nested.
std::string captureStdout(const std::function<void()>& fn) {
    ::testing::internal::CaptureStdout();
    fn();
    return ::testing::internal::GetCapturedStdout();
}

// A 128 x 96 atlas whose pixel (x, y) has red x and green y, with the
// sheet "font_han.png" at (8, 8), a rectangle reaching outside, and a name
// given twice.
class AtlasTest : public testsupport::HeadlessKit {
protected:
    void SetUp() override {
        HeadlessKit::SetUp();
        mkdir("data", 0755);
        mkdir("data/font", 0755);
        // Files named after the test: test programs run side by side.
        name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_TRUE(writePicture(("data/font/" + name + ".png").c_str(), 128, 96,
                                 [](int x, int y) { return uint32_t(x) << 16 | uint32_t(y) << 8; }));
        std::ofstream("data/font/" + name + ".xml")
            << "<TextureAtlas imagePath=\"" + name +
                   ".png\">\n"
                   "<sprite n=\"font_han.png\" x=\"0\" y=\"0\" w=\"4\" h=\"4\"/>\n"
                   "<sprite n=\"font_han.png\" x=\"8\" y=\"8\" w=\"96\" h=\"72\"/>\n"
                   "<sprite n=\"outside.png\" x=\"100\" y=\"8\" w=\"48\" h=\"48\"/>\n"
                   "</TextureAtlas>\n";
        // The tests reuse keys such as "data/font/font_han.png", so entries left by an earlier
        // test could satisfy a lookup here.
        atlasStore().images.clear();
        atlasStore().entries.clear();
        atlasStore().sprites.clear();
    }
    void TearDown() override {
        atlasStore().images.clear();
        atlasStore().entries.clear();
        atlasStore().sprites.clear();
        imageCache().sprites.clear();
        imageCache().divSprites.clear();
        HeadlessKit::TearDown();
    }
    std::string name;
    std::string xmlPath() const { return "data/font/" + name + ".xml"; }
    // The order matters: the second step walks the entries that the first one stored, so before
    // loading it would have nothing to register.
    void loadBothSteps() {
        loadTextureAtlas(xmlPath());
        for (auto& [group, entries] : atlasStore().entries) registerAtlasSprites(group, entries);
    }
};

TEST_F(AtlasTest, EntriesAreKeyedUnderTheFontFolderAndTheLaterNameWins) {
    loadTextureAtlas(xmlPath());
    // The key is the font folder put in front of the path as it was passed, so "data/font/"
    // appears in it twice.
    ASSERT_EQ(atlasStore().images.count("data/font/" + xmlPath()), 1u);
    // The subscripts would create an empty entry for a missing key; the checks below catch that
    // too. The values 8 and 96 belong to the second element, while the first has 0 and 4.
    const AtlasEntry& entry = atlasStore().entries["data/font/"]["data/font/font_han.png"];
    EXPECT_EQ(entry.atlasKey, "data/font/" + xmlPath());
    EXPECT_EQ(entry.x, 8);
    EXPECT_EQ(entry.w, 96);
}

TEST_F(AtlasTest, CellSeventeenIsCutFromTheSheetWithoutALogLine) {
    loadBothSteps();
    Sprite cells[128];
    // The grid is 16 columns by 8 rows, so cell 17 is column 1, row 1, and starts 24 pixels into
    // the sheet both ways. Its last pixel is atlas (8 + 24 + 23), or 55 = 0x37, in both
    // directions.
    const std::string out =
        captureStdout([&] { getDivSpritesFromAtlas("data/font/font_han.png", 128, 16, 8, 24, 24, cells); });
    // The fallback to a loose file prints a "No Exist Atlus" line, so silence shows that the sheet
    // came from the atlas.
    EXPECT_EQ(out, "");
    EXPECT_EQ(cells[17].width, 24);
    auto p = pt::ReadPixels(cells[17].getHandle());
    ASSERT_EQ(p.width, 24);
    EXPECT_TRUE(PixelIs(p, 0, 0, 0xFF202000));  // atlas (8 + 24, 8 + 24)
    EXPECT_TRUE(PixelIs(p, 23, 23, 0xFF373700));
}

TEST_F(AtlasTest, RectangleOutsideTheAtlasIsRefusedWithALogLine) {
    std::string out = captureStdout([this] { loadBothSteps(); });
    // The rectangle starts inside the picture but ends at 100 + 48 = 148, past the width of 128.
    // Refusing it must not keep its neighbour font_han.png from being registered.
    EXPECT_NE(out.find("[Warn]\tAtlus entry outside its image: data/font/outside.png"), std::string::npos);
    EXPECT_EQ(atlasStore().sprites["data/font/"].count("data/font/outside.png"), 0u);
    EXPECT_EQ(atlasStore().sprites["data/font/"].count("data/font/font_han.png"), 1u);
}

// Rectangles whose end lies beyond an int must not wrap round into the picture.
TEST_F(AtlasTest, RectanglesReachingPastTheLargestIntAreRefused) {
    // Replaces the fixture's XML. The unnamed stream closes at the end of this statement, so the
    // file is complete before it is loaded. In 32 bits the wide end would wrap to -2 and the tall
    // end to -2147483648, and both would pass a plain "not beyond the size" check.
    std::ofstream(xmlPath()) << "<TextureAtlas imagePath=\"" + name +
                                    ".png\">\n"
                                    "<sprite n=\"wide.png\" x=\"2147483647\" y=\"0\" w=\"2147483647\" h=\"4\"/>\n"
                                    "<sprite n=\"tall.png\" x=\"0\" y=\"1\" w=\"4\" h=\"2147483647\"/>\n"
                                    "<sprite n=\"edge.png\" x=\"120\" y=\"90\" w=\"8\" h=\"6\"/>\n"
                                    "</TextureAtlas>\n";
    const std::string out = captureStdout([this] { loadBothSteps(); });
    for (const char* refused : {"wide.png", "tall.png"}) {
        EXPECT_NE(out.find(std::string("[Warn]\tAtlus entry outside its image: data/font/") + refused),
                  std::string::npos)
            << refused;
        EXPECT_EQ(atlasStore().sprites["data/font/"].count(std::string("data/font/") + refused), 0u) << refused;
    }
    EXPECT_EQ(atlasStore().sprites["data/font/"].count("data/font/edge.png"), 1u) << "ends exactly at the corner";
}

// Every sprite element is read once, in order: an atlas of 20,000 elements
// (a few empty ones among them) loads each name, the later of a repeated
// name winning.
TEST_F(AtlasTest, ManySpritesAreReadInOnePass) {
    std::string text = "<TextureAtlas imagePath=\"" + name + ".png\">\n";
    for (int i = 0; i < 20000; ++i)
        text += i % 1000 == 0 ? "<sprite/>\n"
                              : "<sprite n=\"s" + std::to_string(i % 15000) + "\" x=\"" + std::to_string(i) + "\"/>\n";
    text += "<other n=\"skipped\"/></TextureAtlas>\n";
    std::ofstream(xmlPath()) << text;
    // Only the first step runs: x values up to 19999 lie far outside the picture but are merely
    // stored here.
    loadTextureAtlas(xmlPath());
    const auto& entries = atlasStore().entries["data/font/"];
    // Names s0, s1000 up to s14000 fall only on multiples of 1000, which are written as empty
    // elements. The 20 empty elements share one entry, giving 14986.
    EXPECT_EQ(entries.size(), 15000u - 15 + 1) << "15 names only on empty elements, plus the empty name";
    // s1 occurs at i = 1 and again at i = 15001, and the later one is kept; s14999 occurs just
    // once.
    EXPECT_EQ(entries.at("data/font/s1").x, 15001);
    EXPECT_EQ(entries.at("data/font/s14999").x, 14999);
    EXPECT_EQ(entries.count("data/font/skipped"), 0u);
}

TEST_F(AtlasTest, SheetsMissingFromTheAtlasComeFromTheirFiles) {
    ASSERT_TRUE(writePicture("data/font/loose.png", 8, 4, [](int x, int) { return x < 4 ? 0xFF0000u : 0x0000FFu; }));
    Sprite cells[2];
    const std::string out = captureStdout([&] { getDivSpritesFromAtlas("data/font/loose.png", 2, 2, 1, 4, 4, cells); });
    EXPECT_EQ(out, "[Info]\tNo Exist Atlus: data/font/loose.png\n");
    // Blue starts at x = 4, so this pixel shows that cell 1 is the right half of the file.
    EXPECT_TRUE(PixelIs(pt::ReadPixels(cells[1].getHandle()), 1, 1, 0xFF0000FF));
}

TEST_F(AtlasTest, ImageCacheLoadsEachFileOnce) {
    ASSERT_TRUE(writePicture("cache.png", 8, 8, [](int x, int) { return uint32_t(x * 20) << 16; }));
    Sprite a = getSprite("cache.png");
    Sprite b = getSprite("cache.png");
    EXPECT_EQ(a.getHandle(), b.getHandle());
    EXPECT_NE(a.getHandle(), -1);
    Sprite missing1 = getSprite("missing.png");
    EXPECT_EQ(missing1.getHandle(), -1);
    // The failed load takes an entry as well, so the count is cache.png plus missing.png.
    EXPECT_EQ(imageCache().sprites.size(), 2u);

    // The divided list is found again by its path, whatever grid is asked for. The second call
    // therefore gets the four 4 x 4 cells, not 1 x 1 ones, and its last two slots stay as they
    // were.
    Sprite first[4], second[6];
    getDivSprites(first, "cache.png", 4, 2, 2, 4, 4);
    getDivSprites(second, "cache.png", 6, 8, 1, 1, 1);  // other sizes: the first cells come back
    for (int i = 0; i < 4; ++i) EXPECT_EQ(first[i].getHandle(), second[i].getHandle());
    EXPECT_EQ(second[1].width, 4);
    EXPECT_TRUE(second[4].empty());  // beyond the cached list: untouched
    EXPECT_TRUE(second[5].empty());
}

}  // namespace
}  // namespace enginetest
