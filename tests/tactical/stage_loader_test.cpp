#include <gtest/gtest.h>

#include "database/name_tables.h"
#include "engine/log.h"
#include "platform/testing_files.h"
#include "tactical/map.h"
#include "tactical/stage_fixture.h"

namespace {

// Records the stage images asked for and marks each with a serial number.
std::vector<std::string> imageRequests;
Zorel::Sprite recordImage(const Zorel::String& path) {
    imageRequests.push_back(path);
    Zorel::Sprite sprite;
    sprite.width = static_cast<int>(imageRequests.size());
    return sprite;
}

class StageLoaderTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        imageRequests.clear();
        setStageImageLoader(recordImage);
    }
    void TearDown() override {
        setStageImageLoader(nullptr);
        StageTest::TearDown();
    }
    int scenario = 0;
    bool load(int mapNo) {
        bool loaded = false;
        log = StageFixture::logOf([&] { loaded = map.loadStage(mapNo, scenario); });
        return loaded;
    }
    bool cellsEmpty() const {
        for (int i = 0; i < gridCells; ++i)
            if (map.tileIds[i] != 0 || map.broken[i] || map.overlayKinds[i] != noOverlay ||
                map.overlayTurnCounts[i] != 0)
                return false;
        return true;
    }

    CMap map;
    std::string log;
};

TEST_F(StageLoaderTest, TheLayerFillsTheGridFromCellZero) {
    map.placeFormation(10, 10, 3);
    map.tileIds[cellIndex(40, 40)] = 9;
    ASSERT_TRUE(load(10)) << log;
    EXPECT_EQ(map.mapNo, 10);
    EXPECT_EQ(map.width, 2);
    EXPECT_EQ(map.height, 2);
    EXPECT_EQ(map.tileAt(0, 0), 1);
    EXPECT_EQ(map.tileAt(1, 0), 0);
    EXPECT_EQ(map.tileIds[cellIndex(0, 1)], 4294967295u) << "an empty cell (gid 0)";
    EXPECT_EQ(map.tileAt(0, 1), -1);
    EXPECT_EQ(map.cellName(0, 1), terrainTable[0].name) << "reads as terrain 0";
    EXPECT_EQ(map.tileAt(1, 1), 13);
    EXPECT_EQ(map.tileAt(40, 40), 0) << "the previous stage is cleared";
    EXPECT_EQ(map.overlayKinds[cellIndex(10, 10)], noOverlay);
    EXPECT_EQ(map.overlayTurnCounts[cellIndex(10, 10)], 0);
    EXPECT_EQ(map.anime, 3);
    EXPECT_TRUE(platform::testing::MessageBoxLog().empty());
}

TEST_F(StageLoaderTest, TakenTreasuresStayTaken) {
    scenario = 7;
    for (int bits : {0, 1, 2, 0xE}) {
        game.vars[907] = bits;
        ASSERT_TRUE(load(10));
        EXPECT_EQ(map.tileAt(1, 1), bits & 1 ? 55 : 13) << "variable " << bits;
    }
    game.vars[907] = 1;
    scenario = 8;
    ASSERT_TRUE(load(10));
    EXPECT_EQ(map.tileAt(1, 1), 13) << "another scenario's bits";
}

TEST_F(StageLoaderTest, StageImagesFillTheirSlotsAndKeepTheRest) {
    ASSERT_TRUE(load(10));
    EXPECT_EQ(imageRequests, (std::vector<std::string>{"data/music2/a.png", "data/music2/b.png", "data/music2/c.png",
                                                       "data/music2/d.png"}))
        << "only four slots; the fifth piece is ignored";
    ASSERT_TRUE(load(11));
    EXPECT_EQ(imageRequests.size(), 6u);
    EXPECT_EQ(imageRequests[4], "data/music2/x.png");
    EXPECT_EQ(imageRequests[5], "data/music2/y.png");
    std::vector<int> serials;
    for (const Zorel::Sprite& image : map.stageImages) serials.push_back(image.width);
    EXPECT_EQ(serials, (std::vector<int>{5, 6, 3, 4})) << "slots 2 and 3 keep the previous stage's images";
}

