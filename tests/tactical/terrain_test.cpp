/*
 * Checks the terrain table built from the CSV data: single cell values, the parsing of colour
 * text, the lookup by id and a reload from a changed file. Most of it only reads the table that
 * terrainTable() shares; the reload test also replaces the file on disk, so it puts file, table
 * and database back before it judges the result.
 */
#include "tactical/terrain.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "database/database.h"
#include "platform/sjis.h"
#include "tactical/stage_fixture.h"

namespace {

using TerrainTest = StageTest;

TEST_F(TerrainTest, RowsComeFromTheTerrainTable) {
    const TerrainType& grass = terrainTable()[1];
    EXPECT_EQ(grass.name, "草地");
    EXPECT_EQ(grass.def, 10);
    EXPECT_TRUE(grass.breakable) << "break 1";
    EXPECT_FALSE(grass.water);
    EXPECT_EQ(terrainTable()[3].move, 2);
    EXPECT_EQ(terrainTable()[3].flymove, 1);
    EXPECT_EQ(terrainTable()[10].heal, 10);
    EXPECT_EQ(terrainTable()[35].heal, -10);
    EXPECT_TRUE(terrainTable()[4].water) << "water 1";
    EXPECT_FALSE(terrainTable()[2].water) << "only the value 1 counts: water 2 is false";
}

TEST_F(TerrainTest, ColoursAreWrittenRedGreenBlue) {
    const Zorel::Color& orange = terrainTable()[2].color;
    EXPECT_EQ(orange.r, 255);
    EXPECT_EQ(orange.g, 128);
    EXPECT_EQ(orange.b, 0);
    EXPECT_FLOAT_EQ(orange.rgba.r, 1.0f);
    // 128 / 255 is 0.50196, hence the tolerance.
    EXPECT_NEAR(orange.rgba.g, 0.502f, 0.001f);
    EXPECT_FLOAT_EQ(orange.rgba.b, 0.0f);
    EXPECT_FLOAT_EQ(orange.rgba.a, 1.0f);

    const Zorel::Color& none = terrainTable()[6].color;
    EXPECT_EQ(none.r + none.g + none.b, 0) << "an empty colour is black";
    EXPECT_FLOAT_EQ(none.rgba.a, 1.0f);

    Zorel::Color partial = terrainColor("200");
    EXPECT_EQ(partial.r, 200);
    EXPECT_EQ(partial.g, 0) << "missing parts read 0";
    EXPECT_EQ(partial.b, 0);
}

TEST_F(TerrainTest, IdsPastTheTableReadRowZero) {
    // Addresses are compared, so a copy or a second row with equal contents would not pass. Id 255
    // still has its own row, 256 is the first without one, and 4294967295 is what -1 becomes as a
    // 32-bit unsigned id.
    EXPECT_EQ(&terrainRow(255), &terrainTable()[255]);
    EXPECT_EQ(&terrainRow(256), &terrainTable()[0]);
    EXPECT_EQ(&terrainRow(4294967295u), &terrainTable()[0]);
}

// A row whose "no" lies outside the table is skipped with a warning; the
// first data row is what every missing row reads, so here every terrain
// except grass falls on row 300.
TEST_F(TerrainTest, RowNumbersOutsideTheTableAreSkipped) {
    std::filesystem::path file = std::filesystem::current_path() / "data" / "db" / "terrain.csv";
    std::string original = StageFixture::dataFile("db/terrain.csv");
    // Binary mode keeps the bytes as given, and the temporary stream closes at the end of the
    // statement, so the file is complete before the next load.
    auto write = [&](const std::string& sjis) { std::ofstream(file, std::ios::binary) << sjis; };
    // Literals here are already Shift-JIS.
    write("no,name,def,heal,move,flymove,water,break,color\n300,外,1,1,1,1,1,1,\n1,新しい草地,7,0,0,0,0,0,\n");
    gameDatabase().load("");
    // A copy by value, since loadTerrainTable overwrites the shared table.
    std::array<TerrainType, terrainRowCount> saved = terrainTable();
    std::string log = StageFixture::logOf(loadTerrainTable);
    std::array<TerrainType, terrainRowCount> loaded = terrainTable();
    terrainTable() = saved;
    // The saved text is UTF-8 here and goes back to disk as Shift-JIS.
    write(*platform::FromUtf8(original));
    gameDatabase().load("");

    EXPECT_EQ(loaded[1].name, "新しい草地");
    EXPECT_EQ(loaded[0].name, saved[0].name) << "row 0 untouched";
    EXPECT_NE(log.find("[Warn]"), std::string::npos);
    EXPECT_NE(log.find("300"), std::string::npos);
}

}  // namespace
