/*
 * Runs the war map on a headless kit so that tests can read what was drawn. The suite's set-up
 * starts the kit, writes a plain picture for each path in a table, loads the shared unit pictures
 * and cuts the actor sheet into cells; its teardown lets go of those pictures before the kit shuts
 * down. Each test then opens a stage, fixes the camera and switches the draw log on. Test bodies
 * add units dressed in the actor cells, draw a frame and filter its records by picture or by
 * operation.
 */
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "engine/image_cache.h"
#include "platform/file.h"
#include "platform/image.h"
#include "platform/kit.h"
#include "platform/window.h"
#include "tactical/war_draw_fixture.h"
#include "support/unit_pictures.h"
#include "units/battler.h"

namespace fs = std::filesystem;

namespace {

// Filled once per suite and shared by the dressed units. The array outlives the kit, so it has to
// be cleared before ShutdownKit.
std::array<Zorel::Sprite, 32> actorCells;

struct PictureFile {
    std::string path;
    int w, h;
    unsigned argb;
};

// Tests depend on some of these values: the fog picture's 0x404040, for one, is the amount by
// which Flare is expected to brighten each channel.
std::vector<PictureFile> pictureFiles() {
    // clang-format off
    std::vector<PictureFile> files = {
        {"data/system/warterrain.png", 240, 100, 0xFF304050}, {"data/system/warturn.png", 250, 70, 0xFF503040},
        {"data/system/bluefdl.png", 600, 200, 0xFF2040C0},    {"data/system/redfdl.png", 600, 200, 0xFFC02040},
        {"data/system2/greenfdl.png", 600, 200, 0xFF20C040},  {"data/system/turn1.png", 400, 80, 0xFFE0E0FF},
        {"data/system/turn2.png", 400, 80, 0xFFFFE0E0},       {"data/system/turn3.png", 400, 80, 0xFFE0FFE0},
        {"data/system/warcur.png", 64, 64, 0x80FFFF00},       {"data/system3/minimapchara.png", 48, 16, 0xFF808080},
        {"data/system/charanum.png", 72, 24, 0xFF808080},     {"data/system/bluemasu.png", 64, 64, 0xFF3060F0},
        {"data/system/redmasu.png", 64, 64, 0xFFF03030},      {"data/system/warninghukidasi.png", 64, 48, 0xFFFFC000},
        {"data/system/wartitle.png", 400, 400, 0xFFA08040},   {"data/system/condition.png", 320, 192, 0xFF406080},
        {"data/system/wind.png", 256, 64, 0x80FFFFFF},        {"data/system/win.png", 384, 96, 0xFFFFD700},
        {"data/transition/black.png", 1280, 720, 0xFF000000}, {"data/transition/cloud.png", 1280, 720, 0xFF808080},
        {"data/system/targetcircle1.png", 128, 128, 0xFFFF8000}, {"data/system/targetcircle2.png", 128, 128, 0xFF8000FF},
        {"data/system/targetcircle3.png", 32, 32, 0xFF00FF80}, {"data/system/shadow.png", 800, 600, 0xFF202020},
        {"data/system/lightfog.png", 1280, 720, 0xFF404040},  {"data/system2/back_title.png", 1280, 720, 0xFF605040},
        {"data/system/snow.png", 16, 16, 0xFFFFFFFF},
        {"data/system3/jin11.png", 64, 64, 0xFF00A0A0},       {"data/system/terrain/toutatuyuka.png", 64, 64, 0xFFFFFF00},
        {"data/system/terrain/moveyuka.png", 64, 64, 0xFF00FFFF}, {"data/music2/healyuka.png", 512, 512, 0xFF80FF80},
        {"data/system3/hatenabase.png", 64, 64, 0xFFC08000},  {"data/system3/hatenauzu.png", 64, 64, 0xFFC0C000},
        {"data/system3/hatenakira.png", 16, 16, 0xFFFFFFA0},  {"data/system3/bird.png", 64, 64, 0xFF8080FF},
        {"data/system3/shageki.png", 64, 64, 0xFFFF80FF},
        {"data/system/gauge0s.png", 67, 7, 0xFF202020},       {"data/system/gauge1s.png", 66, 5, 0xFFE04040},
        {"data/system/gauge2s.png", 66, 5, 0xFF4040E0},       {"data/system/warcalc1.png", 560, 90, 0xFF304070},
        {"data/system/warcalc2.png", 600, 90, 0xFF703040},    {"data/system/warcalc3.png", 480, 50, 0xFF305070},
        {"data/system/warcalc4.png", 480, 50, 0xFF705030},    {"data/test/actor.png", 512, 384, 0xFF40C0A0},
        {"data/test/floor.png", 2048, 1536, 0xFF6A8A5A},   {"data/system3/face2.png", 1920, 1792, 0xFFE0C0A0},
        {"data/system3/face3.png", 1920, 1792, 0xFFD0B0B0},
    };
    // clang-format on
    for (int i = 0; i < 16; ++i) {
        // Numbers 0 to 15 are the values that four edge bits can take, one bit for each side of a
        // cell.
        files.push_back({"data/system/masuwaku/waku" + std::to_string(i) + ".png", 64, 64, 0xFFFFFFFF});
        files.push_back({"data/system/masuwaku/nwaku" + std::to_string(i) + ".png", 64, 64, 0xFFFFFFFF});
    }
    // This series and the one after it count from 1, the two last ones from 0.
    for (int i = 1; i <= 64; ++i)
        files.push_back({"data/system/masushadow/a" + std::to_string(i) + ".png", 64, 64, 0x40FFFFFF});
    for (int i = 1; i <= 10; ++i)
        files.push_back({"data/system/masunum/masu" + std::to_string(i) + ".png", 64, 64, 0xFFFFFFFF});
    for (int i = 0; i <= 10; ++i)
        files.push_back({"data/system/jin/jin" + std::to_string(i) + ".png", 64, 64, 0xFF00A0A0});
    for (int i = 0; i < 5; ++i) files.push_back({"data/system3/d" + std::to_string(i) + ".png", 64, 64, 0xFFA00000});
    return files;
}

void releaseUnitPictures() {
    TestSupport::clearSprites(actorCells);
    TestSupport::releaseSharedUnitPictures();
}

}  // namespace