TEST_F(StageLoaderTest, MarkersAndUnitsInDocumentOrder) {
    ASSERT_TRUE(load(10)) << log;
    EXPECT_EQ(map.placementSlots, (std::vector<PlacementSlot>{{4, 2, 2}, {1, 0, 47}}))
        << "only the first object group is read";
    ASSERT_EQ(map.spawnRecords.size(), 4u);

    const SpawnRecord& student = map.spawnRecords[0];
    EXPECT_EQ(student.charaId, charaIds["Student1"]);
    EXPECT_EQ(student.x, 1);
    EXPECT_EQ(student.y, 0);
    EXPECT_EQ(student.level, 5) << "the stage's baselv";

    const SpawnRecord& nobody = map.spawnRecords[1];
    EXPECT_EQ(nobody.charaId, -1) << "gid 120 names no character";
    EXPECT_EQ(nobody.x, 0) << "a fractional position is cut";
    EXPECT_EQ(nobody.y, 1);

    const SpawnRecord& leader = map.spawnRecords[2];
    EXPECT_EQ(leader.charaId, charaIds["Student2"]);
    EXPECT_EQ(leader.level, 12) << "03_lv reads as lv";
    EXPECT_FALSE(leader.boss) << "only \"true\" sets a flag";
    EXPECT_TRUE(leader.reserve);
    EXPECT_EQ(leader.uid, "wave1");
    EXPECT_EQ(leader.aiType, aiTypeIds["Guard"]);
    EXPECT_EQ(leader.sight, 0) << "an empty value is ignored";

    EXPECT_EQ(map.spawnRecords[3].charaId, 0) << "\"Fire\" is no character's name";
    EXPECT_EQ(map.spawnRecords[3].x, 3);
    EXPECT_EQ(map.spawnRecords[3].y, 3);

    EXPECT_NE(log.find("[Warn]"), std::string::npos) << "skipped objects are reported";
}

TEST_F(StageLoaderTest, ObjectsOffTheGridOrWithoutAPositionAreSkipped) {
    ASSERT_TRUE(load(14)) << log;
    EXPECT_TRUE(map.spawnRecords.empty());
    EXPECT_EQ(map.placementSlots, (std::vector<PlacementSlot>{{4, 0, 0}}));
    size_t warnings = 0;
    for (size_t at = log.find("[Warn]"); at != std::string::npos; at = log.find("[Warn]", at + 1)) ++warnings;
    EXPECT_EQ(warnings, 6u) << log;
    EXPECT_TRUE(platform::testing::MessageBoxLog().empty());
}

TEST_F(StageLoaderTest, SizeAndOffsets) {
    ASSERT_TRUE(load(12)) << log;
    EXPECT_EQ(map.width, 20);
    EXPECT_EQ(map.height, 15);
    EXPECT_EQ(map.getOffsetX(), 14);
    EXPECT_EQ(map.getOffsetY(), 16);
    EXPECT_EQ(map.tileAt(19, 14), 1) << "the stage starts at cell (0, 0)";
    EXPECT_EQ(map.tileAt(20, 14), 0);
    EXPECT_EQ(map.tileAt(19, 15), 0);
    EXPECT_TRUE(map.hasOption(MapOption::River)) << "the stage's options are loaded";
    EXPECT_TRUE(map.hasOption(MapOption::SealAwake));
}

// Every file of the malformed corpus fails the same way: one error line
// naming the file, one message box, an empty grid and no records.
TEST_F(StageLoaderTest, MalformedStagesFailCleanly) {
    std::vector<std::string> corpus = StageFixture::dataFiles("malformed");
    ASSERT_FALSE(corpus.empty());
    corpus.push_back("");  // no file at all: map 91 names a stage that does not exist
    for (const std::string& file : corpus) {
        SCOPED_TRACE(file.empty() ? "missing file" : file);
        ASSERT_TRUE(load(10));
        ASSERT_FALSE(map.spawnRecords.empty());
        platform::testing::ClearMessageBoxLog();
        int mapNo = 91;
        if (!file.empty()) {
            StageFixture::writeStage("corpus", StageFixture::dataFile("malformed/" + file));
            mapNo = 90;
        }
        EXPECT_FALSE(load(mapNo));
        std::string path = file.empty() ? "data/map/missing.tmx" : "data/map/corpus.tmx";
        EXPECT_NE(log.find("[Error]"), std::string::npos) << log;
        EXPECT_NE(log.find(path), std::string::npos) << log;
        auto boxes = platform::testing::MessageBoxLog();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(path), std::string::npos);
        EXPECT_TRUE(cellsEmpty());
        EXPECT_EQ(map.width, 0);
        EXPECT_EQ(map.height, 0);
        EXPECT_TRUE(map.spawnRecords.empty());
        EXPECT_TRUE(map.placementSlots.empty());
    }
}

TEST_F(StageLoaderTest, WithoutTheLogTheMessageBoxStillShows) {
    Zorel::logEnabled = false;
    bool loaded = map.loadStage(91, 0);
    Zorel::logEnabled = true;
    EXPECT_FALSE(loaded);
    auto boxes = platform::testing::MessageBoxLog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("data/map/missing.tmx"), std::string::npos);
}

}  // namespace
