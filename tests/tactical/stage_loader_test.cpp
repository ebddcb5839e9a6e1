/*
 * Loads whole stage files through CMap::loadStage and checks the grid, images, markers, spawn
 * records, log lines and message boxes that result. A stub replaces the image loader, and the
 * fixture's load helper captures the log of each call. Map numbers choose the stage file; map 90
 * reads "corpus.tmx", which tests rewrite before each load to feed in many files. A faulty object
 * is skipped with a warning, while a faulty stage is refused and leaves an empty grid.
 */
#include <gtest/gtest.h>

#include "database/name_tables.h"
#include "engine/log.h"
#include "platform/testing_files.h"
#include "tactical/map.h"
#include "tactical/stage_fixture.h"

namespace {

// Records the stage images asked for and marks each with a serial number.
std::vector<std::string> imageRequests;
// The path is stored before the width is taken from the list's size, so serials start at 1 and an
// image can be traced back to its request.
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
        // The request list outlives a single test, so it is emptied here to make counts and
        // serials start over.
        imageRequests.clear();
        setStageImageLoader(recordImage);
    }
    void TearDown() override {
        // The loader hook is set outside the fixture and would otherwise keep the recording stub
        // in place after the test.
        setStageImageLoader(nullptr);
        StageTest::TearDown();
    }
    // Passed to each load; a test sets it beforehand to choose whose treasure bits apply.
    int scenario = 0;
    // Replaces the captured log, so later checks see only the most recent load.
    bool load(int mapNo) {
        bool loaded = false;
        log = StageFixture::logOf([&] { loaded = map.loadStage(mapNo, scenario); });
        return loaded;
    }
    // Looks at all four per-cell arrays, because clearing the terrain alone would leave broken
    // flags or overlays of an earlier stage behind.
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
    // Leaves an overlay and a stray tile outside the 2 x 2 stage, so the checks below can tell a
    // cleared grid from one that was merely overwritten.
    map.placeFormation(10, 10, 3);
    map.tileIds[cellIndex(40, 40)] = 9;
    ASSERT_TRUE(load(10)) << log;
    EXPECT_EQ(map.mapNo, 10);
    EXPECT_EQ(map.width, 2);
    EXPECT_EQ(map.height, 2);
    EXPECT_EQ(map.tileAt(0, 0), 1);
    EXPECT_EQ(map.tileAt(1, 0), 0);
    // Terrain ids are one less than the file's gid, so gid 0 wraps around to the largest unsigned
    // 32-bit value.
    EXPECT_EQ(map.tileIds[cellIndex(0, 1)], 4294967295u) << "an empty cell (gid 0)";
    // tileAt returns a signed int, in which the same bits read as -1.
    EXPECT_EQ(map.tileAt(0, 1), -1);
    EXPECT_EQ(map.cellName(0, 1), terrainTable()[0].name) << "reads as terrain 0";
    EXPECT_EQ(map.tileAt(1, 1), 13);
    EXPECT_EQ(map.tileAt(40, 40), 0) << "the previous stage is cleared";
    EXPECT_EQ(map.overlayKinds[cellIndex(10, 10)], noOverlay);
    EXPECT_EQ(map.overlayTurnCounts[cellIndex(10, 10)], 0);
    EXPECT_EQ(map.anime, 3);
    EXPECT_TRUE(platform::testing::MessageBoxLog().empty());
}

TEST_F(StageLoaderTest, TakenTreasuresStayTaken) {
    scenario = 7;
    // Only bit 0 belongs to the treasure at (1, 1). Values 2 and 0xE leave that bit clear, so the
    // tile stays 13; value 1 turns it into 55.
    for (int bits : {0, 1, 2, 0xE}) {
        game.vars[907] = bits;
        ASSERT_TRUE(load(10));
        EXPECT_EQ(map.tileAt(1, 1), bits & 1 ? 55 : 13) << "variable " << bits;
    }
    game.vars[907] = 1;
    // Variable 907 still holds 1 from the line before, so an unchanged chest shows that it counts
    // for scenario 7 only.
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
    // The request list runs on across both loads, so the second stage's images start at index 4.
    EXPECT_EQ(imageRequests[4], "data/music2/x.png");
    EXPECT_EQ(imageRequests[5], "data/music2/y.png");
    std::vector<int> serials;
    for (const Zorel::Sprite& image : map.stageImages) serials.push_back(image.width);
    // The first load fills the slots with serials 1 to 4. The second brings only 5 and 6, which go
    // into slots 0 and 1.
    EXPECT_EQ(serials, (std::vector<int>{5, 6, 3, 4})) << "slots 2 and 3 keep the previous stage's images";
}