void WarDrawTest::writePicture(const std::string& path, int w, int h, unsigned argb) {
    fs::create_directories(fs::path(path).parent_path());
    platform::testing::Image image;
    image.width = w;
    image.height = h;
    unsigned a = argb >> 24;
    // Colours are stored multiplied by their alpha, rounded to the nearest step. 0x80FFFF00 has a
    // = 128, so red becomes (255 * 128 + 127) / 255 = 128 and the pixel is 0x80808000; with a =
    // 255 a colour stays as it is.
    auto c = [&](int shift) { return (((argb >> shift) & 255) * a + 127) / 255; };
    image.pixels.assign(static_cast<size_t>(w) * h, a << 24 | c(16) << 16 | c(8) << 8 | c(0));
    ASSERT_TRUE(platform::testing::SavePng(image, path.c_str())) << path;
}

void WarDrawTest::SetUpTestSuite() {
    StageFixture::install();
    platform::ConfigurePlatform(
        {.headless = true, .syncLoads = true, .pace60 = false, .audio = platform::AudioBackend::Null});
    ASSERT_EQ(platform::InitializeKit(), 0);
    // This function runs again for each suite built on the fixture, while the files stay in the
    // working folder, so one writing per process is enough. It has to come before the first load
    // below.
    static bool written = false;
    if (!written) {
        for (const PictureFile& file : pictureFiles()) writePicture(file.path, file.w, file.h, file.argb);
        written = true;
    }
    StageFixture::logOf([] { CChara::loadSharedImages(); });
    platform::SetAsyncLoading(0);
    // The sheet is 512 x 384: 8 columns of 64 and 4 rows of 96 give the 32 cells that actorCells
    // holds.
    Zorel::loadDivSprites("data/test/actor.png", 32, 8, 4, 64, 96, actorCells.data());
}

