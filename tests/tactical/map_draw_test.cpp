// The battle grid's floor layer, its particles and its grid lines.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/log.h"
#include "support/headless_kit.h"
#include "tactical/map.h"
#include "tactical/war_draw_fixture.h"

namespace {

using platform::testing::DrawLog;
using platform::testing::DrawRecord;

// Exercises the battle map's drawing and its frame-by-frame update by setting the map's fields
// directly, then checking the logged draw calls, the particle state or the pixels. SetUp fills the
// four stage picture slots; drawMap records one draw from an empty log, and stageImageShown
// searches that record for a stage picture. Animation, fading and spawning follow frameCounter and
// the particles' ages, so the tests set these by hand before they draw or update.
class MapDrawTest : public WarDrawTest {
protected:
    // The base set-up runs first because grid() goes through war. The four pictures need different
    // handles, since stageImageShown tells them apart by handle alone.
    void SetUp() override {
        WarDrawTest::SetUp();
        CMap& map = grid();
        for (int i = 0; i < 4; ++i)
            map.stageImages[static_cast<size_t>(i)] = Zorel::Sprite(i == 0 ? "data/test/floor.png" : kStage[i]);
    }
    CMap& grid() { return war->grid(); }
    // Clearing first keeps earlier draws out of the counts. The records are returned by value, so
    // a list already taken stays usable after a later call clears the log again.
    std::vector<DrawRecord> drawMap() {
        platform::testing::ClearDrawLog();
        grid().draw();
        return DrawLog();
    }
    // The stage picture drawn, as an index into stageImages; -1 none.
    int stageImageShown() {
        // Records are searched in drawing order, so if two stage pictures were drawn, the one
        // drawn first, which lies underneath, is the one reported.
        for (const DrawRecord& r : drawMap())
            for (int i = 0; i < 4; ++i)
                if (r.image == grid().stageImages[static_cast<size_t>(i)].getHandle()) return i;
        return -1;
    }
    static constexpr const char* kStage[4] = {"", "data/system/bluemasu.png", "data/system/redmasu.png",
                                              "data/system/warcur.png"};
};

TEST_F(MapDrawTest, AnimationCyclesTheStagePicturesEveryTwentyFrames) {
    CMap& map = grid();
    map.anime = 4;
    std::vector<int> shown;
    // The frames sit on both sides of the changes: 19 / 20 gives picture 0 and 20 / 20 picture 1,
    // while 80 / 20 = 4 wraps to 0 in an animation of four.
    for (int frame : {0, 19, 20, 40, 60, 79, 80}) {
        map.frameCounter = frame;
        shown.push_back(stageImageShown());
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 0, 1, 2, 3, 3, 0}));

    // An animation longer than the four pictures shows nothing past them.
    map.anime = 6;
    // 100 / 20 = 5, which is valid in an animation of six but lies past the last picture slot, 3.
    // The draw must skip it rather than index beyond the array.
    map.frameCounter = 100;
    EXPECT_EQ(stageImageShown(), -1);
}

TEST_F(MapDrawTest, StoryStateChoosesTheSecondPicture) {
    CMap& map = grid();
    struct Case {
        int mapNo, turn, var, value;
        int expected;
    };
    // The rows pair conditions on both sides of a switch: map 26 changes back to the first picture
    // between turns 3 and 4, and map 31 does so when variable 118 goes from 0 to 1.
    for (Case c : {Case{26, 3, 0, 0, 1}, Case{26, 4, 0, 0, 0}, Case{23, 1, 111, 1, 1}, Case{24, 1, 111, 0, 0},
                   Case{31, 1, 118, 0, 1}, Case{31, 1, 118, 1, 0}}) {
        map.mapNo = c.mapNo;
        war->turn = c.turn;
        game.var(c.var) = c.value;
        EXPECT_EQ(stageImageShown(), c.expected) << "map " << c.mapNo << " turn " << c.turn;
        // Put back to 0 so that a row's story state does not leak into the next row or outlive the
        // loop.
        game.var(c.var) = 0;
    }
}