TEST_F(StageLoaderTest, MarkersAndUnitsInDocumentOrder) {
    ASSERT_TRUE(load(10)) << log;
    EXPECT_EQ(map.placementSlots, (std::vector<PlacementSlot>{{4, 0, 0}}))
        << "only the first object group is read; the marker below the 2 x 2 stage is skipped";
    // The records are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(map.spawnRecords.size(), 4u) << "the unit right of the stage is skipped";

    const SpawnRecord& student = map.spawnRecords[0];
    EXPECT_EQ(student.charaId, charaIds["Student1"]);
    EXPECT_EQ(student.x, 1);
    EXPECT_EQ(student.y, 0);
    // The object gives no level of its own, so the stage's value is used.
    EXPECT_EQ(student.level, 5) << "the stage's baselv";

    const SpawnRecord& named = map.spawnRecords[1];
    EXPECT_EQ(named.charaId, charaIds["Student3"]) << "gid 120 names nobody; its \"chara\" property names the unit";
    EXPECT_EQ(named.x, 0) << "a fractional position is cut";
    EXPECT_EQ(named.y, 1);

    const SpawnRecord& leader = map.spawnRecords[2];
    EXPECT_EQ(leader.charaId, charaIds["Student2"]);
    EXPECT_EQ(leader.level, 12) << "03_lv reads as lv";
    EXPECT_FALSE(leader.boss) << "only \"true\" sets a flag";
    EXPECT_TRUE(leader.reserve);
    EXPECT_EQ(leader.uid, "wave1");
    EXPECT_EQ(leader.aiType, aiTypeIds["Guard"]);
    EXPECT_EQ(leader.sight, 0) << "an empty value is ignored";

    // An unknown name still produces a record, with character id 0, rather than being skipped.
    EXPECT_EQ(map.spawnRecords[3].charaId, 0) << "\"Fire\" is no character's name";
    // Cells are 64 pixels wide, so pixel 127 still gives column 127 / 64 = 1.
    EXPECT_EQ(map.spawnRecords[3].x, 1) << "the last pixel of the stage's last column";
    EXPECT_EQ(map.spawnRecords[3].y, 1);

    EXPECT_NE(log.find("[Warn]"), std::string::npos) << "skipped objects are reported";
}

TEST_F(StageLoaderTest, ObjectsOffTheGridOrWithoutAPositionAreSkipped) {
    ASSERT_TRUE(load(14)) << log;
    EXPECT_TRUE(map.spawnRecords.empty());
    // A valid marker among the bad objects must still load.
    EXPECT_EQ(map.placementSlots, (std::vector<PlacementSlot>{{4, 0, 0}}));
    size_t warnings = 0;
    // Continues one character after each hit, which counts the warnings one by one until the
    // search finds no more.
    for (size_t at = log.find("[Warn]"); at != std::string::npos; at = log.find("[Warn]", at + 1)) ++warnings;
    EXPECT_EQ(warnings, 6u) << log;
    // Skipped objects are a matter for the log alone; a message box is reserved for a stage that
    // cannot be loaded.
    EXPECT_TRUE(platform::testing::MessageBoxLog().empty());
}

TEST_F(StageLoaderTest, SizeAndOffsets) {
    ASSERT_TRUE(load(12)) << log;
    EXPECT_EQ(map.width, 20);
    EXPECT_EQ(map.height, 15);
    EXPECT_EQ(map.getOffsetX(), 14);
    EXPECT_EQ(map.getOffsetY(), 16);
    // The offsets of 14 and 16 do not shift the loaded tiles: a 20 x 15 stage fills columns 0 to
    // 19 and rows 0 to 14.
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
    // Checked before the extra entry is added; otherwise an empty folder would go unnoticed.
    ASSERT_FALSE(corpus.empty());
    corpus.push_back("");  // no file at all: map 91 names a stage that does not exist
    for (const std::string& file : corpus) {
        SCOPED_TRACE(file.empty() ? "missing file" : file);
        // A good stage is loaded first, so there are tiles and records that the failed load has to
        // clear.
        ASSERT_TRUE(load(10));
        ASSERT_FALSE(map.spawnRecords.empty());
        // Comes after the good load, so the single box expected below belongs to the failing one.
        platform::testing::ClearMessageBoxLog();
        // Map 91 names a file that does not exist, while map 90 reads the corpus stage written
        // just below.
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
        // A refused stage has no size either, so nothing of the previous 2 x 2 stage remains.
        EXPECT_EQ(map.width, 0);
        EXPECT_EQ(map.height, 0);
        EXPECT_TRUE(map.spawnRecords.empty());
        EXPECT_TRUE(map.placementSlots.empty());
    }
}