void WarDrawTest::TearDownTestSuite() {
    // The sprites' handles belong to the kit, so they are released while it is still running.
    releaseUnitPictures();
    platform::ShutdownKit();
}

void WarDrawTest::SetUp() {
    StageFixture::logOf([this] { WarTest::SetUp(); });
    platform::SetAsyncLoading(0);
    openStage(20, 12);  // large enough that the camera rests at (640, 360)
    war->grid().stageImages[0] = Zorel::Sprite("data/test/floor.png");
    // With the camera here, stage pixels and screen pixels are the same: cell (5, 2) begins at
    // (320, 128). Tests work out expected positions as x * 64 without any camera offset.
    war->camera.x = 640;
    war->camera.y = 360;
    // Switched on last, so that nothing drawn during the set-up reaches a test's log.
    platform::testing::EnableDrawLog(true);
    platform::testing::ClearDrawLog();
}

void WarDrawTest::TearDown() {
    platform::testing::EnableDrawLog(false);
    platform::testing::ClearDrawLog();
    WarTest::TearDown();
}

CChara* WarDrawTest::addDressedUnit(int charaId, int x, int y, int side) {
    // Party units belong to the fixture, as the party's do in the game.
    CChara* unit = side == 0 ? addMember(charaId, x, y) : addUnit(charaId, x, y, side);
    // The frames go in first because loadWalkFrames takes the walking pictures from them. All
    // dressed units therefore share the same handles, and a test tells them apart by position.
    unit->battler->frames = actorCells;
    unit->loadWalkFrames();
    return unit;
}

std::vector<platform::testing::DrawRecord> WarDrawTest::drawFrame() {
    // Clearing first limits the log to this one frame. A test may also call DrawLog() afterwards
    // and still find the same records.
    platform::testing::ClearDrawLog();
    war->draw();
    return platform::testing::DrawLog();
}

std::vector<platform::testing::DrawRecord> WarDrawTest::drawsOf(const std::vector<platform::testing::DrawRecord>& log,
                                                                const Zorel::Sprite& picture) {
    std::vector<platform::testing::DrawRecord> found;
    for (const platform::testing::DrawRecord& r : log)
        if (picture.getHandle() > 1 && r.image == picture.getHandle()) found.push_back(r);
    return found;
}

std::vector<platform::testing::DrawRecord> WarDrawTest::opsOf(const std::vector<platform::testing::DrawRecord>& log,
                                                              const char* op) {
    // The records keep their drawing order, so back() is the last such operation of the frame.
    std::vector<platform::testing::DrawRecord> found;
    for (const platform::testing::DrawRecord& r : log)
        if (r.op == op) found.push_back(r);
    return found;
}

// Screenshots go to $ZOREL_TEST_ARTEFACTS, or to zorel-test-artefacts in the
// system's temporary folder. The kit writes into the working folder; the
// file is then moved out of it.
std::string WarDrawTest::keepScreenshot(const platform::testing::Image& image, const char* name) {
    const char* chosen = std::getenv("ZOREL_TEST_ARTEFACTS");
    // An empty variable counts as unset.
    fs::path folder = chosen && *chosen ? fs::path(chosen) : fs::temp_directory_path() / "zorel-test-artefacts";
    fs::create_directories(folder);
    // The function returns a string, and ASSERT_TRUE can only be used where the return type is
    // void.
    EXPECT_TRUE(platform::testing::SavePng(image, name)) << name;
    fs::path path = folder / name;
    std::error_code failed;
    // A copy followed by a removal also works when the folder is on another drive, where a rename
    // would fail. The error_code overloads report through the test instead of throwing.
    fs::copy_file(name, path, fs::copy_options::overwrite_existing, failed);
    EXPECT_FALSE(failed) << path << ": " << failed.message();
    fs::remove(name, failed);
    return path.string();
}
