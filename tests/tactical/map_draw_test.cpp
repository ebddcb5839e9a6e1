// The battle grid's floor layer, its particles and its grid lines.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/log.h"
#include "tactical/map.h"
#include "tactical/war_draw_fixture.h"

namespace {

using platform::testing::DrawLog;
using platform::testing::DrawRecord;

class MapDrawTest : public WarDrawTest {
protected:
    void SetUp() override {
        WarDrawTest::SetUp();
        CMap& map = grid();
        for (int i = 0; i < 4; ++i)
            map.stageImages[static_cast<size_t>(i)] = Zorel::Sprite(i == 0 ? "data/test/floor.png" : kStage[i]);
    }
    CMap& grid() { return war->grid(); }
    std::vector<DrawRecord> drawMap() {
        platform::testing::ClearDrawLog();
        grid().draw();
        return DrawLog();
    }
    // The stage picture drawn, as an index into stageImages; -1 none.
    int stageImageShown() {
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
    for (int frame : {0, 19, 20, 40, 60, 79, 80}) {
        map.frameCounter = frame;
        shown.push_back(stageImageShown());
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 0, 1, 2, 3, 3, 0}));

    // An animation longer than the four pictures shows nothing past them.
    map.anime = 6;
    map.frameCounter = 100;
    EXPECT_EQ(stageImageShown(), -1);
}

TEST_F(MapDrawTest, StoryStateChoosesTheSecondPicture) {
    CMap& map = grid();
    struct Case {
        int mapNo, turn, var, value;
        int expected;
    };
    for (Case c : {Case{26, 3, 0, 0, 1}, Case{26, 4, 0, 0, 0}, Case{23, 1, 111, 1, 1}, Case{24, 1, 111, 0, 0},
                   Case{31, 1, 118, 0, 1}, Case{31, 1, 118, 1, 0}}) {
        map.mapNo = c.mapNo;
        war->turn = c.turn;
        game.var(c.var) = c.value;
        EXPECT_EQ(stageImageShown(), c.expected) << "map " << c.mapNo << " turn " << c.turn;
        game.var(c.var) = 0;
    }
}

TEST_F(MapDrawTest, SparklesFadeInAndOutOverTreasureCells) {
    CMap& map = grid();
    map.tileIds[cellIndex(2, 3)] = TerrainId::Hatena;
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
    for (int i = 0; i < 70; ++i) map.spawnSparkle();
    int active = 0;
    for (const CMap::SparkleParticle& p : map.sparkles) {
        active += p.active;
        EXPECT_GE(p.x, -16);
        EXPECT_LE(p.x, 16);
        EXPECT_LE(std::fabs(p.angle - 270.0f), 1.5f * std::fabs(p.x) + 1e-4f) << "x " << p.x;
        EXPECT_FLOAT_EQ(p.speed, 0.75f);
    }
    EXPECT_EQ(active, 64);

    // Every sixth frame a new one; each rises and is gone at age 120.
    map.clearParticles();
    map.frameCounter = 1;
    map.spawnSparkle();
    const float startY = map.sparkles[0].y;
    for (int i = 0; i < 12; ++i) map.update();
    int spawned = 0;
    for (const CMap::SparkleParticle& p : map.sparkles) spawned += p.active;
    EXPECT_EQ(spawned, 3) << "frames 6 and 12";
    EXPECT_LT(map.sparkles[0].y, startY - 8.0f);
    for (int i = 12; i < 119; ++i) map.update();
    EXPECT_TRUE(map.sparkles[0].active);
    map.update();
    EXPECT_FALSE(map.sparkles[0].active);
}

TEST_F(MapDrawTest, FullWeatherTableIsReportedAndSpawnsNothing) {
    CMap& map = grid();
    for (CMap::WeatherParticle& p : map.weatherParticles) p.active = true;
    const bool logWasOn = Zorel::logEnabled;
    Zorel::logEnabled = true;
    std::string log = StageFixture::logOf([&] {
        map.spawnDriftParticle();
        map.spawnFallParticle();
    });
    Zorel::logEnabled = logWasOn;
    EXPECT_NE(log.find("New Effect Error"), std::string::npos);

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
    std::vector<DrawRecord> rects = opsOf(drawMap(), "DrawRect");
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].args[0], 3 * 64);
    EXPECT_EQ(rects[0].param, 160);
}

TEST_F(MapDrawTest, GridLinesTakeThePlayersColourAndOpacity) {
    game.setting("gridColor") = 1;
    game.setting("gridAlpha") = 64;
    platform::testing::ClearDrawLog();
    grid().drawGrid();
    std::vector<DrawRecord> lines = opsOf(DrawLog(), "DrawLineSegment");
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

}  // namespace