TEST_F(StageLoaderTest, WithoutTheLogTheMessageBoxStillShows) {
    // The setting is global, so it is switched back on straight after the load. The checks come
    // later, and a failing one cannot leave the log off for other tests.
    Zorel::logSettings().enabled = false;
    bool loaded = map.loadStage(91, 0);
    Zorel::logSettings().enabled = true;
    EXPECT_FALSE(loaded);
    auto boxes = platform::testing::MessageBoxLog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("data/map/missing.tmx"), std::string::npos);
}

// Stages as the map editor saves them, one per way an author can get a stage
// wrong: each loads with the warnings listed, or is refused with one error
// line that says what the stage needs.
struct EditorStage {
    const char* file;
    bool loads;
    // Each entry is searched for behind the "Stage data/map/corpus.tmx: " prefix, so the text here
    // starts after it.
    std::vector<std::string> lines;  // the warnings, or the one error
};

// In the editor's words: "Tile Layer Format" when a map is made, "Layer Data
// Format" in its properties.
const std::string needFormat =
    "stages need Tile Layer Format 'Base64 (uncompressed)' (Layer Data Format in the map's properties)";

// The rows use needFormat, which therefore has to be defined above them: globals of one source
// file are initialised from top to bottom. TMX anchors a tile object at its bottom edge, which is
// why y 40 already lies above the grid. A row with an empty list must load without a warning.
const EditorStage editorStages[] = {
    {"mirrored_object.tmx", true, {}},
    {"mirrored_terrain.tmx", true, {}},
    {"gid_int_min.tmx",
     true,
     {"object on line 12 has gid -2147483648, neither a placement marker (66..88) nor a unit (89 and up); skipped"}},
    {"unknown_gid.tmx",
     true,
     {"object on line 12 has gid 5000, which names no unit, and no \"chara\" property; skipped",
      "object on line 13 has gid 12, neither a placement marker (66..88) nor a unit (89 and up); skipped",
      "object on line 14 has gid 120, which names no unit, and no \"chara\" property; skipped"}},
    {"mirrored_unknown_gid.tmx",
     true,
     {"object on line 12 has gid 1 (mirrored), neither a placement marker (66..88) nor a unit (89 and up); skipped",
      "object on line 13 has gid 5000 (mirrored), which names no unit, and no \"chara\" property; skipped"}},
    {"object_right_below.tmx",
     true,
     {"object on line 12 lies right of the grid (x 200, y 64); skipped",
      "object on line 13 lies below the grid (x 64, y 256); skipped"}},
    {"object_left_above.tmx",
     true,
     {"object on line 13 lies above the grid (x 64, y 40); skipped",
      "object on line 16 lies left of the grid (x -64, y 128); skipped",
      "object on line 17 lies above the grid (x 0, y -10); skipped"}},
    {"template_object.tmx",
     true,
     {"object on line 12 is a template instance; templates are not supported (detach it from its template); "
      "skipped"}},
    {"two_layers.tmx",
     true,
     {"only the first tile layer and the first object group are read; ignored: layer 'Decoration', object group "
      "'Reinforcements', image layer 'Sky'"}},
    {"hexagonal.tmx", false, {"the map's orientation is 'hexagonal'; stages need orientation 'orthogonal'"}},
    {"isometric.tmx", false, {"the map's orientation is 'isometric'; stages need orientation 'orthogonal'"}},
    {"tiles_16.tmx", false, {"the map's tiles are 16x16 pixels; stages need 64x64 tiles"}},
    {"size_58x47.tmx", false, {"this map is 58x47; stages are at most 48x48 cells"}},
    {"format_csv.tmx", false, {"layer 'Ground' is CSV; " + needFormat}},
    {"format_zlib.tmx", false, {"layer 'Ground' is Base64 with zlib compression; " + needFormat}},
    {"format_gzip.tmx", false, {"layer 'Ground' is Base64 with gzip compression; " + needFormat}},
    {"format_zstd.tmx", false, {"layer 'Ground' is Base64 with zstd compression; " + needFormat}},
    {"format_xml.tmx", false, {"layer 'Ground' is XML tiles; " + needFormat}},
    {"infinite.tmx", false, {"infinite maps are not supported; stages need a fixed size"}},
    {"group_layer.tmx",
     false,
     {"layer 'Ground' lies inside group layer 'Terrain'; stages need their tile layer at the top level"}},
};