TEST_F(MapDrawTest, SparklesFadeInAndOutOverTreasureCells) {
    CMap& map = grid();
    map.tileIds[cellIndex(2, 3)] = TerrainId::Hatena;
    // One age for each phase: fading in, fully shown and fading out. The expected values fit a
    // step of 16 a frame: 8 x 16 = 128, and 255 - 6 x 16 = 159 at age 110, ten frames before the
    // end.
    int ages[3] = {8, 50, 110};
    for (int i = 0; i < 3; ++i) {
        map.sparkles[static_cast<size_t>(i)].active = true;
        map.sparkles[static_cast<size_t>(i)].age = ages[i];
        map.sparkles[static_cast<size_t>(i)].x = static_cast<float>(i);
    }
    std::vector<DrawRecord> sparkles = drawsOf(drawMap(), map.sparkleImage);
    ASSERT_EQ(sparkles.size(), 3u);
    EXPECT_EQ(sparkles[0].param, 128);
    EXPECT_EQ(sparkles[1].param, 255);
    // A particle's x is an offset, not a map position: cell 2 starts at 128, its centre is 32
    // further, and sparkle 1 adds its own 1, giving 161.
    EXPECT_EQ(sparkles[2].param, 159);
    // Relative to the treasure cell's centre.
    EXPECT_EQ(sparkles[1].args[0], 2 * 64 + 32 + 1);
    EXPECT_EQ(sparkles[1].args[1], 3 * 64 + 32);

    // Without a treasure cell they are not drawn.
    map.tileIds[cellIndex(2, 3)] = TerrainId::Hatenaend;
    EXPECT_TRUE(drawsOf(drawMap(), map.sparkleImage).empty());
}

TEST_F(MapDrawTest, SparklesRiseStraightUpTiltedOutwardsAndStopAtSixtyFour) {
    CMap& map = grid();
    // More spawns than the table holds, so the last six must be dropped without disturbing the 64
    // already active.
    for (int i = 0; i < 70; ++i) map.spawnSparkle();
    int active = 0;
    for (const CMap::SparkleParticle& p : map.sparkles) {
        active += p.active;
        EXPECT_GE(p.x, -16);
        EXPECT_LE(p.x, 16);
        // 270 degrees is straight up with y growing downwards. The tilt is bounded by 1.5 degrees
        // per pixel from the centre, so at x = 16 it is at most 24 degrees.
        EXPECT_LE(std::fabs(p.angle - 270.0f), 1.5f * std::fabs(p.x) + 1e-4f) << "x " << p.x;
        EXPECT_FLOAT_EQ(p.speed, 0.75f);
    }
    EXPECT_EQ(active, 64);

    // Every sixth frame a new one; each rises and is gone at age 120.
    map.clearParticles();
    // Starting at 1 makes the twelve updates below cover frames 1 to 12, so exactly two spawn
    // frames fall within them; the third sparkle counted is the one spawned by hand.
    map.frameCounter = 1;
    map.spawnSparkle();
    const float startY = map.sparkles[0].y;
    for (int i = 0; i < 12; ++i) map.update();
    int spawned = 0;
    for (const CMap::SparkleParticle& p : map.sparkles) spawned += p.active;
    EXPECT_EQ(spawned, 3) << "frames 6 and 12";
    // Twelve steps of 0.75 make 9 pixels straight up. At the largest tilt, 24 degrees, the rise is
    // still about 8.2, so the bound of 8 holds for whatever x was drawn.
    EXPECT_LT(map.sparkles[0].y, startY - 8.0f);
    for (int i = 12; i < 119; ++i) map.update();
    EXPECT_TRUE(map.sparkles[0].active);
    // This is the 120th update. Its frame is also a multiple of six, so the sparkle spawned on it
    // must not take slot 0, or the slot would read as active again.
    map.update();
    EXPECT_FALSE(map.sparkles[0].active);
}

