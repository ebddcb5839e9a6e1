/*
 * Builds what the unit drawing tests need and takes it down again. Once per suite it loads the
 * game data, starts the kit headless, writes flat-coloured PNG files and only then loads the
 * shared pictures and the actor cells from them. Around each test the draw log is switched on and
 * emptied; a test dresses its unit, draws it and filters the returned records by picture handle.
 * The actor cells sit in one file-level array, filled at suite start and assigned to each battler
 * that is dressed.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/image_cache.h"
#include "platform/file.h"
#include "platform/image.h"
#include "platform/kit.h"
#include "platform/window.h"
#include "support/unit_pictures.h"
#include "units/battler.h"
#include "units/unit_draw_fixture.h"

namespace {

std::array<Zorel::Sprite, 32> actorCells;

struct PictureFile {
    const char* path;
    int w, h;
    unsigned colour;
};

// clang-format off
const PictureFile pictures[] = {
    {"data/system/gauge0.png", 151, 12, 0x202020},  {"data/system/gauge1.png", 150, 10, 0xE04040},
    {"data/system/gauge2.png", 150, 10, 0x4040E0},  {"data/system/gauge3.png", 110, 100, 0xF0A0C0},
    {"data/system/gauge0s.png", 67, 7, 0x202020},   {"data/system/gauge1s.png", 66, 5, 0xE04040},
    {"data/system/gauge2s.png", 66, 5, 0x4040E0},   {"data/system/attri.png", 384, 48, 0xB07840},
    {"data/system2/state.png", 1152, 1152, 0x60C060}, {"data/system2/state2.png", 288, 288, 0x60A0C0},
    {"data/system2/state3.png", 192, 192, 0xC0C060},
    {"data/system/warcalc1.png", 560, 90, 0x304070}, {"data/system/warcalc2.png", 600, 90, 0x703040},
    {"data/system/warcalc3.png", 480, 50, 0x305070}, {"data/system/warcalc4.png", 480, 50, 0x705030},
    {"data/test/actor.png", 512, 384, 0x40C0A0},
};
// clang-format on

const char* ailmentSheets[] = {"venom", "burn", "freeze", "stone", "terror", "dizzy", "seal"};

void writePictures() {
    static bool written = false;
    if (written) return;
    written = true;
    for (const PictureFile& p : pictures) UnitDrawTest::writePicture(p.path, p.w, p.h, p.colour);
    // Adding n changes only the low bits of blue, 0xF0F001 to 0xF0F009, so the nine digit files
    // differ in content.
    for (int n = 1; n <= 9; ++n)
        UnitDrawTest::writePicture(("data/system/turnicon/" + std::to_string(n) + ".png").c_str(), 24, 24,
                                   0xF0F000u + static_cast<unsigned>(n));
    for (const char* name : ailmentSheets)
        UnitDrawTest::writePicture((std::string("data/system3/") + name + ".png").c_str(), 480, 288, 0x8080F0);
}

}  // namespace

void UnitDrawTest::SetUpTestSuite() {
    UnitFixture::loadGameData();
    platform::ConfigurePlatform(
        {.headless = true, .syncLoads = true, .pace60 = false, .audio = platform::AudioBackend::Null});
    // On failure ASSERT_EQ returns from this function, so no picture is loaded into a kit that did
    // not start.
    ASSERT_EQ(platform::InitializeKit(), 0);
    writePictures();
    CChara::loadSharedImages();
    platform::SetAsyncLoading(0);
    // Eight cells across and four down: 8 x 64 = 512 and 4 x 96 = 384, the size actor.png is
    // written with.
    Zorel::loadDivSprites("data/test/actor.png", 32, 8, 4, 64, 96, actorCells.data());
}

// Every picture goes before the kit does, so no stale handle outlives it.
void UnitDrawTest::TearDownTestSuite() {
    TestSupport::clearSprites(actorCells);
    TestSupport::releaseSharedUnitPictures();
    platform::ShutdownKit();
}

void UnitDrawTest::SetUp() {
    UnitTest::SetUp();
    platform::testing::EnableDrawLog(true);
    platform::testing::ClearDrawLog();
}

void UnitDrawTest::TearDown() {
    platform::testing::EnableDrawLog(false);
    platform::testing::ClearDrawLog();
    // The window outlives the single test, so a test that shrinks it must not pass that size on.
    platform::testing::ResizeWindow(1280, 720);
    UnitTest::TearDown();
}

void UnitDrawTest::dress(CChara& unit) {
    unit.battler->frames = actorCells;
    // Must follow the assignment, because the walking frames are picked out of the battler's
    // cells.
    unit.loadWalkFrames();
}

std::vector<platform::testing::DrawRecord> UnitDrawTest::drawUnit(CChara& unit) {
    platform::testing::ClearDrawLog();
    unit.draw();
    return platform::testing::DrawLog();
}

// Keeps the order of the log. A handle of 1 or less counts as no picture, so an empty sprite
// yields an empty list instead of matching other records.
std::vector<platform::testing::DrawRecord> UnitDrawTest::drawsOf(const std::vector<platform::testing::DrawRecord>& log,
                                                                 const Zorel::Sprite& picture) {
    std::vector<platform::testing::DrawRecord> found;
    for (const platform::testing::DrawRecord& r : log)
        if (r.image == picture.getHandle() && picture.getHandle() > 1) found.push_back(r);
    return found;
}

void UnitDrawTest::writeText(const char* path, const char* text) { std::ofstream(path, std::ios::binary) << text; }

void UnitDrawTest::writePicture(const char* path, int w, int h, unsigned colour) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    platform::testing::Image image;
    image.width = w;
    image.height = h;
    // The cast makes the product a size_t before it can overflow an int; the top byte sets full
    // opacity.
    image.pixels.assign(static_cast<size_t>(w) * h, 0xFF000000u | colour);
    ASSERT_TRUE(platform::testing::SavePng(image, path)) << path;
}