size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST_F(StageLoaderTest, EditorStagesLoadOrSayWhatToChange) {
    std::vector<std::string> files = StageFixture::dataFiles("tiled");
    // A stage added to the folder without a row here, or a row without its stage, fails at once.
    ASSERT_EQ(files.size(), std::size(editorStages)) << "every stage of the folder has its row";
    for (const EditorStage& stage : editorStages) {
        SCOPED_TRACE(stage.file);
        // Each stage is written under the same name, which is why the expected log lines all name
        // corpus.tmx.
        StageFixture::writeStage("corpus", StageFixture::dataFile(std::string("tiled/") + stage.file));
        platform::testing::ClearMessageBoxLog();
        EXPECT_EQ(load(90), stage.loads) << log;
        for (const std::string& line : stage.lines)
            EXPECT_NE(log.find("Stage data/map/corpus.tmx: " + line), std::string::npos) << line << "\n" << log;
        if (stage.loads) {
            // The count must match the list, so an extra warning fails even when the expected ones
            // are present.
            EXPECT_EQ(countOf(log, "[Warn]"), stage.lines.size()) << log;
            EXPECT_EQ(countOf(log, "[Error]"), 0u) << log;
            EXPECT_EQ(map.width, 2);
        } else {
            // Exactly one error line and one box: a refusal must name one cause and not a chain of
            // consequences.
            EXPECT_EQ(countOf(log, "[Error]"), 1u) << log;
            EXPECT_EQ(platform::testing::MessageBoxLog().size(), 1u);
            EXPECT_TRUE(cellsEmpty());
        }
        // An object that names no unit has to be dropped and must not be kept as a record with id
        // -1. The same goes for markers with a negative slot.
        for (const SpawnRecord& record : map.spawnRecords) EXPECT_NE(record.charaId, -1);
        for (const PlacementSlot& slot : map.placementSlots) EXPECT_GE(slot.slot, 0);
    }
}

// The editor's mirror and rotation bits change neither a terrain id nor what
// an object is.
TEST_F(StageLoaderTest, MirroredTilesReadAsTheirTile) {
    // TMX stores the mirror bits in the top bits of the gid. They have to be cleared before the
    // terrain id is worked out, or the huge number would match no terrain row.
    StageFixture::writeStage("corpus", StageFixture::dataFile("tiled/mirrored_terrain.tmx"));
    ASSERT_TRUE(load(90)) << log;
    EXPECT_EQ(map.tileAt(0, 0), 2);
    EXPECT_EQ(map.tileAt(1, 0), 1);
    EXPECT_EQ(map.tileAt(0, 1), 0);
    EXPECT_EQ(map.tileAt(1, 1), 13);

    StageFixture::writeStage("corpus", StageFixture::dataFile("tiled/mirrored_object.tmx"));
    ASSERT_TRUE(load(90)) << log;
    // The unit must be recognised from its gid without the mirror bits, and the count guards the
    // index below.
    ASSERT_EQ(map.spawnRecords.size(), 1u);
    EXPECT_EQ(map.spawnRecords[0].charaId, charaIds["Student1"]);
    EXPECT_EQ(map.spawnRecords[0].x, 1);
    EXPECT_EQ(map.spawnRecords[0].y, 0);
    EXPECT_EQ(map.placementSlots, (std::vector<PlacementSlot>{{5, 0, 1}}));
}

// Only objects outside the stage's cells (left of, above, right of or below
// them) are skipped; the rest of the group still loads. A cell is the pixel
// position divided by 64 truncated toward zero, so x -63..-1 is column 0.
TEST_F(StageLoaderTest, ObjectsOutsideTheStageAreNotPlaced) {
    struct Case {
        const char* file;
        std::vector<std::pair<int, int>> cells;
    };
    // Truncation makes the left edge uneven: -63 / 64 and -10 / 64 both give column 0, while -64 /
    // 64 gives -1 and is skipped.
    const Case cases[] = {
        {"tiled/object_left_above.tmx", {{0, 0}, {1, 1}, {0, 1}}},  // x -10, x 64, x -63; not x -64 nor y -10
        {"tiled/object_right_below.tmx", {{1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        StageFixture::writeStage("corpus", StageFixture::dataFile(c.file));
        ASSERT_TRUE(load(90)) << log;
        EXPECT_TRUE(map.placementSlots.empty());
        std::vector<std::pair<int, int>> cells;
        for (const SpawnRecord& record : map.spawnRecords) cells.emplace_back(record.x, record.y);
        // Comparing whole lists also checks the number of records and that they keep the order of
        // the document.
        EXPECT_EQ(cells, c.cells);
    }
}

}  // namespace