TEST_F(MapDrawTest, FullWeatherTableIsReportedAndSpawnsNothing) {
    CMap& map = grid();
    // With no slot free, both spawn calls have to take the path that reports the problem.
    for (CMap::WeatherParticle& p : map.weatherParticles) p.active = true;
    // The message can only be captured while logging is on; the former setting is put back
    // afterwards so that the change stays within this test.
    const bool logWasOn = Zorel::logSettings().enabled;
    Zorel::logSettings().enabled = true;
    std::string log = StageFixture::logOf([&] {
        map.spawnDriftParticle();
        map.spawnFallParticle();
    });
    Zorel::logSettings().enabled = logWasOn;
    EXPECT_NE(log.find("New Effect Error"), std::string::npos);

    // Slot 5 is now the only free one, so the next particle has to land there and can be checked
    // by index.
    map.weatherParticles[5].active = false;
    map.frameCounter = 540;  // sin(90 degrees): the fall leans to 135 degrees
    map.spawnFallParticle();
    EXPECT_TRUE(map.weatherParticles[5].active);
    EXPECT_EQ(map.weatherParticles[5].kind, 64);
    EXPECT_NEAR(map.weatherParticles[5].angle, 135.0f, 1e-3f);
}

TEST_F(MapDrawTest, CellDecorationsAndOverlays) {
    CMap& map = grid();
    map.tileIds[cellIndex(1, 1)] = 12;  // goal
    map.tileIds[cellIndex(2, 1)] = 20;  // warp
    map.tileIds[cellIndex(3, 1)] = 60;  // damage floor 2
    map.tileIds[cellIndex(4, 1)] = 10;  // healing floor
    // Three overlay kinds, of which only the first has something to draw. The other two check that
    // an empty picture and an index out of range are passed over.
    map.overlayKinds[cellIndex(5, 1)] = 3;
    map.overlayKinds[cellIndex(6, 1)] = 12;  // no picture
    map.overlayKinds[cellIndex(7, 1)] = 40;  // outside the pictures
    std::vector<DrawRecord> log = drawMap();
    ASSERT_EQ(drawsOf(log, map.goalFloor).size(), 1u);
    EXPECT_EQ(drawsOf(log, map.goalFloor)[0].args[0], 64);
    EXPECT_EQ(drawsOf(log, map.warpFloor).size(), 1u);
    EXPECT_EQ(drawsOf(log, map.damageFloors[2]).size(), 1u);
    DrawRecord heal = drawsOf(log, map.healFloor).at(0);
    EXPECT_EQ(heal.param, 128);
    EXPECT_DOUBLE_EQ(heal.args[2], 0.125);
    // Gathered over the whole picture array, so the count of one also proves that kinds 12 and 40
    // drew no other overlay picture by mistake.
    std::vector<DrawRecord> overlays;
    for (const Zorel::Sprite& picture : map.overlayImages)
        for (const DrawRecord& r : drawsOf(log, picture)) overlays.push_back(r);
    ASSERT_EQ(overlays.size(), 1u);
    EXPECT_EQ(overlays[0].args[0], 5 * 64);
    EXPECT_EQ(overlays[0].param, 128);
}

TEST_F(MapDrawTest, FinalStagePulsesSpentTreasureCellsOnly) {
    CMap& map = grid();
    map.options[static_cast<int>(MapOption::Final)] = true;
    map.tileIds[cellIndex(3, 3)] = TerrainId::Hatenaend;
    map.frameCounter = 30;  // sin 30 degrees: 0.5 x 64 + 128
    // The pulse is the only rectangle expected on the whole map, so a single record also shows
    // that ordinary cells get none. Its opacity is 0.5 x 64 + 128 = 160.
    std::vector<DrawRecord> rects = opsOf(drawMap(), "DrawRect");
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].args[0], 3 * 64);
    EXPECT_EQ(rects[0].param, 160);
}

TEST_F(MapDrawTest, GridLinesTakeThePlayersColourAndOpacity) {
    game.setting("gridColor") = 1;
    game.setting("gridAlpha") = 64;
    // drawGrid is called directly, not through drawMap, so the log has to be cleared here or
    // earlier draws would be counted.
    platform::testing::ClearDrawLog();
    grid().drawGrid();
    std::vector<DrawRecord> lines = opsOf(DrawLog(), "DrawLineSegment");
    // A stage of 20 x 12 cells has 19 inner vertical lines, 11 inner horizontal ones and 4 border
    // lines. They are drawn in that order, which is why the border starts at index 30.
    ASSERT_EQ(lines.size(), 19u + 11u + 4u);
    for (size_t i = 0; i < lines.size(); ++i) {
        bool border = i >= 30;
        EXPECT_EQ(lines[i].args[4], 0) << "black, line " << i;
        EXPECT_EQ(lines[i].param, border ? 128 : 64) << "line " << i;
        EXPECT_EQ(lines[i].args[5], border ? 2 : 1) << "line " << i;
    }
    // The first inner line: x = 64 from the top to the stage's bottom edge.
    EXPECT_EQ(lines[0].args[0], 64);
    EXPECT_EQ(lines[0].args[3], 12 * 64);

    game.setting("gridColor") = 0;
    platform::testing::ClearDrawLog();
    grid().drawGrid();
    EXPECT_EQ(opsOf(DrawLog(), "DrawLineSegment")[0].args[4], 0xFFFFFF);
}

// The final stage's weather: one drifting picture and seven falling
// sparkles every fifth frame while game variable 122 is 1; drifting pictures
// move right by their speed and go at age 150, falling sparkles move along
// their angle and go at age 128.
TEST_F(MapDrawTest, FinalStageWeatherSpawnsMovesAndExpires) {
    CMap& map = grid();
    map.options[static_cast<int>(MapOption::Final)] = true;
    auto active = [&] {
        int n = 0;
        for (const CMap::WeatherParticle& p : map.weatherParticles) n += p.active;
        return n;
    };
    map.frameCounter = 5;
    map.update();
    EXPECT_EQ(active(), 0) << "variable 122 is off";
    game.var(122) = 1;
    map.frameCounter = 6;
    map.update();
    EXPECT_EQ(active(), 0) << "not a fifth frame";
    // Spawning looks at the counter as it stands when update is called: 10 spawns, while 6 above
    // did not.
    map.frameCounter = 10;
    map.update();
    ASSERT_EQ(active(), 8);
    // The drifting picture is spawned before the seven sparkles and so takes slot 0 of the empty
    // table; the sparkles fill slots 1 to 7.
    const CMap::WeatherParticle& drift = map.weatherParticles[0];
    EXPECT_LT(drift.kind, 58);
    // The age is already 1 after the update that spawned it, so spawning comes before ageing
    // within one update.
    EXPECT_EQ(drift.age, 1);
    for (size_t i = 1; i < 8; ++i) EXPECT_EQ(map.weatherParticles[i].kind, 64);

    // The motion of each kind, from a known state.
    game.var(122) = 0;
    // Variable 122 is off again, so nothing new can fill the cleared table; the particles placed
    // below still move, as the variable governs spawning only.
    map.clearParticles();
    map.weatherParticles[0] = {
        .x = 100, .y = 200, .scale = 0.5f, .velocity = 3, .angle = 0, .kind = 7, .age = 148, .active = true};
    // At 90 degrees the whole speed goes into y, so y becomes 200 + 2 = 202 while x stays put,
    // apart from rounding in the cosine.
    map.weatherParticles[1] = {
        .x = 100, .y = 200, .scale = 1, .velocity = 2, .angle = 90, .kind = 64, .age = 126, .active = true};
    map.update();
    EXPECT_FLOAT_EQ(map.weatherParticles[0].x, 103);
    EXPECT_FLOAT_EQ(map.weatherParticles[0].y, 200);
    EXPECT_TRUE(map.weatherParticles[0].active);
    EXPECT_NEAR(map.weatherParticles[1].x, 100, 1e-4);
    EXPECT_NEAR(map.weatherParticles[1].y, 202, 1e-4);
    EXPECT_TRUE(map.weatherParticles[1].active);
    map.update();
    EXPECT_FALSE(map.weatherParticles[0].active) << "age 150";
    EXPECT_FALSE(map.weatherParticles[1].active) << "age 128";

    // Without the option nothing of the weather moves.
    map.options[static_cast<int>(MapOption::Final)] = false;
    map.weatherParticles[2] = {
        .x = 5, .y = 5, .scale = 1, .velocity = 3, .angle = 0, .kind = 1, .age = 0, .active = true};
    // The option stops movement as well as spawning: with speed 3 the particle would otherwise be
    // at x = 8.
    map.update();
    EXPECT_FLOAT_EQ(map.weatherParticles[2].x, 5);
}

// Under the night sky of the final stage the weather fades in and out by
// age: pictures at 128 in between, sparkles at 255, turning with their age.
TEST_F(MapDrawTest, FinalStageDrawsTheNightSkyAndItsWeather) {
    CMap& map = grid();
    writePicture("data/system3/final3.png", 32, 32, 0xFF806040);
    writePicture("data/back/1280/sky015_dark2.png", 1280, 720, 0xFF102040);
    // The pictures must be written before this call, which loads them; final3.png becomes
    // finalPictures[3], the picture of the particles of kind 3 below.
    map.loadFinalPictures();
    platform::SelectDrawTarget(platform::kBackBuffer);
    // A draw without the option first, to show that the floor colour is at the pixel the sky must
    // cover later.
    drawMap();
    EXPECT_TRUE(testsupport::PixelIs(platform::testing::ReadPixels(platform::kBackBuffer), 10, 10, 0xFF6A8A5A));

    map.options[static_cast<int>(MapOption::Final)] = true;
    struct Particle {
        int kind, age, opacity;
    };
    // Kind, age and expected opacity. Pictures change by 4 a frame up to 128 (10 x 4 = 40, and 30
    // frames before the end 30 x 4 = 120), sparkles by 8 up to 255 (10 x 8 = 80, and 255 - 4 x 8 =
    // 223).
    const Particle particles[] = {{3, 10, 40},  {3, 50, 128},  {3, 120, 120},
                                  {64, 10, 80}, {64, 50, 255}, {64, 100, 223}};
    for (size_t i = 0; i < std::size(particles); ++i) {
        CMap::WeatherParticle& p = map.weatherParticles[i];
        p = {.x = 100.0f + 50 * static_cast<float>(i),
             .y = 300.5f,
             .scale = 0.5f,
             .velocity = 1,
             .angle = 0,
             .kind = particles[i].kind,
             .age = particles[i].age,
             .active = true};
    }
    war->camera.x = 700;  // the weather scrolls with the map, the sky does not
    std::vector<DrawRecord> log = drawMap();
    EXPECT_TRUE(drawsOf(log, map.stageImages[0]).empty());
    ASSERT_EQ(drawsOf(log, map.nightSky).size(), 1u);
    EXPECT_EQ(drawsOf(log, map.nightSky)[0].args[0], 0);
    std::vector<DrawRecord> pictures = drawsOf(log, map.finalPictures[3]);
    std::vector<DrawRecord> sparkles = drawsOf(log, map.sparkleImage);
    ASSERT_EQ(pictures.size(), 3u);
    ASSERT_EQ(sparkles.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pictures[i].param, particles[i].opacity) << "picture " << i;
        EXPECT_EQ(sparkles[i].param, particles[i + 3].opacity) << "sparkle " << i;
    }
    // Map x becomes screen x by adding 640 and taking off the camera's x: 100 + 640 - 700 = 40.
    // The half pixel in y = 300.5 is dropped.
    EXPECT_EQ(pictures[0].args[0], 100 + 640 - 700);
    EXPECT_EQ(pictures[0].args[1], 300);
    EXPECT_DOUBLE_EQ(pictures[0].args[2], 0.5);
    EXPECT_NEAR(sparkles[1].args[3], 50 * 6 / 180.0 * 3.1415927, 1e-4) << "turned by six degrees a frame";
    EXPECT_TRUE(testsupport::PixelIs(platform::testing::ReadPixels(platform::kBackBuffer), 10, 10, 0xFF102040));
}

// A venom cell shows jin10 at half opacity; a barrier a green bar across its
// middle until two switches are broken.
TEST_F(MapDrawTest, VenomCellsAndBarrierBars) {
    CMap& map = grid();
    map.tileIds[cellIndex(1, 2)] = TerrainId::Venom;
    map.tileIds[cellIndex(3, 2)] = TerrainId::Baria;
    platform::SelectDrawTarget(platform::kBackBuffer);
    std::vector<DrawRecord> log = drawMap();
    std::vector<DrawRecord> venom = drawsOf(log, map.overlayImages[10]);
    ASSERT_EQ(venom.size(), 1u);
    EXPECT_EQ(venom[0].args[0], 64);
    EXPECT_EQ(venom[0].args[1], 128);
    EXPECT_EQ(venom[0].param, 128);
    // Cell (3, 2) covers x 192 to 256 and y 128 to 192. Its middle is y = 160, and the bar reaches
    // 4 pixels to either side, 156 to 164.
    std::vector<DrawRecord> bars = opsOf(log, "DrawRect");
    ASSERT_EQ(bars.size(), 1u);
    ASSERT_GE(bars[0].args.size(), 5u);
    EXPECT_EQ(bars[0].args[0], 192);
    EXPECT_EQ(bars[0].args[1], 156);
    EXPECT_EQ(bars[0].args[2], 256);
    EXPECT_EQ(bars[0].args[3], 164);
    EXPECT_EQ(bars[0].args[4], 0x00FF00);
    EXPECT_EQ(bars[0].param, 128);
    // Green at 128 over the floor inside the bar, the floor just above it.
    auto over = [](int src, int dst) { return (src * 128 + dst * 127 + 127) / 255; };
    // The blend for one colour channel, rounded to nearest by the added 127. For green, (255 x 128
    // + 138 x 127 + 127) / 255 = 197; red comes to 53 and blue to 45.
    const uint32_t bar = 0xFF000000u | static_cast<uint32_t>(over(0, 0x6A)) << 16 |
                         static_cast<uint32_t>(over(255, 0x8A)) << 8 | static_cast<uint32_t>(over(0, 0x5A));
    EXPECT_TRUE(testsupport::PixelsAre(platform::testing::ReadPixels(platform::kBackBuffer),
                                       {{200, 160, bar}, {200, 150, 0xFF6A8A5A}}, 3));

    game.var(108) = 2;
    EXPECT_TRUE(opsOf(drawMap(), "DrawRect").empty());
    game.var(108) = 0;
}

// map.csv "overanime" lays the animation frame over the first picture
// instead of replacing it.
TEST_F(MapDrawTest, OverAnimeLaysTheFrameOverTheFirstPicture) {
    CMap& map = grid();
    map.anime = 4;
    map.frameCounter = 20;  // frame 1
    // Map 1 has the overlay setting and map 0 does not, so the same frame is drawn once over the
    // first picture and once in its place.
    for (int mapNo : {1, 0}) {
        SCOPED_TRACE(mapNo);
        map.mapNo = mapNo;
        std::vector<DrawRecord> log = drawMap();
        std::vector<DrawRecord> first = drawsOf(log, map.stageImages[0]);
        std::vector<DrawRecord> second = drawsOf(log, map.stageImages[1]);
        ASSERT_EQ(second.size(), 1u);
        EXPECT_EQ(second[0].args[0], 640 - 640 - 384);
        EXPECT_EQ(first.size(), mapNo == 1 ? 1u : 0u);
        if (mapNo == 1) {
            EXPECT_EQ(first[0].args[0], second[0].args[0]);
            // Gives the position of a picture's first draw in the log, or the log's size if it was
            // not drawn. A smaller position means drawn earlier and so lying underneath.
            auto at = [&](const Zorel::Sprite& picture) {
                for (size_t i = 0; i < log.size(); ++i)
                    if (log[i].image == picture.getHandle()) return i;
                return log.size();
            };
            EXPECT_LT(at(map.stageImages[0]), at(map.stageImages[1])) << "the frame goes over the first picture";
        }
    }
    map.frameCounter = 0;  // frame 0: the first picture alone
    map.mapNo = 1;
    std::vector<DrawRecord> log = drawMap();
    // Exactly one draw: when the frame is the first picture itself, it must not be laid over
    // itself a second time.
    EXPECT_EQ(drawsOf(log, map.stageImages[0]).size(), 1u);
    EXPECT_TRUE(drawsOf(log, map.stageImages[1]).empty());
}

}  // namespace
